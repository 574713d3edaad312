/*
 * Turns command-line text into integers, doubles, frame sizes, host times, frame rates and points
 * in a clip, and prints doubles back as text. The compound readers cut the text at its separators
 * and hand the pieces to ParseInteger or ParseNumber, which insist that the whole piece is
 * consumed, so stray characters around a separator are refused there. Bad input leaves by a thrown
 * UsageError and no partial value is returned. There is no shared state, so the readers can be
 * called in any order.
 */
#include "tools/value_parsing.h"

#include "render/frame_rate.h"
#include "tools/tool_error.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace vornel {

namespace {

// Empty fields are kept: "0,,24" gives three parts, the middle one empty, and empty text gives one
// empty part. Callers can therefore check the count first and leave empty fields to ParseInteger.
// The parts are views into `text` and must not outlive its storage.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Callers rely on this never returning: they go on to use positions and parts that are valid only
// when the check before it passed.
[[noreturn]] void Malformed(const std::string& what, std::string_view text, const std::string& expected) {
    throw UsageError(what + ": '" + std::string(text) + "' is not " + expected);
}

}  // namespace

std::int64_t ParseInteger(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                          const std::string& what) {
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && text.front() == '+') ++first;  // from_chars refuses a plus sign
    const auto [end, error] = std::from_chars(first, last, value);
    // Tested before the range, because from_chars moves `end` past all the digits even on
    // overflow: a 30-digit number is reported as out of range, but the same digits followed by "x"
    // as not a number.
    if (text.empty() || error == std::errc::invalid_argument || end != last) {
        Malformed(what, text, "a whole number");
    }
    if (error == std::errc::result_out_of_range || value < minimum || value > maximum) {
        throw UsageError(what + ": " + std::string(text) + " is outside " + std::to_string(minimum) + " to " +
                         std::to_string(maximum));
    }
    return value;
}

double ParseNumber(std::string_view text, const std::string& what) {
    double value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && text.front() == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // On a range error from_chars leaves `value` untouched and does not say whether the number was
    // too large or too small, so strtod reads it again: "1e999" becomes infinite and is refused,
    // "1e-999" comes back as 0.
    if (!text.empty() && error == std::errc::result_out_of_range && end == last) {
        // A number all the same: one too close to 0 for a double is 0, one too
        // large is refused as such, not as no number.
        const double near = std::strtod(std::string(first, last).c_str(), nullptr);
        if (!std::isfinite(near)) throw UsageError(what + ": " + std::string(text) + " is too large");
        return near;
    }
    // The finiteness test is needed because from_chars accepts "inf" and "nan" as numbers.
    if (text.empty() || error != std::errc() || end != last || !std::isfinite(value)) {
        Malformed(what, text, "a number");
    }
    return value;
}

FrameSize ParseFrameSize(std::string_view text, const std::string& what) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) Malformed(what, text, "a size WIDTHxHEIGHT such as 1920x1080");
    FrameSize size;
    // The limits passed to ParseInteger keep the narrowing casts lossless. A second "x", as in
    // "10x20x30", ends up in the height piece and is refused there.
    size.width = static_cast<std::int32_t>(ParseInteger(text.substr(0, x), 1, kMaxFrameSide, what + " width"));
    size.height = static_cast<std::int32_t>(ParseInteger(text.substr(x + 1), 1, kMaxFrameSide, what + " height"));
    return size;
}

HostTime ParseHostTime(std::string_view text, const std::string& what) {
    const auto parts = Split(text, ',');
    if (parts.size() != 3) Malformed(what, text, "CURRENT,STEP,SCALE such as 0,1,24");
    HostTime time;
    time.current = static_cast<std::int32_t>(ParseInteger(parts[0], INT32_MIN, INT32_MAX, what + " CURRENT"));
    time.step = static_cast<std::int32_t>(ParseInteger(parts[1], INT32_MIN, INT32_MAX, what + " STEP"));
    time.scale = static_cast<std::uint32_t>(ParseInteger(parts[2], 0, UINT32_MAX, what + " SCALE"));
    return time;
}

FrameRate ParseFrameRate(std::string_view text, const std::string& what) {
    const std::string expected = "a frame rate such as 25, 30000/1001 or 29.97";
    FrameRate rate;
    if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        rate.numerator = static_cast<std::uint32_t>(ParseInteger(text.substr(0, slash), 1, INT32_MAX, what));
        rate.denominator = static_cast<std::uint32_t>(ParseInteger(text.substr(slash + 1), 1, INT32_MAX, what));
    } else if (const auto dot = text.find('.'); dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        // Digits are checked here because ParseInteger would take a sign, as in "29.+97". Six
        // digits at most keep the numerator near 10^12, well inside 64 bits.
        if (fraction.empty() || fraction.size() > 6 || fraction.find_first_not_of("0123456789") != std::string_view::npos) {
            Malformed(what, text, expected);
        }
        const std::int64_t whole = ParseInteger(text.substr(0, dot), 0, 1000000, what);
        std::int64_t denominator = 1;
        for (std::size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
        // Integer arithmetic keeps the decimal exact: "12.5" gives 12 * 10 + 5 = 125 over 10,
        // later reduced to 25/2.
        const std::int64_t numerator = whole * denominator + ParseInteger(fraction, 0, denominator, what);
        if (numerator == 0) Malformed(what, text, expected);
        const double value = static_cast<double>(numerator) / static_cast<double>(denominator);
        // Must come before the reduction: "29.97" would otherwise stay 2997/100 instead of
        // becoming its /1001 rate.
        if (const auto ntsc = NtscRateNear(value)) {
            return {static_cast<std::uint32_t>(ntsc->numerator), static_cast<std::uint32_t>(ntsc->denominator)};
        }
        const std::int64_t divisor = std::gcd(numerator, denominator);
        // Many decimals can leave a numerator too large even when reduced: "5000.000001" gives
        // 5000000001/1000000.
        if (numerator / divisor > INT32_MAX) Malformed(what, text, expected);
        rate.numerator = static_cast<std::uint32_t>(numerator / divisor);
        rate.denominator = static_cast<std::uint32_t>(denominator / divisor);
    } else {
        rate.numerator = static_cast<std::uint32_t>(ParseInteger(text, 1, INT32_MAX, what));
        rate.denominator = 1;
    }
    // Lowest terms make equal rates compare equal, since FrameRate compares its fields: "50/2" and
    // "25" both give 25/1. Neither part can be 0 here, so the divisor is at least 1.
    const std::uint32_t divisor = std::gcd(rate.numerator, rate.denominator);
    rate.numerator /= divisor;
    rate.denominator /= divisor;
    return rate;
}

TimePoint ParseTimePoint(std::string_view text, const std::string& what) {
    const std::string expected = "a frame number, seconds such as 4.5s, or a timecode HH:MM:SS:FF";
    TimePoint point;
    // Comes before the colon test, since "00:01:02;12" also holds colons and would get only the
    // general message.
    if (text.find(';') != std::string_view::npos) {
        throw UsageError(what + ": drop-frame timecode '" + std::string(text) +
                         "' is not taken; give a frame number or seconds such as 4.5s");
    }
    if (text.find(':') != std::string_view::npos) {
        const auto parts = Split(text, ':');
        if (parts.size() != 4) Malformed(what, text, expected);
        point.kind = TimePoint::Kind::Timecode;
        point.hours = ParseInteger(parts[0], 0, 99999, what + " hours");
        point.minutes = ParseInteger(parts[1], 0, 59, what + " minutes");
        point.secondsPart = ParseInteger(parts[2], 0, 59, what + " seconds");
        // The clip's rate is not known here, so the frames field has only a fixed upper limit.
        point.frames = ParseInteger(parts[3], 0, 999, what + " frames");
        return point;
    }
    if (!text.empty() && (text.back() == 's' || text.back() == 'S')) {
        point.kind = TimePoint::Kind::Seconds;
        const std::string_view number = text.substr(0, text.size() - 1);
        // Rules out signs and exponents, which ParseNumber would accept; a second dot, as in
        // "1.2.3s", passes here but fails there.
        if (number.empty() || number.find_first_not_of("0123456789.") != std::string_view::npos) {
            Malformed(what, text, expected);
        }
        point.seconds = ParseNumber(number, what);
        if (point.seconds > 1e9) Malformed(what, text, expected);
        return point;
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) Malformed(what, text, expected);
    point.frame = ParseInteger(text, 0, INT32_MAX, what);
    return point;
}

std::string FormatNumber(double value) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest form that reads back the same. It adds no
    // terminating zero, hence the string built from a range.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace vornel
