// Fuzz target: one EffectMain call per input, as the host described by the
// input makes it (see effect_scenario.h), against what the host contract says
// must happen (effect_model.h). Beyond "no crash" it checks the result code,
// every callback count, that every acquired suite is released exactly once,
// that nothing outside what the command may write has changed, that the same
// call twice gives the same bytes, and that the rows a render finished before
// an abort equal those of the uninterrupted render.
#include "fuzz/effect_model.h"
#include "fuzz/effect_scenario.h"
#include "fuzz/frame_checks.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/registered_params.h"
#include "plugin/effect_main.h"
#include "plugin/param_table.h"
#include "plugin/preset_table.h"
#include "tests/hosts/basic_suite_stand_in.h"
#include "tests/hosts/host_session.h"
#include "tools/host/parameter_records.h"

#include <array>
#include <cstring>

namespace {

using host::SuiteFunction;

// Copies the whole object, padding included, so that comparing two copies shows a write to any
// byte of it. Record has to be trivially copyable for the memcpy to be valid.
template <typename Record>
std::vector<std::uint8_t> BytesOf(const Record& record) {
    std::vector<std::uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Each suite function has its own plan, indexed by its enum value; a plan in neither mode leaves
// the function working. Leaving a function out is decided separately and can coincide with a plan
// for it.
void PlanSuiteFailures(const EffectScenario& s, host::BasicSuiteStandIn& suites) {
    for (std::size_t f = 0; f < host::kSuiteFunctionCount; ++f) {
        const auto function = static_cast<SuiteFunction>(f);
        const FailurePlan& plan = s.suiteFailures[f];
        if (plan.mode == FailurePlan::Mode::Answer) suites.FailCallAt(function, plan.call, plan.code);
        if (plan.mode == FailurePlan::Mode::Throw) suites.ThrowFromCallAt(function, plan.call, plan.thrown, plan.code);
        if (s.leftOut[f]) suites.LeaveOut(function);
    }
    suites.HandBackNullSuite(s.nullSuite);
}

// Does for the two interaction callbacks what PlanSuiteFailures does for the suites: the scenario
// holds one plan for add_param and one for abort, each of which can answer with a code or throw.
void PlanSessionFailures(const EffectScenario& s, host::HostSession& session) {
    const FailurePlan& add = s.addParamFailure;
    if (add.mode == FailurePlan::Mode::Answer) session.FailAddParamAt(add.call, add.code);
    if (add.mode == FailurePlan::Mode::Throw) session.ThrowFromAddParamAt(add.call, add.thrown, add.code);
    const FailurePlan& abort = s.abortFailure;
    if (abort.mode == FailurePlan::Mode::Answer) session.AbortFromCall(abort.call, abort.code);
    if (abort.mode == FailurePlan::Mode::Throw) session.ThrowFromAbortCall(abort.call, abort.thrown, abort.code);
}

// In a Premiere scenario the flags go through as the input chose them. Otherwise bit 0 is forced
// to agree with the frame's real depth while the rest stays arbitrary: flags 7 become 6 for a
// frame that is not ARGB16 and stay 7 for one that is.
A_long WorldFlags(const EffectScenario& s, const FrameSpec& frame) {
    if (s.premiere()) return s.worldFlags;
    // After Effects states the depth in bit 0; the other bits are whatever.
    const A_long deep = frame.kind == PixelFormatKind::ARGB16 ? PF_WorldFlag_DEEP : 0;
    return (s.worldFlags & ~PF_WorldFlag_DEEP) | deep;
}

// Starts from the bytes out_data held before the call, patches in just the fields the command is
// predicted to write, and compares the whole struct. A stray write to any other field therefore
// fails, as does a missing one.
void CheckOutData(const ExpectedOutcome& expected, const std::vector<std::uint8_t>& before, const PF_OutData& after) {
    PF_OutData want;
    std::memcpy(&want, before.data(), sizeof want);
    if (expected.wroteAbout) {
        // 83 characters and the zero byte; what they say is the about test's.
        for (int i = 0; i < 83; ++i) FUZZ_CHECK(after.return_msg[i] != '\0', "about text of 83 characters");
        FUZZ_CHECK(after.return_msg[83] == '\0', "about text ends with its zero byte");
        // The text is taken over from the result because its wording is not judged here. Bytes of
        // return_msg from 84 on keep their old values in `want`, so a longer write is still
        // caught.
        std::memcpy(want.return_msg, after.return_msg, 84);
    }
    // These values are spelled out as literals instead of being read from the plugin, so changing
    // them in the plugin fails here until both sides agree.
    if (expected.wroteVersion) {
        want.my_version = 0x8001;
        want.out_flags = 0x02000004;
        want.out_flags2 = 0;
    }
    if (expected.wroteNumParams) want.num_params = 40;
    // The flag is or-ed in, so the other bits that the host left in out_flags must survive the
    // call.
    if (expected.appliedPreset) want.out_flags |= 0x00400000;
    FUZZ_CHECK(std::memcmp(&want, &after, sizeof want) == 0, "out_data holds exactly what the command writes");
}

// Works like CheckOutData: the records from before the call, plus the predicted preset values,
// must equal the records after it byte for byte.
void CheckParamRecords(const EffectScenario& s, const ExpectedOutcome& expected,
                       const std::vector<std::uint8_t>& before, const host::ParameterRecords& after) {
    std::array<PF_ParamDef, PARAM_COUNT> want;
    std::memcpy(want.data(), before.data(), sizeof want);
    if (expected.appliedPreset) {
        // Popup values count from 1 and columns from 0, so popup 5 reads column 4. Popup 1 and
        // values outside 1 to 8 fall to column 0, the first preset.
        const std::size_t column = s.popup >= 2 && s.popup <= 8 ? static_cast<std::size_t>(s.popup - 1) : 0;
        for (const PresetRow& row : kPresetTable) {
            PF_ParamDef& record = want[static_cast<std::size_t>(row.index)];
            record.u.fs_d.value = row.values[column];
            record.uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
        }
    }
    for (int i = 0; i < PARAM_COUNT; ++i) {
        FUZZ_CHECK(std::memcmp(&want[static_cast<std::size_t>(i)], &after[i], sizeof(PF_ParamDef)) == 0,
                   "parameter records hold exactly what the command writes");
    }
}

// Splits the output at the predicted row count: rows before it must be copied or rendered, rows
// from it on must still hold the fill. With 3 rows written of 10, rows 0 to 2 are checked against
// the input and rows 3 to 9 against the snapshot.
void CheckFrames(const ExpectedOutcome& expected, const host::FrameBuffer& input, const FrameRows& inputBefore,
                 const host::FrameBuffer& output, const FrameRows& outputBefore) {
    FUZZ_CHECK(input.OutsidePixelsUntouched(), "nothing written around the input's pixels");
    CheckRowsEqual(input, inputBefore, 0, input.height(), "the input's pixels are only read");
    FUZZ_CHECK(output.OutsidePixelsUntouched(), "nothing written around the output's pixels");
    const int rendered = expected.render == ExpectedOutcome::Render::None ? 0 : expected.rowsWritten;
    for (std::int32_t y = 0; y < rendered; ++y) {
        if (expected.render == ExpectedOutcome::Render::Copy) {
            FUZZ_CHECK(output.RowBytes(y) == input.RowBytes(y), "amount 0 copies the row unchanged");
        } else {
            CheckRenderedRow(input, output, y);
        }
    }
    CheckRowsEqual(output, outputBefore, rendered, output.height(), "rows not rendered keep the host's bytes");
}

// What a run leaves behind for comparison with another run of the same scenario.
struct RunRecord {
    PF_Err result = 0;
    FrameRows outputRows;
};

// Runs the scenario with a fresh host and checks everything one call can show.
RunRecord RunAndCheck(const EffectScenario& s) {
    // The prediction comes from the scenario alone, before the effect runs, so nothing the effect
    // does can influence what is expected of it.
    const ExpectedOutcome expected = PredictOutcome(s);

    host::HostSession session;
    host::BasicSuiteStandIn suites;
    PF_InData& in_data = session.in_data();
    in_data.appl_id = s.applId;
    session.SetTime(s.currentTime, s.timeStep, s.timeScale);
    session.SetBasicSuite(s.noBasicSuite ? nullptr : suites.basicSuite());
    if (s.noAddParam) in_data.inter.add_param = nullptr;
    if (s.noAbort) in_data.inter.abort = nullptr;
    PlanSuiteFailures(s, suites);
    PlanSessionFailures(s, session);

    host::ParameterRecords params(RegisteredParams());
    params.SetPopup(s.popup);
    for (const ParamRow& definition : kParamTable) {
        if (definition.type == PF_Param_FLOAT_SLIDER) {
            params.SetSlider(definition.index, s.sliders[static_cast<std::size_t>(definition.index)]);
        }
    }
    const auto input = MakeFrame(s.input);
    FillContent(*input, s.content, s.contentSeed, s.rawContent);
    input->layer().world_flags = WorldFlags(s, s.input);
    const auto output = MakeFrame(s.output);
    // The output gets a known fill before the call, so that rows the effect does not reach can be
    // told from rows it wrote.
    output->FillPixelBytes(s.outputFill);
    output->layer().world_flags = WorldFlags(s, s.output);
    params.SetInput(input->layer());
    // Formats are registered under each frame's data pointer, which is also how the event check
    // further down tells which frame a query was about.
    if (s.premiere()) {
        suites.SetFrameFormat(input->layer().data, ReportedFormat(s, s.input));
        suites.SetFrameFormat(output->layer().data, ReportedFormat(s, s.output));
    }
    PF_ParamDef** list = params.list();
    // Only the pointers become null. The records themselves stay reachable through `params`, so
    // they can still be snapshotted and compared.
    for (const int index : s.nullParams) list[index] = nullptr;

    PF_OutData out_data;
    // The fill covers padding as well, which gives both runs the same starting bytes and makes the
    // whole-struct memcmp meaningful.
    std::memset(&out_data, s.outDataFill, sizeof out_data);
    PF_UserChangedParamExtra extra{s.changedIndex};
    // The snapshots from here on must follow all of the setup above and precede the call; a later
    // change to the setup would be blamed on the effect.
    const auto inDataBefore = BytesOf(in_data);
    const auto outDataBefore = BytesOf(out_data);
    std::vector<std::uint8_t> paramsBefore(sizeof(PF_ParamDef) * PARAM_COUNT);
    for (int i = 0; i < PARAM_COUNT; ++i) {
        std::memcpy(paramsBefore.data() + sizeof(PF_ParamDef) * static_cast<std::size_t>(i), &params[i],
                    sizeof(PF_ParamDef));
    }
    const std::array<PF_ParamDef*, PARAM_COUNT> pointersBefore = [&] {
        std::array<PF_ParamDef*, PARAM_COUNT> pointers;
        std::memcpy(pointers.data(), list, sizeof pointers);
        return pointers;
    }();
    const FrameRows inputBefore = RowsOf(*input);
    const FrameRows outputBefore = RowsOf(*output);
    // This counter is static and so outlives a single run; only its growth across the call is
    // compared.
    const int callsWithNoneActiveBefore = host::BasicSuiteStandIn::CallsWithNoneActive();

    PF_Err result;
    {
        const host::BasicSuiteStandIn::Activation active(suites);
        result = EffectMain(s.command, s.noInData ? nullptr : &in_data, s.noOutData ? nullptr : &out_data,
                            s.noParams ? nullptr : list, s.noOutput ? nullptr : &output->layer(),
                            s.noExtra ? nullptr : &extra);
    }

    FUZZ_CHECK_EQ(result, expected.result, "result code");

    FUZZ_CHECK_EQ(suites.acquisitions(), expected.acquisitions, "pixel-format suite acquisitions");
    // Compared with the acquisitions that really happened, so a suite left unreleased on a failure
    // path shows up here as well.
    FUZZ_CHECK_EQ(suites.calls(SuiteFunction::ReleaseSuite), suites.acquisitions(),
                  "every acquired suite released exactly once");
    FUZZ_CHECK_EQ(suites.unmatchedReleases(), 0, "releases match acquisitions by name and version");
    FUZZ_CHECK_EQ(suites.callsWhileNotHeld(), 0, "suite calls only while the suite is held");
    FUZZ_CHECK_EQ(suites.unexpectedCalls(), 0, "no call into a suite function the effect has no use for");
    FUZZ_CHECK_EQ(host::BasicSuiteStandIn::CallsWithNoneActive(), callsWithNoneActiveBefore,
                  "suite calls only within the command");
    FUZZ_CHECK(suites.declaredFormats() == expected.declared, "formats declared, in order");
    FUZZ_CHECK_EQ(suites.calls(SuiteFunction::GetPixelFormat), expected.getPixelFormatCalls, "format queries");
    // Counts only queries that returned PF_Err_NONE: the first must have asked about the output's
    // pixels, any later one about the input's.
    int query = 0;
    for (const host::SuiteEvent& event : suites.events()) {
        if (event.function != SuiteFunction::GetPixelFormat || event.result != PF_Err_NONE) continue;
        const void* asked = query++ == 0 ? output->layer().data : input->layer().data;
        FUZZ_CHECK(event.pixels == asked, "the output's format asked first, then the input's");
    }

    FUZZ_CHECK_EQ(session.unexpectedCalls(), 0, "no call into an interaction callback the effect has no use for");
    FUZZ_CHECK_EQ(session.addParamCalls(), expected.addParamCalls, "add_param calls");
    if (expected.wroteNumParams) {
        const std::vector<PF_ParamDef>& added = session.addedParams();
        const std::vector<PF_ParamDef>& registered = RegisteredParams();
        // The sizes are compared first, so memcmp does not run past the shorter list.
        FUZZ_CHECK(added.size() == registered.size() &&
                       std::memcmp(added.data(), registered.data(), sizeof(PF_ParamDef) * added.size()) == 0,
                   "every parameter setup registers the same records");
    }
    FUZZ_CHECK_EQ(session.abortCalls(), expected.abortCalls, "abort polled once per row until it stops the render");

    FUZZ_CHECK(BytesOf(in_data) == inDataBefore, "in_data is only read");
    FUZZ_CHECK_EQ(extra.param_index, s.changedIndex, "extra is only read");
    CheckOutData(expected, outDataBefore, out_data);
    FUZZ_CHECK(std::memcmp(pointersBefore.data(), list, sizeof pointersBefore) == 0, "parameter array is only read");
    CheckParamRecords(s, expected, paramsBefore, params);
    CheckFrames(expected, *input, inputBefore, *output, outputBefore);

    return RunRecord{result, RowsOf(*output)};
}

}  // namespace

// Runs the scenario twice and, if an abort cut a render short, a third time without the abort.
// RunAndCheck tests each run on its own; what is compared here is what only two runs together can
// show.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const EffectScenario scenario = ReadEffectScenario(input);
    // The description is built from `scenario` by reference, so the scenario has to be declared
    // first and outlive the context.
    const FailureContext context([&] { return DescribeScenario(scenario); });

    // Both runs build their own host, suites and frames from the same scenario, so differing rows
    // point to state kept between calls or to bytes that were not initialised.
    const RunRecord first = RunAndCheck(scenario);
    const RunRecord second = RunAndCheck(scenario);
    FUZZ_CHECK(first.outputRows == second.outputRows, "the same call twice gives the same bytes");

    const ExpectedOutcome expected = PredictOutcome(scenario);
    if (expected.render != ExpectedOutcome::Render::None && expected.stoppedByAbort) {
        // Only the abort plan is switched off; content, sliders, time and the other failures stay
        // the same, which is what makes the rows comparable. This run is checked against its own
        // prediction too.
        EffectScenario uninterrupted = scenario;
        uninterrupted.abortFailure.mode = FailurePlan::Mode::None;
        const RunRecord full = RunAndCheck(uninterrupted);
        // The bound comes from the aborted run's prediction: with 5 rows written, rows 0 to 4 are
        // compared and the rest, which hold only the fill in the first run, are left out.
        for (int y = 0; y < expected.rowsWritten; ++y) {
            FUZZ_CHECK(first.outputRows[static_cast<std::size_t>(y)] == full.outputRows[static_cast<std::size_t>(y)],
                       "rows finished before an abort equal those of the full frame");
        }
    }
    return 0;
}
