/*
 * Describes the effect to the host in two steps: DescribeEffect writes the effect-wide properties,
 * and DescribeEffectInContext defines the clips and parameters for one context. The helpers write
 * through Properties and gather the results in a StatusChain. DefineParams walks kParamTable in
 * order and hands each row to the helper for its kind. The order of the table matters, since a
 * group row becomes the parent of the rows after it until a group end.
 */
#include "openfx/effect_description.h"

#include "openfx/param_names.h"
#include "openfx/plugin_identity.h"
#include "openfx/properties.h"
#include "plugin/preset_table.h"

#include <string>
#include <string_view>

namespace {

// The first failing step's code, or kOfxStatOK.
class StatusChain {
public:
    // The operand has already run when it gets here, so a failure does not stop the later calls of
    // a chain; it only settles which code is reported. Statuses 0, 5, 0, 9 leave 5.
    StatusChain& operator<<(OfxStatus status) {
        if (status_ == kOfxStatOK) status_ = status;
        return *this;
    }
    OfxStatus status() const { return status_; }

private:
    OfxStatus status_ = kOfxStatOK;
};

// Source and output get the same terms: RGBA only, whole images instead of tiles, and no frames
// from other times. If clipDefine fails, its property set is not touched.
OfxStatus DefineClip(const HostSuites& suites, OfxImageEffectHandle effect, const char* name) {
    OfxPropertySetHandle set = nullptr;
    if (const OfxStatus status = suites.effects->clipDefine(effect, name, &set); status != kOfxStatOK) return status;
    const Properties clip(*suites.properties, set);
    StatusChain chain;
    chain << clip.Set(kOfxImageEffectPropSupportedComponents, kOfxImageComponentRGBA)
          << clip.Set(kOfxImageEffectPropSupportsTiles, 0) << clip.Set(kOfxImageEffectPropTemporalClipAccess, 0);
    return chain.status();
}

// Writes one option per preset, preset 1 at index 0 and preset kPresetCount at the last index. A
// row default of 3 is therefore stored as option 2, and a row default below 1 would give a
// negative option.
OfxStatus DefineChoice(const Properties& param, const ParamRow& row) {
    StatusChain chain;
    for (int choice = 1; choice <= kPresetCount; ++choice) {
        // The local string keeps the characters alive and null-terminated while the host reads
        // them through c_str().
        const std::string name(PresetName(choice));
        chain << param.Set(kOfxParamPropChoiceOption, name.c_str(), choice - 1);
    }
    // Choices count from 0 in OpenFX, from 1 in the popup.
    chain << param.Set(kOfxParamPropDefault, static_cast<int>(row.dephault) - 1)
          << param.Set(kOfxParamPropAnimates, 0);
    return chain.status();
}

// The display range is the same as the hard range, so the slider reaches every value the parameter
// accepts.
OfxStatus DefineDouble(const Properties& param, const ParamRow& row) {
    StatusChain chain;
    chain << param.Set(kOfxParamPropDefault, static_cast<double>(row.dephault))
          << param.Set(kOfxParamPropMin, static_cast<double>(row.minimum))
          << param.Set(kOfxParamPropMax, static_cast<double>(row.maximum))
          << param.Set(kOfxParamPropDisplayMin, static_cast<double>(row.minimum))
          << param.Set(kOfxParamPropDisplayMax, static_cast<double>(row.maximum))
          << param.Set(kOfxParamPropDigits, 1);
    return chain.status();
}

// The casts to int drop any fraction, so a row of this kind should hold whole numbers for its
// default and limits.
OfxStatus DefineInteger(const Properties& param, const ParamRow& row) {
    StatusChain chain;
    chain << param.Set(kOfxParamPropDefault, static_cast<int>(row.dephault))
          << param.Set(kOfxParamPropMin, static_cast<int>(row.minimum))
          << param.Set(kOfxParamPropMax, static_cast<int>(row.maximum))
          << param.Set(kOfxParamPropDisplayMin, static_cast<int>(row.minimum))
          << param.Set(kOfxParamPropDisplayMax, static_cast<int>(row.maximum));
    return chain.status();
}

// None has no OpenFX type name and gives null, which must not reach paramDefine; DefineParams
// skips those rows beforehand.
const char* OfxTypeOf(OfxParamKind kind) {
    switch (kind) {
        case OfxParamKind::Choice: return kOfxParamTypeChoice;
        case OfxParamKind::Double: return kOfxParamTypeDouble;
        case OfxParamKind::Integer: return kOfxParamTypeInteger;
        case OfxParamKind::Group: return kOfxParamTypeGroup;
        case OfxParamKind::None: break;
    }
    return nullptr;
}

// Only one group name is remembered, so groups do not nest. For the rows group G, A, group end, B,
// parameter A gets G as its parent and B gets none.
OfxStatus DefineParams(const HostSuites& suites, OfxImageEffectHandle effect) {
    OfxParamSetHandle paramSet = nullptr;
    if (const OfxStatus status = suites.effects->getParamSet(effect, &paramSet); status != kOfxStatOK) return status;
    std::string group;  // the open group's name, empty outside groups
    for (const ParamRow& row : kParamTable) {
        // Group ends are handled before the kind is looked up, because they define nothing and yet
        // must close the group.
        if (row.type == PF_Param_GROUP_END) {
            group.clear();
            continue;
        }
        const OfxParamKind kind = OfxKindOf(row);
        // A skipped row leaves the open group as it is, so the rows after it still get their
        // parent.
        if (kind == OfxParamKind::None) continue;
        const std::string name = OfxParamName(row);
        OfxPropertySetHandle set = nullptr;
        if (const OfxStatus status = suites.params->paramDefine(paramSet, OfxTypeOf(kind), name.c_str(), &set);
            status != kOfxStatOK) {
            return status;
        }
        const Properties param(*suites.properties, set);
        StatusChain chain;
        chain << param.Set(kOfxPropLabel, row.label);
        // This comes before the switch, which stores a group row's own name in `group`; the other
        // way round a group would be named as its own parent.
        if (!group.empty()) chain << param.Set(kOfxParamPropParent, group.c_str());
        switch (kind) {
            case OfxParamKind::Choice: chain << DefineChoice(param, row); break;
            case OfxParamKind::Double: chain << DefineDouble(param, row); break;
            case OfxParamKind::Integer: chain << DefineInteger(param, row); break;
            case OfxParamKind::Group: group = name; break;
            case OfxParamKind::None: break;
        }
        // Checked for each row: the first row that fails ends the walk, and the rows after it are
        // not defined.
        if (chain.status() != kOfxStatOK) return chain.status();
    }
    return kOfxStatOK;
}

}  // namespace

// A property with several values is written one index at a time from 0 without gaps: two contexts
// at 0 and 1, three pixel depths at 0 to 2. A new depth here also needs a case in the code that
// reads host images.
OfxStatus DescribeEffect(const HostSuites& suites, OfxImageEffectHandle effect) {
    OfxPropertySetHandle set = nullptr;
    if (const OfxStatus status = suites.effects->getPropertySet(effect, &set); status != kOfxStatOK) return status;
    const Properties props(*suites.properties, set);
    StatusChain chain;
    chain << props.Set(kOfxPropLabel, kOfxPluginLabel) << props.Set(kOfxImageEffectPluginPropGrouping, kOfxPluginGrouping)
          << props.Set(kOfxImageEffectPropSupportedContexts, kOfxImageEffectContextFilter, 0)
          << props.Set(kOfxImageEffectPropSupportedContexts, kOfxImageEffectContextGeneral, 1)
          << props.Set(kOfxImageEffectPropSupportedPixelDepths, kOfxBitDepthByte, 0)
          << props.Set(kOfxImageEffectPropSupportedPixelDepths, kOfxBitDepthShort, 1)
          << props.Set(kOfxImageEffectPropSupportedPixelDepths, kOfxBitDepthFloat, 2)
          << props.Set(kOfxImageEffectPluginPropSingleInstance, 0)
          // Nothing is held between calls: any number of renders may run at once.
          << props.Set(kOfxImageEffectPluginRenderThreadSafety, kOfxImageEffectRenderFullySafe)
          // The effect splits a frame over the host's threads itself.
          << props.Set(kOfxImageEffectPluginPropHostFrameThreading, 0)
          << props.Set(kOfxImageEffectPropSupportsMultiResolution, 0)
          << props.Set(kOfxImageEffectPropSupportsTiles, 0) << props.Set(kOfxImageEffectPropTemporalClipAccess, 0)
          << props.Set(kOfxImageEffectPropSupportsMultipleClipDepths, 0)
          << props.Set(kOfxImageEffectPropSupportsMultipleClipPARs, 0)
          << props.Set(kOfxImageEffectPluginPropFieldRenderTwiceAlways, 0);
    return chain.status();
}

// The filter and general contexts get the same clips and parameters. Any other context is refused
// before anything is defined.
OfxStatus DescribeEffectInContext(const HostSuites& suites, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
    const auto context = Properties(*suites.properties, inArgs).String(kOfxImageEffectPropContext);
    if (!context) return kOfxStatErrValue;
    if (*context != kOfxImageEffectContextFilter && *context != kOfxImageEffectContextGeneral) {
        return kOfxStatErrUnsupported;
    }
    StatusChain chain;
    // All three definitions are attempted even if an earlier one fails, and the first failure is
    // the one returned.
    chain << DefineClip(suites, effect, kOfxImageEffectOutputClipName)
          << DefineClip(suites, effect, kOfxImageEffectSimpleSourceClipName) << DefineParams(suites, effect);
    return chain.status();
}
