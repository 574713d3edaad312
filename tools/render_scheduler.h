// Renders a stream of frames on N threads. Every thread has its own effect
// session (its own host records and buffers), each render command runs whole
// on one thread, and the frames are written in their order, so the output is
// the same for every N.
#pragma once

#include "tools/effect_session.h"
#include "tools/frame_stream.h"
#include "tools/frame_timing.h"
#include "tools/progress.h"
#include "tools/value_parsing.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace vornel {

struct ScheduleOptions {
    int jobs = 1;  // at most; fewer when the system will not start that many threads
    const FrameTiming* timing = nullptr;    // the host time of every frame
    std::optional<std::int64_t> maxFrames;  // stop after this many
    // The place of the source's first frame in the whole input: frame i of
    // the source gets the host time of frame firstFrame + i, as it does in a
    // render of the whole input.
    std::int64_t firstFrame = 0;
    // When set, every render adds its time here, in nanoseconds: a run's time
    // splits into the effect's and the rest (reading, writing, waiting).
    std::atomic<std::int64_t>* renderNanoseconds = nullptr;
};

// Frames of `frameBytes` each that one job holds at once: its session's input
// and output buffers, and its share of the frames queued, rendering or waiting
// to be written.
inline constexpr int kFramesPerJob = 5;

// Returns the number of frames rendered.
std::int64_t RenderFrames(FrameSource& source, FrameSink& sink, const EffectSettings& settings,
                          const ScheduleOptions& options, Progress& progress);

}  // namespace vornel
