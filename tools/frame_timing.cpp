#include "tools/frame_timing.h"

#include "tools/tool_error.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vornel {

namespace {

__extension__ typedef __int128 Wide;  // products of timestamps and scales

// a / b rounded to the nearest integer, halves away from zero; b > 0.
Wide DivideRounded(Wide a, Wide b) { return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)); }

Wide Magnitude(Wide value) { return value < 0 ? -value : value; }

void Reduce(std::int64_t& numerator, std::int64_t& denominator) {
    const std::int64_t divisor = std::gcd(numerator, denominator);
    if (divisor > 1) {
        numerator /= divisor;
        denominator /= divisor;
    }
}

std::string BeyondRange(std::int64_t n, Wide current) {
    return "frame " + std::to_string(n) + " lies at host time " + std::to_string(static_cast<long long>(current)) +
           ", beyond the 32-bit range a host can express";
}

}  // namespace

FrameTiming FrameTiming::Regular(const HostTime& first) {
    FrameTiming timing;
    timing.first_ = first;
    return timing;
}

FrameTiming FrameTiming::FromTimestamps(const std::vector<std::int64_t>& timestamps, TimeBase base, FrameRate rate) {
    if (base.numerator <= 0 || base.denominator <= 0 || rate.numerator == 0 || rate.denominator == 0) {
        throw ToolError("a clip's time base and frame rate must be positive");
    }
    Reduce(base.numerator, base.denominator);
    // Frame length b / a seconds; one tick p / q seconds.
    const std::int64_t a = rate.numerator, b = rate.denominator;
    const std::int64_t p = base.numerator, q = base.denominator;
    const Wide origin = timestamps.empty() ? 0 : timestamps.front();
    const Wide span = timestamps.empty() ? 0 : Wide{timestamps.back()} - origin;

    // A host counts 2^31 ticks at most, and at least one a second. (The
    // bound also keeps the products below within 128 bits.)
    constexpr Wide kScaleLimit = std::numeric_limits<std::uint32_t>::max();
    constexpr Wide kTimeLimit = std::numeric_limits<std::int32_t>::max();
    if (span * p / q >= kTimeLimit) {
        throw ToolError("the clip lasts " + std::to_string(static_cast<long long>(span * p / q)) +
                        " seconds, longer than a host's time can reach");
    }

    // Host ticks per second: a multiple of a (the step is then whole), ideally of q too.
    const auto fits = [&](Wide scale) { return scale <= kScaleLimit && span * p * scale / q <= kTimeLimit; };
    Wide scale = Wide{a} / std::gcd(a, q) * q;
    if (!fits(scale)) {
        // As fine as the range allows; at the least, whole steps.
        const Wide seconds = span * p / q + 1;
        const Wide multiple = std::max<Wide>(1, std::min(kScaleLimit / a, kTimeLimit / (seconds * a)));
        scale = a * multiple;
    }

    FrameTiming timing;
    timing.regular_ = false;
    timing.base_ = base;
    timing.first_.scale = static_cast<std::uint32_t>(std::min(scale, kScaleLimit));
    timing.first_.step = static_cast<std::int32_t>(std::min(scale * b / a, kTimeLimit));
    Wide lastStep = -1;
    for (const std::int64_t timestamp : timestamps) {
        const Wide ticks = Wide{timestamp} - origin;
        // The nearest whole step k, and how far the timestamp lies from it, in
        // units of 1 / (2 q a) seconds: a tick is 2 a p of them.
        const Wide step = DivideRounded(ticks * p * a, Wide{q} * b);
        const Wide offset = Magnitude(2 * (ticks * p * a - step * q * b));
        Wide current;
        const bool onStep = offset <= Wide{a} * p && step > lastStep;
        if (onStep) {
            current = step * timing.first_.step;
            lastStep = step;
        } else {
            current = DivideRounded(ticks * p * scale, q);
        }
        if (!onStep || step != static_cast<Wide>(timing.ticks_.size())) timing.followsRate_ = false;
        timing.ticks_.push_back(static_cast<std::int64_t>(ticks));
        timing.current_.push_back(current > kTimeLimit    ? kTimeLimit + 1
                                  : current < -kTimeLimit ? -kTimeLimit - 2
                                                          : static_cast<std::int64_t>(current));
    }
    return timing;
}

HostTime FrameTiming::HostTimeOf(std::int64_t n) const {
    Wide current;
    if (regular_) {
        current = Wide{first_.current} + Wide{n} * first_.step;
    } else {
        if (n < 0 || static_cast<std::size_t>(n) >= current_.size()) {
            throw ToolError("frame " + std::to_string(n) + " has no timestamp: the clip gave more frames than it lists");
        }
        current = current_[static_cast<std::size_t>(n)];
    }
    if (current < std::numeric_limits<std::int32_t>::min() || current > std::numeric_limits<std::int32_t>::max()) {
        throw ToolError(BeyondRange(n, current));
    }
    return {static_cast<std::int32_t>(current), first_.step, first_.scale};
}

std::int64_t FrameTiming::NanosecondsOf(std::int64_t n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= ticks_.size()) {
        throw ToolError("frame " + std::to_string(n) + " has no timestamp: the clip gave more frames than it lists");
    }
    const Wide ticks = ticks_[static_cast<std::size_t>(n)];
    return static_cast<std::int64_t>(DivideRounded(ticks * base_.numerator * 1'000'000'000, base_.denominator));
}

double FrameTiming::SecondsOf(std::int64_t n) const {
    if (!regular_) return static_cast<double>(NanosecondsOf(n)) / 1e9;
    if (first_.scale == 0) return 0;
    return static_cast<double>(n) * first_.step / first_.scale;
}

std::int64_t FrameTiming::FrameAt(double seconds) const {
    constexpr double kGrace = 1e-6;
    if (regular_) {
        if (first_.step <= 0 || first_.scale == 0) return 0;
        return static_cast<std::int64_t>(std::floor((seconds + kGrace) * first_.scale / first_.step));
    }
    // The last timestamp at or before the time.
    const auto nanoseconds = static_cast<std::int64_t>((seconds + kGrace) * 1e9);
    std::int64_t frame = 0;
    while (frame + 1 < FrameCount() && NanosecondsOf(frame + 1) <= nanoseconds) ++frame;
    return frame;
}

}  // namespace vornel
