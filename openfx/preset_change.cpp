/*
 * Answers a change notice by copying one column of the preset table into the slider parameters.
 * The arguments are filtered first, then the popup's index is read at the time of the change and
 * turned into a column. The writes follow, inside an edit group if the host offers one and lets it
 * begin.
 */
#include "openfx/preset_change.h"

#include "openfx/param_names.h"
#include "openfx/properties.h"
#include "plugin/preset_table.h"

#include <string>

namespace {

// The popup's column for an OpenFX choice index (from 0); anything outside
// the eight choices is column 1, as in After Effects.
std::size_t PresetColumn(int choice) {
    // Columns count from 0 here: choice 7 takes the last, while -1 and 8 both fall back to 0.
    return choice >= 0 && choice < kPresetCount ? static_cast<std::size_t>(choice) : 0;
}

OfxStatus WritePreset(const HostSuites& suites, OfxParamSetHandle paramSet, std::size_t column) {
    for (const PresetRow& preset : kPresetTable) {
        const ParamRow& row = kParamTable[preset.index];
        const std::string name = OfxParamName(row);
        OfxParamHandle param = nullptr;
        if (const OfxStatus status = suites.params->paramGetHandle(paramSet, name.c_str(), &param, nullptr);
            status != kOfxStatOK) {
            return status;
        }
        const double value = preset.values[column];
        // The setter is variadic, so the argument must already have the parameter's own type; an
        // int passed for a double would be misread.
        const OfxStatus status = OfxKindOf(row) == OfxParamKind::Integer
                                     ? suites.params->paramSetValue(param, static_cast<int>(value))
                                     : suites.params->paramSetValue(param, value);
        if (status != kOfxStatOK) return status;
    }
    return kOfxStatOK;
}

}  // namespace

OfxStatus InstanceChanged(const HostSuites& suites, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
    const Properties args(*suites.properties, inArgs);
    if (!args.valid()) return kOfxStatErrBadHandle;
    const auto type = args.String(kOfxPropType);
    const auto name = args.String(kOfxPropName);
    const auto reason = args.String(kOfxPropChangeReason);
    // A host may report the slider writes below as changes of their own; the name and reason tests
    // turn those away.
    if (!type || *type != kOfxTypeParameter || !name || *name != kParamTable[PRESET].identifier || !reason ||
        *reason != kOfxChangeUserEdited) {
        return kOfxStatReplyDefault;
    }
    const double time = args.Double(kOfxPropTime).value_or(0.0);

    OfxParamSetHandle paramSet = nullptr;
    if (const OfxStatus status = suites.effects->getParamSet(effect, &paramSet); status != kOfxStatOK) return status;
    OfxParamHandle popup = nullptr;
    const std::string popupName = OfxParamName(kParamTable[PRESET]);
    if (const OfxStatus status = suites.params->paramGetHandle(paramSet, popupName.c_str(), &popup, nullptr);
        status != kOfxStatOK) {
        return status;
    }
    int choice = 0;
    if (const OfxStatus status = suites.params->paramGetValueAtTime(popup, time, &choice); status != kOfxStatOK) {
        return status;
    }
    // One undoable step where the host groups edits.
    const bool grouped = suites.params->paramEditBegin != nullptr && suites.params->paramEditEnd != nullptr &&
                         suites.params->paramEditBegin(paramSet, "Preset") == kOfxStatOK;
    const OfxStatus status = WritePreset(suites, paramSet, PresetColumn(choice));
    // Closes the group even when a write failed, but not when begin was refused, so the two stay
    // paired. The status returned is that of the writes.
    if (grouped) suites.params->paramEditEnd(paramSet);
    return status;
}
