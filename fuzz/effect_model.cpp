/*
 * Walks a scenario through the checks and host calls of one command and records what each step
 * leaves behind. PredictOutcome creates the outcome and a Model that writes into it by reference;
 * Command picks one handler, and a handler returns the first error it meets. A planned throw
 * leaves the handlers as CommandEnds and becomes the result code in PredictOutcome. The order of
 * the checks matters, because it decides which code wins and which counters have already moved.
 */
#include "fuzz/effect_model.h"

#include "plugin/param_table.h"
#include "plugin/preset_table.h"
#include "tests/hosts/effect_host.h"

namespace {

using host::SuiteFunction;

constexpr PF_Err kMissingRecord = 516;     // PF_Err_BAD_CALLBACK_PARAM
constexpr PF_Err kMissingCallback = 515;   // PF_Err_INVALID_CALLBACK

// A host callback threw: the command ends with what EffectMain makes of it.
struct CommandEnds {
    PF_Err code;
};

// Only an ErrorCode throw uses the plan's own code: with code 7 planned and BadAlloc thrown, the
// result is 4.
PF_Err CodeOfThrow(const FailurePlan& plan) {
    switch (plan.thrown) {
        case host::ThrowKind::ErrorCode: return plan.code;
        case host::ThrowKind::BadAlloc: return 4;     // PF_Err_OUT_OF_MEMORY
        case host::ThrowKind::Other: return 512;      // PF_Err_INTERNAL_STRUCT_DAMAGED
    }
    return 512;
}

// Keeps references, so scenario and outcome must outlive it. Counters are added to and not reset,
// so one outcome serves one Command call.
class Model {
public:
    Model(const EffectScenario& s, ExpectedOutcome& out) : s_(s), out_(out) {}

    PF_Err Command() {
        switch (s_.command) {
            case PF_Cmd_ABOUT:
                if (s_.noOutData) return kMissingRecord;
                out_.wroteAbout = true;
                return 0;
            case PF_Cmd_GLOBAL_SETUP: return GlobalSetup();
            case PF_Cmd_PARAMS_SETUP: return ParamsSetup();
            case PF_Cmd_RENDER: return Render();
            case PF_Cmd_USER_CHANGED_PARAM: return UserChangedParam();
            default: return 0;
        }
    }

private:
    // The host's answer to the call-th call (0-based) of a callback planned
    // to fail at that call, or from it on: 0 to go on.
    static PF_Err Answer(const FailurePlan& plan, int call, bool fromThatCallOn) {
        // With plan.call 1, a single-call plan lets calls 0 and 2 go on; a plan that holds from
        // that call on fails call 2 as well.
        const bool hit = fromThatCallOn ? call >= plan.call : call == plan.call;
        if (plan.mode == FailurePlan::Mode::None || !hit) return 0;
        if (plan.mode == FailurePlan::Mode::Answer) return plan.code;
        throw CommandEnds{CodeOfThrow(plan)};
    }

    // Calls are numbered per function, and the caller supplies the number.
    PF_Err Suite(SuiteFunction function, int call) {
        return Answer(s_.suiteFailures[static_cast<std::size_t>(function)], call, false);
    }
    bool LeftOut(SuiteFunction function) const { return s_.leftOut[static_cast<std::size_t>(function)]; }

    // Takes the pixel-format suite; 0 when it is held. Its release, on every
    // way out, is invisible here: what the host answers to it or throws from
    // it changes nothing.
    PF_Err AcquirePixelFormatSuite() {
        // Both functions must exist before the first call, so a suite that could not be released
        // is not acquired and acquisitions stays 0.
        if (s_.noBasicSuite || LeftOut(SuiteFunction::AcquireSuite) || LeftOut(SuiteFunction::ReleaseSuite)) {
            return kMissingCallback;
        }
        // An answered error is replaced by 515 whatever its code, while a thrown one skips this
        // line and keeps the code from CodeOfThrow.
        if (Suite(SuiteFunction::AcquireSuite, 0) != 0) return kMissingCallback;
        out_.acquisitions = 1;
        if (s_.nullSuite) return kMissingCallback;
        return 0;
    }

    PF_Err GlobalSetup() {
        if (s_.noInData || s_.noOutData) return kMissingRecord;
        // Recorded before the suite work, so a later failure in Premiere Pro still leaves the
        // version written.
        out_.wroteVersion = true;
        if (!s_.premiere()) return 0;
        if (const PF_Err err = AcquirePixelFormatSuite()) return err;
        // Both are looked up before either is called: with Add left out, a failure planned for
        // Clear does not show.
        if (LeftOut(SuiteFunction::ClearSupportedPixelFormats) || LeftOut(SuiteFunction::AddSupportedPixelFormat)) {
            return kMissingCallback;
        }
        if (const PF_Err err = Suite(SuiteFunction::ClearSupportedPixelFormats, 0)) return err;
        if (const PF_Err err = Suite(SuiteFunction::AddSupportedPixelFormat, 0)) return err;
        // Recorded only after the host accepted it, so a failure of the second Add leaves just
        // this format declared.
        out_.declared.push_back(PrPixelFormat_BGRA_4444_32f);
        if (const PF_Err err = Suite(SuiteFunction::AddSupportedPixelFormat, 1)) return err;
        out_.declared.push_back(PrPixelFormat_BGRA_4444_8u);
        return 0;
    }

    PF_Err ParamsSetup() {
        if (s_.noInData || s_.noOutData) return kMissingRecord;
        if (s_.noAddParam) return kMissingCallback;
        for (int call = 0; call < 39; ++call) {
            // Counted before the answer: a failure at call 5 leaves 6 calls and wroteNumParams
            // false.
            ++out_.addParamCalls;
            if (const PF_Err err = Answer(s_.addParamFailure, call, false)) return err;
        }
        out_.wroteNumParams = true;
        return 0;
    }

    bool SliderMissing() const {
        for (const ParamRow& definition : kParamTable) {
            // A null entry of another type does not stop a render here.
            if (definition.type == PF_Param_FLOAT_SLIDER && s_.paramMissing(definition.index)) return true;
        }
        return false;
    }

    PF_Err Render() {
        if (s_.noInData || s_.noParams || s_.paramMissing(INPUT) || s_.noOutput || SliderMissing()) {
            return kMissingRecord;
        }
        if (s_.noAbort) return kMissingCallback;
        if (!s_.premiere()) return Driver(s_.output.kind);

        if (const PF_Err err = AcquirePixelFormatSuite()) return err;
        if (LeftOut(SuiteFunction::GetPixelFormat)) return kMissingCallback;
        // Raised before the answer, so a failing call is counted too.
        ++out_.getPixelFormatCalls;
        if (const PF_Err err = Suite(SuiteFunction::GetPixelFormat, 0)) return err;
        const PrPixelFormat outputFormat = ReportedFormat(s_, s_.output);
        ++out_.getPixelFormatCalls;
        if (const PF_Err err = Suite(SuiteFunction::GetPixelFormat, 1)) return err;
        const PrPixelFormat inputFormat = ReportedFormat(s_, s_.input);
        if (outputFormat != inputFormat) return kMissingRecord;
        if (outputFormat == PrPixelFormat_BGRA_4444_8u) return Driver(PixelFormatKind::BGRA8);
        if (outputFormat == PrPixelFormat_BGRA_4444_32f) return Driver(PixelFormatKind::BGRA32F);
        // Equal formats are not enough: two frames that both report an undeclared rawFormat end
        // here.
        return kMissingRecord;
    }

    PF_Err Driver(PixelFormatKind kind) {
        const FrameSpec& in = s_.input;
        const FrameSpec& out = s_.output;
        if (in.noPixels || out.noPixels || in.width != out.width || in.height != out.height) return kMissingRecord;
        // Compared as a float: -0 and amounts too small for a float copy too.
        const bool copy = static_cast<float>(s_.sliders[AMOUNT]) == 0.0f;
        out_.render = copy ? ExpectedOutcome::Render::Copy : ExpectedOutcome::Render::Kernel;
        out_.kind = kind;
        // The copy polls every row; the kernel renders nothing of a frame
        // without pixels and polls nothing.
        const int rows = out.height > 0 && (copy || out.width > 0) ? out.height : 0;
        for (int y = 0; y < rows; ++y) {
            // The poll comes before row y is written, and these fields are set first because
            // Answer may throw. With height 10 and an abort from call 4 on, rowsWritten is 4,
            // abortCalls 5 and stoppedByAbort true.
            out_.rowsWritten = y;
            ++out_.abortCalls;
            out_.stoppedByAbort = true;
            if (const PF_Err err = Answer(s_.abortFailure, y, true)) return err;
            out_.stoppedByAbort = false;
        }
        out_.rowsWritten = rows;
        return 0;
    }

    PF_Err UserChangedParam() {
        // Decided before the record checks: a change of another parameter succeeds even without
        // out_data.
        if (s_.noExtra || s_.changedIndex != PRESET) return 0;
        bool recordMissing = s_.noOutData || s_.noParams || s_.paramMissing(PRESET);
        // All target entries are checked before the preset counts as applied, so it is applied
        // whole or not at all.
        for (const PresetRow& row : kPresetTable) recordMissing = recordMissing || s_.paramMissing(row.index);
        if (recordMissing) return kMissingRecord;
        out_.appliedPreset = true;
        return 0;
    }

    const EffectScenario& s_;
    ExpectedOutcome& out_;
};

}  // namespace

PrPixelFormat ReportedFormat(const EffectScenario& scenario, const FrameSpec& frame) {
    // The stand-in knows frames by their pixel address: two frames without
    // pixels share one, and the output's format, registered last, wins.
    const FrameSpec& known =
        scenario.input.noPixels && scenario.output.noPixels ? scenario.output : frame;
    return scenario.undeclaredFormats ? scenario.rawFormat : host::PremiereFormatOf(known.kind);
}

ExpectedOutcome PredictOutcome(const EffectScenario& scenario) {
    ExpectedOutcome outcome;
    Model model(scenario, outcome);
    // If the second AddSupportedPixelFormat call throws BadAlloc, the result is 4, yet
    // wroteVersion, one acquisition and one declared format remain in the outcome.
    try {
        outcome.result = model.Command();
    } catch (const CommandEnds& ends) {
        outcome.result = ends.code;
    }
    return outcome;
}
