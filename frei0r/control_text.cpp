/*
 * Turns the text of the frame rate and time scale controls into numbers and back. Both parsers
 * trim the text, demand that all of it be a number in range, and return nothing otherwise, which
 * lets the caller keep its old value. The two writers give the form a host reads back. No state is
 * kept between calls.
 */
#include "frei0r/control_text.h"

#include "frei0r/filter_params.h"
#include "frei0r/frame_clock.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace vornel_frei0r {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The whole of `text` as a finite number, or nothing.
std::optional<double> WholeNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "25fps" yields 25 with `end`
    // short of the text's end and is refused. It also accepts "inf" and "nan", hence the
    // finiteness test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Digits only, from 1 to 2^31 - 1.
std::optional<std::int64_t> PositiveCount(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > INT32_MAX) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<FrameRateChoice> ParseFrameRateText(std::string_view text) {
    text = Trimmed(text);
    // The parts around the slash are not trimmed, so "30000 / 1001" is refused.
    if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        const auto numerator = PositiveCount(text.substr(0, slash));
        const auto denominator = PositiveCount(text.substr(slash + 1));
        if (!numerator || !denominator) return std::nullopt;
        if (static_cast<double>(*numerator) > kMaxFrameRate * static_cast<double>(*denominator)) return std::nullopt;
        // Lowest terms make equal rates read back alike: "50/2" becomes 25/1, which FrameRateText
        // writes as "25".
        const std::int64_t divisor = std::gcd(*numerator, *denominator);
        return FrameRateChoice{RateFraction{*numerator / divisor, *denominator / divisor}};
    }
    const auto value = WholeNumber(text);
    if (!value || *value < 0 || *value > kMaxFrameRate) return std::nullopt;
    // An empty choice is a valid answer, "no rate", unlike the nullopt that marks bad text.
    if (*value == 0) return FrameRateChoice{};
    return FrameRateChoice{RateFractionNear(*value)};
}

std::optional<double> ParseTimeScaleText(std::string_view text) {
    const auto value = WholeNumber(Trimmed(text));
    if (!value || *value < kMinTimeScale || *value > kMaxTimeScale) return std::nullopt;
    return value;
}

std::string FrameRateText(const FrameRateChoice& choice) {
    if (!choice.rate) return "0";
    std::string text = std::to_string(choice.rate->numerator);
    if (choice.rate->denominator != 1) text += "/" + std::to_string(choice.rate->denominator);
    return text;
}

std::string TimeScaleText(double timeScale) {
    char text[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double;
    // the fixed form keeps exponents out.
    const auto result = std::to_chars(text, text + sizeof text, timeScale, std::chars_format::fixed);
    return std::string(text, result.ptr);
}

}  // namespace vornel_frei0r
