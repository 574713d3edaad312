// The filter's text controls read as numbers: the frame rate and the time
// scale, in the forms people write them. Locale-free, so a host's
// LC_NUMERIC changes nothing.
#pragma once

#include "render/frame_rate.h"

#include <optional>
#include <string>
#include <string_view>

namespace vornel_frei0r {

// What a frame rate text asks for: no rate ("0", the millisecond rule) or a rate.
struct FrameRateChoice {
    std::optional<RateFraction> rate;
};

// "25", "30000/1001", "29.97" (the usual NTSC decimals mean their /1001
// rates, other decimals count to six places), "0" for none; rates up to
// kMaxFrameRate. Nothing for other text.
std::optional<FrameRateChoice> ParseFrameRateText(std::string_view text);

// A number of host time units per second from kMinTimeScale to kMaxTimeScale.
std::optional<double> ParseTimeScaleText(std::string_view text);

// How the filter reads the values back: "0", "25", "30000/1001"; "1000".
std::string FrameRateText(const FrameRateChoice& choice);
std::string TimeScaleText(double timeScale);

}  // namespace vornel_frei0r
