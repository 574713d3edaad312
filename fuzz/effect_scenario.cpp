#include "fuzz/effect_scenario.h"

#include "fuzz/hostile_values.h"
#include "plugin/param_table.h"
#include "tests/hosts/effect_host.h"

#include <algorithm>

namespace {

// Indexed with a choice modulo 4, so it needs four entries; their order is part of the input
// format.
constexpr PixelFormatKind kKinds[] = {PixelFormatKind::ARGB8, PixelFormatKind::ARGB16, PixelFormatKind::BGRA8,
                                      PixelFormatKind::BGRA32F};

// Choices 3, 4 and 5 fall to the default, so a render gets three of eight values: 12 % 8 is 4, a
// render.
PF_Cmd CommandFrom(std::uint8_t choice, std::int32_t raw) {
    switch (choice % 8) {
        case 0: return PF_Cmd_ABOUT;
        case 1: return PF_Cmd_GLOBAL_SETUP;
        case 2: return PF_Cmd_PARAMS_SETUP;
        case 6: return PF_Cmd_USER_CHANGED_PARAM;
        case 7: return raw;  // any selector, known or not
        default: return PF_Cmd_RENDER;
    }
}

// A raw id may equal a known one; premiere() goes by the resulting value, not by the choice.
A_long ApplicationFrom(std::uint8_t choice, std::int32_t raw) {
    switch (choice % 3) {
        case 0: return PF_ApplId_AFTER_EFFECTS;
        case 1: return PF_ApplId_PREMIERE;
        default: return raw;
    }
}

// Takes seven bytes even when no failure is planned. callLimit must be positive and is itself out
// of reach: with limit 3, call 7 becomes 1.
FailurePlan ReadFailurePlan(FuzzInput& input, int callLimit) {
    const std::uint8_t mode = input.U8();
    const std::uint16_t call = input.U16();
    const std::int32_t code = input.I32();
    FailurePlan plan;
    plan.call = call % callLimit;
    plan.code = HostErrorCode(code);
    // Remainders 0, 5, 6 and 7 plan no failure, so half of the mode bytes leave the callback
    // working.
    switch (mode % 8) {
        case 1: plan.mode = FailurePlan::Mode::Answer; break;
        case 2: plan.mode = FailurePlan::Mode::Throw; plan.thrown = host::ThrowKind::ErrorCode; break;
        case 3: plan.mode = FailurePlan::Mode::Throw; plan.thrown = host::ThrowKind::BadAlloc; break;
        case 4: plan.mode = FailurePlan::Mode::Throw; plan.thrown = host::ThrowKind::Other; break;
        default: plan.mode = FailurePlan::Mode::None; break;
    }
    return plan;
}

}  // namespace

bool EffectScenario::paramMissing(int index) const {
    return std::find(nullParams.begin(), nullParams.end(), index) != nullParams.end();
}

EffectScenario ReadEffectScenario(FuzzInput& input) {
    EffectScenario s;
    // Read into locals and not inside the call, because C++ leaves the evaluation order of
    // arguments open and the choice byte must come first.
    const std::uint8_t commandChoice = input.U8();
    const std::int32_t rawCommand = input.I32();
    s.command = CommandFrom(commandChoice, rawCommand);
    const std::uint8_t applicationChoice = input.U8();
    const std::int32_t rawApplication = input.I32();
    s.applId = ApplicationFrom(applicationChoice, rawApplication);

    const std::uint8_t missingRecords = input.U8();
    s.noInData = (missingRecords & 0x01) != 0;
    s.noOutData = (missingRecords & 0x02) != 0;
    s.noParams = (missingRecords & 0x04) != 0;
    s.noOutput = (missingRecords & 0x08) != 0;
    s.noExtra = (missingRecords & 0x10) != 0;

    const std::uint8_t missingCallbacks = input.U8();
    s.noAddParam = (missingCallbacks & 0x01) != 0;
    s.noAbort = (missingCallbacks & 0x02) != 0;
    s.noBasicSuite = (missingCallbacks & 0x04) != 0;
    // The bits run from 0x08 for the first function to 0x80 for the fifth, which fills the byte;
    // another function would need a new field.
    for (std::size_t f = 0; f < host::kSuiteFunctionCount; ++f) s.leftOut[f] = (missingCallbacks & (0x08 << f)) != 0;

    const int nullCount = input.U8() % 4;
    for (int i = 0; i < 3; ++i) {
        const int index = input.U8() % PARAM_COUNT;
        // The index byte is read even when it is not used. Duplicates may occur and do no harm: 5
        // and 5 leave one parameter missing.
        if (i < nullCount) s.nullParams.push_back(index);
    }

    // The effect calls each suite function at most twice per command and
    // add_param 39 times; a render polls once per row.
    for (FailurePlan& plan : s.suiteFailures) plan = ReadFailurePlan(input, 3);
    // The limit reaches past the last call: plans for calls 39 and 40 never strike, and add_param
    // then succeeds throughout.
    s.addParamFailure = ReadFailurePlan(input, 41);
    s.abortFailure = ReadFailurePlan(input, 330);
    s.nullSuite = (input.U8() & 1) != 0;
    // The popup's index most often, so that preset changes are common.
    const std::uint8_t changedMode = input.U8();
    const std::int32_t changedRaw = input.I32();
    // The unsigned cast keeps the remainder from being negative: -1 becomes 4294967295, and modulo
    // 41 that is 36. The extra 1 admits one index just past the parameters.
    const auto anyIndex = static_cast<A_long>(static_cast<std::uint32_t>(changedRaw) % (PARAM_COUNT + 1));
    s.changedIndex = changedMode % 4 == 0 ? PRESET : changedMode % 4 == 1 ? anyIndex : changedRaw;
    s.outDataFill = input.U8();

    const std::uint8_t outputKind = input.U8();
    const std::uint8_t inputKind = input.U8();
    s.undeclaredFormats = (input.U8() & 1) != 0;
    s.rawFormat = input.U32();
    // A format the effect declared would make the stand-in's answer disagree
    // with the buffers' layout, which no host does.
    if (s.rawFormat == PrPixelFormat_BGRA_4444_8u || s.rawFormat == PrPixelFormat_BGRA_4444_32f) {
        s.rawFormat = host::kUndeclaredFormat;
    }
    s.worldFlags = input.I32();

    // Sizes up to a few hundred, negative ones too; most of them small.
    constexpr SizeLimits kSizes{-16, 320, 40, 1024};
    s.output = ReadFrameSpec(input, kSizes);
    const bool inputLikeOutput = (input.U8() & 1) == 0;
    s.input = ReadFrameSpec(input, kSizes);
    // Only the size is copied, so the frames pass the model's size check while the input keeps its
    // own padding and layout.
    if (inputLikeOutput) {
        s.input.width = s.output.width;
        s.input.height = s.output.height;
    }
    // The kinds are set only now because assigning ReadFrameSpec's result replaced each whole
    // FrameSpec. In Premiere Pro the two are chosen independently, so they may differ.
    if (s.premiere()) {
        s.output.kind = kKinds[outputKind % 4];
        s.input.kind = kKinds[inputKind % 4];
    } else {
        // After Effects hands both frames at the depth its output flag states.
        s.output.kind = (outputKind & 1) ? PixelFormatKind::ARGB16 : PixelFormatKind::ARGB8;
        s.input.kind = s.output.kind;
    }

    s.currentTime = input.I32();
    s.timeStep = input.I32();
    s.timeScale = input.U32();
    s.popup = HostilePopupValue(input);
    // Sliders are read in table order, which makes the order of kParamTable part of the input
    // format. Entries of other types stay 0.
    for (const ParamRow& definition : kParamTable) {
        if (definition.type == PF_Param_FLOAT_SLIDER) {
            s.sliders[static_cast<std::size_t>(definition.index)] = HostileSliderValue(input, definition);
        }
    }

    s.content = ContentKindFrom(input.U8());
    s.contentSeed = input.U32();
    s.outputFill = input.U8();
    // Must stay the last read, since it takes all the bytes that remain.
    s.rawContent = input.Rest();
    return s;
}

namespace {

// Starts with a space so that results can be joined directly, and is empty without a plan.
// Example: " abort throws bad_alloc at call 12".
std::string DescribePlan(const char* name, const FailurePlan& plan) {
    if (plan.mode == FailurePlan::Mode::None) return "";
    std::string text = std::string(" ") + name + (plan.mode == FailurePlan::Mode::Answer ? " answers " : " throws ");
    if (plan.mode == FailurePlan::Mode::Throw && plan.thrown == host::ThrowKind::BadAlloc) text += "bad_alloc";
    if (plan.mode == FailurePlan::Mode::Throw && plan.thrown == host::ThrowKind::Other) text += "unknown";
    if (plan.mode == FailurePlan::Mode::Answer || plan.thrown == host::ThrowKind::ErrorCode) {
        text += std::to_string(plan.code);
    }
    return text + " at call " + std::to_string(plan.call);
}

// A bottom-up frame of kind 2, 16 by 9 with padding 4, reads " output 2:16x9 pad 4 up".
std::string DescribeFrame(const char* name, const FrameSpec& frame) {
    return std::string(" ") + name + " " + std::to_string(static_cast<int>(frame.kind)) + ":" +
           std::to_string(frame.width) + "x" + std::to_string(frame.height) + " pad " +
           std::to_string(frame.rowPadding) + (frame.bottomUp ? " up" : "") + (frame.tight ? " tight" : "") +
           (frame.noPixels ? " no-pixels" : "");
}

}  // namespace

// A summary from which the scenario cannot be rebuilt: world flags, fill bytes, frame content and
// the sliders other than AMOUNT are left out.
std::string DescribeScenario(const EffectScenario& s) {
    // Must follow the order of host::SuiteFunction, because the same index selects the name, the
    // leftOut flag and the plan.
    static constexpr const char* kFunctions[] = {"acquire", "release", "clear", "add", "get"};
    std::string text = "command " + std::to_string(s.command) + " appl " + std::to_string(s.applId);
    if (s.noInData) text += " no-in_data";
    if (s.noOutData) text += " no-out_data";
    if (s.noParams) text += " no-params";
    if (s.noOutput) text += " no-output";
    if (s.noExtra) text += " no-extra";
    for (const int index : s.nullParams) text += " null-param-" + std::to_string(index);
    if (s.noAddParam) text += " no-add_param";
    if (s.noAbort) text += " no-abort";
    if (s.noBasicSuite) text += " no-basic-suite";
    for (std::size_t f = 0; f < host::kSuiteFunctionCount; ++f) {
        if (s.leftOut[f]) text += std::string(" no-") + kFunctions[f];
        text += DescribePlan(kFunctions[f], s.suiteFailures[f]);
    }
    if (s.nullSuite) text += " null-suite";
    text += DescribePlan("add_param", s.addParamFailure) + DescribePlan("abort", s.abortFailure);
    text += " changed " + std::to_string(s.changedIndex);
    text += DescribeFrame("output", s.output) + DescribeFrame("input", s.input);
    if (s.undeclaredFormats) text += " format " + std::to_string(s.rawFormat);
    text += " time " + std::to_string(s.currentTime) + "," + std::to_string(s.timeStep) + "," +
            std::to_string(s.timeScale) + " popup " + std::to_string(s.popup) + " amount " +
            std::to_string(s.sliders[AMOUNT]);
    return text;
}
