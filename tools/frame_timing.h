// When each frame happens: the host time the effect is given for it, and for
// a clip whose frames do not follow one rate, the time it is shown at. Frames
// either follow each other at one rate, or keep the timestamps they were read
// with (a variable frame rate).
#pragma once

#include "tools/value_parsing.h"

#include <cstdint>
#include <vector>

namespace vornel {

// A time base: one tick is numerator / denominator seconds.
struct TimeBase {
    std::int64_t numerator = 1;
    std::int64_t denominator = 24;
};

class FrameTiming {
public:
    // Frame n at host time first.current + n * first.step.
    static FrameTiming Regular(const HostTime& first);

    // Frames at `timestamps` ticks of `base`, which must increase; the first
    // frame is at host time 0. `rate` is the nominal rate: its frame length
    // is the host's time step.
    //
    // The host time scale holds both the ticks and the step exactly where it
    // can. A timestamp that lies within half a tick of a whole step is taken
    // as that step (the container rounded it to its ticks), so a clip at a
    // constant rate has frame numbers 0, 1, 2, ... however it was stored.
    static FrameTiming FromTimestamps(const std::vector<std::int64_t>& timestamps, TimeBase base, FrameRate rate);

    // Throws ToolError if the time leaves the host's 32-bit range, or when
    // there is no timestamp for frame n.
    HostTime HostTimeOf(std::int64_t n) const;

    // True when frame n lies n frame lengths after the first for every n:
    // the clip plays at its one rate.
    bool FollowsRate() const { return followsRate_; }

    // For timestamps: frame n's time after the first frame, in nanoseconds,
    // and the ticks per second they were counted in.
    std::int64_t NanosecondsOf(std::int64_t n) const;

    // Frame n's time after the first frame, in seconds, however timed.
    double SecondsOf(std::int64_t n) const;
    // The frame shown `seconds` after the first frame began: the last one
    // that begins at or before then (a microsecond's grace for rounding).
    std::int64_t FrameAt(double seconds) const;
    std::int64_t TicksPerSecond() const { return base_.denominator; }
    std::int64_t FrameCount() const { return static_cast<std::int64_t>(ticks_.size()); }

private:
    bool regular_ = true;
    bool followsRate_ = true;
    HostTime first_;
    TimeBase base_;                     // reduced: one tick is numerator / denominator seconds
    std::vector<std::int64_t> current_;  // host time of each frame
    std::vector<std::int64_t> ticks_;    // in ticks of base_, from the first frame
};

}  // namespace vornel
