// One call of EffectMain as the fuzz input describes it: the command, the host
// application, which records and callbacks the host leaves out, where its
// callbacks fail, the frames, the time and the parameter values.
//
// Input layout (little-endian, every field always read; make_seeds.py writes
// the same layout):
//   u8 command choice, i32 raw command
//   u8 application choice, i32 raw appl_id
//   u8 missing records (bits: in_data, out_data, params, output, extra)
//   u8 missing callbacks (bits: add_param, abort, basic suite, AcquireSuite,
//      ReleaseSuite, ClearSupportedPixelFormats, AddSupportedPixelFormat,
//      GetPixelFormat)
//   u8 count of null parameter entries, 3 x u8 their indices
//   7 failure plans (AcquireSuite, ReleaseSuite, ClearSupportedPixelFormats,
//      AddSupportedPixelFormat, GetPixelFormat, add_param, abort), each
//      u8 mode, u16 call, i32 code
//   u8 null suite handed back, extra's param_index: u8 mode (0: the popup,
//   1: raw % 41, else raw), i32 raw; u8 out_data fill
//   u8 output kind, u8 input kind, u8 undeclared formats, u32 raw format,
//   i32 world flags
//   output frame: i16 width, i16 height (-16 to 320 as they are, others
//   folded into [-16, 40]; at most 1024 pixels), u8 padding, u8 layout flags
//   u8 input like output, input frame: i16 width, i16 height, u8, u8
//   i32 current_time, i32 time_step, u32 time_scale
//   popup: u8 mode, i32 payload; 28 sliders: u8 mode, u64 payload each
//   u8 content kind, u32 content seed, u8 output fill, then raw content bytes
#pragma once

#include "fuzz/fuzz_frame.h"
#include "fuzz/fuzz_input.h"
#include "plugin/host_api.h"
#include "plugin/param_index.h"
#include "tests/hosts/basic_suite_stand_in.h"
#include "tests/hosts/thrown_failure.h"

#include <array>
#include <string>
#include <cstdint>
#include <vector>

// How a host callback fails, at one call (add_param, suite functions) or
// from one call on (abort).
struct FailurePlan {
    enum class Mode : std::uint8_t { None, Answer, Throw };
    Mode mode = Mode::None;
    host::ThrowKind thrown = host::ThrowKind::ErrorCode;
    int call = 0;
    PF_Err code = 0;  // never 0 when planned
};

struct EffectScenario {
    PF_Cmd command = PF_Cmd_ABOUT;
    A_long applId = PF_ApplId_AFTER_EFFECTS;

    bool noInData = false;
    bool noOutData = false;
    bool noParams = false;
    bool noOutput = false;
    bool noExtra = false;
    std::vector<int> nullParams;  // entries of the parameter array left null

    bool noAddParam = false;
    bool noAbort = false;
    bool noBasicSuite = false;
    std::array<bool, host::kSuiteFunctionCount> leftOut{};  // by host::SuiteFunction

    std::array<FailurePlan, host::kSuiteFunctionCount> suiteFailures{};  // by host::SuiteFunction
    FailurePlan addParamFailure;
    FailurePlan abortFailure;
    bool nullSuite = false;

    A_long changedIndex = 0;
    std::uint8_t outDataFill = 0;

    FrameSpec output;
    FrameSpec input;
    bool undeclaredFormats = false;  // Premiere Pro reports a format the effect never declared
    PrPixelFormat rawFormat = 0;
    A_long worldFlags = 0;

    A_long currentTime = 0;
    A_long timeStep = 1;
    A_u_long timeScale = 24;
    A_long popup = 1;
    std::array<double, PARAM_COUNT> sliders{};  // by ParamIndex; sliders only

    ContentKind content = ContentKind::Pattern;
    std::uint32_t contentSeed = 0;
    std::uint8_t outputFill = 0;
    std::vector<std::uint8_t> rawContent;

    bool premiere() const { return applId == PF_ApplId_PREMIERE; }
    bool paramMissing(int index) const;
};

EffectScenario ReadEffectScenario(FuzzInput& input);

// A one-line account of the scenario, for the report of a broken invariant.
std::string DescribeScenario(const EffectScenario& scenario);
