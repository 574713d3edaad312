// When each frame happens: the host time the effect is given for it, and the
// timestamp it is written with. Frames either follow each other at one rate,
// or keep the timestamps they were read with (a clip's own timing, variable
// frame rates included).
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
    // Frame n at host time first.current + n * first.step; written as
    // timestamp n in ticks of step / scale seconds.
    static FrameTiming Regular(const HostTime& first);

    // Frames at `timestamps` ticks of `base`, measured from `origin` (the
    // clip's start); `rate` is the nominal rate, whose frame length is the
    // host's time step. Timestamps must increase.
    //
    // The host time scale holds both the ticks and the step exactly where it
    // can. A timestamp that lies within half a tick of a whole step is taken
    // as that step (the container rounded it to its ticks), so a clip at a
    // constant rate has frame numbers 0, 1, 2, ... however it was stored.
    static FrameTiming FromTimestamps(const std::vector<std::int64_t>& timestamps, TimeBase base, std::int64_t origin,
                                      FrameRate rate);

    // Throws ToolError if the time leaves the host's 32-bit range, or when
    // there is no timestamp for frame n.
    HostTime HostTimeOf(std::int64_t n) const;

    TimeBase timeBase() const { return base_; }  // of the written timestamps
    std::int64_t TimestampOf(std::int64_t n) const;
    std::int64_t NanosecondsOf(std::int64_t n) const;  // the timestamp, rounded to nanoseconds

private:
    bool regular_ = true;
    HostTime first_;
    TimeBase base_;
    std::vector<std::int64_t> current_;     // host time of each frame
    std::vector<std::int64_t> timestamps_;  // in ticks of base_, from the origin
};

}  // namespace vornel
