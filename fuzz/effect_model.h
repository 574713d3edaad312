// What EffectMain must do for a scenario, worked out from the host contract
// alone, without running the effect: the result code, how often it calls each
// host callback, what it writes and how far a render gets.
#pragma once

#include "fuzz/effect_scenario.h"
#include "plugin/host_api.h"
#include "render/pixel_format_kind.h"

#include <vector>

struct ExpectedOutcome {
    PF_Err result = PF_Err_NONE;
    int acquisitions = 0;           // AcquireSuite calls that succeeded, null suite included
    int getPixelFormatCalls = 0;    // the output's world first, then the input's
    std::vector<PrPixelFormat> declared;
    int addParamCalls = 0;
    int abortCalls = 0;

    bool wroteAbout = false;
    bool wroteVersion = false;      // my_version, out_flags, out_flags2
    bool wroteNumParams = false;
    bool appliedPreset = false;

    enum class Render { None, Copy, Kernel };
    Render render = Render::None;   // what the render driver ran
    PixelFormatKind kind = PixelFormatKind::ARGB8;
    int rowsWritten = 0;
    bool stoppedByAbort = false;    // the abort callback ended the render early
};

ExpectedOutcome PredictOutcome(const EffectScenario& scenario);

// The format the stand-in reports for a frame of the scenario.
PrPixelFormat ReportedFormat(const EffectScenario& scenario, const FrameSpec& frame);
