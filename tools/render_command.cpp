#include "tools/render_command.h"

#include "tools/atomic_output.h"
#include "tools/ffmpeg_video.h"
#include "tools/image_io.h"
#include "tools/memory_budget.h"
#include "tools/param_settings.h"
#include "tools/progress.h"
#include "tools/raw_frames.h"
#include "tools/render_scheduler.h"
#include "tools/test_card.h"
#include "tools/tool_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <sys/stat.h>

namespace vornel {

namespace {

constexpr FrameSize kDefaultCardSize{1920, 1080};
constexpr FrameRate kDefaultRate{24, 1};

enum class InputKind { TestCard, Raw, Still, Video };

struct InputPlan {
    InputKind kind = InputKind::TestCard;
    FrameSize size;
    PixelFormatKind defaultFormat = PixelFormatKind::ARGB8;
    bool hasAlpha = true;
    FileSampleType sampleType = FileSampleType::UInt8;
    int channels = 4;  // of a still file
    VideoInfo video;  // for video and sequences
    bool sequence = false;
};

void RequireReadable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw ToolError("cannot read '" + path + "': " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw ToolError("cannot read '" + path + "': it is a folder");
}

InputPlan PlanInput(const RenderOptions& options) {
    InputPlan plan;
    if (options.raw) {
        plan.kind = InputKind::Raw;
        plan.size = *options.raw;
        return plan;
    }
    if (!options.input) {
        plan.kind = InputKind::TestCard;
        plan.size = options.size.value_or(kDefaultCardSize);
        return plan;
    }
    const std::string& path = *options.input;
    const bool sequence = IsSequencePattern(path);
    if (!sequence) RequireReadable(path);
    if (!sequence && IsStillImagePath(path)) {
        const StillInfo info = ProbeStill(path);
        plan.kind = InputKind::Still;
        plan.size = {info.width, info.height};
        plan.hasAlpha = info.hasAlpha;
        plan.channels = info.channels;
        plan.sampleType = info.sampleType;
        plan.defaultFormat = DefaultFormatFor(info.sampleType);
        return plan;
    }
    plan.kind = InputKind::Video;
    plan.sequence = sequence;
    plan.video = ProbeVideo(path, sequence, options.start.value_or(0));
    plan.size = {plan.video.width, plan.video.height};
    plan.hasAlpha = plan.video.hasAlpha;
    plan.defaultFormat = plan.video.floating ? PixelFormatKind::BGRA32F
                         : plan.video.deep   ? PixelFormatKind::ARGB16
                                             : PixelFormatKind::ARGB8;
    return plan;
}

// Frame 0's host time and the length of a frame: --time as given, else the
// rate (--fps, the video's own, or 24) counted from frame --start.
HostTime PlanTime(const RenderOptions& options, const InputPlan& input) {
    if (options.time) return *options.time;
    FrameRate rate = kDefaultRate;
    if (options.fps) rate = *options.fps;
    else if (input.kind == InputKind::Video && input.video.hasOwnRate) rate = input.video.rate;
    HostTime time;
    time.step = static_cast<std::int32_t>(rate.denominator);
    time.scale = rate.numerator;
    const std::int64_t current = options.start.value_or(0) * static_cast<std::int64_t>(time.step);
    if (current > INT32_MAX) throw UsageError("--start " + std::to_string(*options.start) + " lies beyond the host's time range");
    time.current = static_cast<std::int32_t>(current);
    return time;
}

// A clip whose frames do not follow one rate keeps each frame's own time,
// unless --time or --fps sets a rate; everything else runs at one rate from
// PlanTime.
std::shared_ptr<const FrameTiming> PlanTiming(const RenderOptions& options, const InputPlan& input) {
    const HostTime regular = PlanTime(options, input);
    const bool ownTimes = input.kind == InputKind::Video && input.video.hasOwnRate && !options.time && !options.fps;
    if (ownTimes) {
        const std::vector<std::int64_t> timestamps = ProbeFrameTimestamps(*options.input, options.frames);
        if (timestamps.size() > 1) {
            auto own = std::make_shared<const FrameTiming>(
                FrameTiming::FromTimestamps(timestamps, input.video.timeBase, input.video.rate));
            if (!own->FollowsRate()) return own;
        }
    }
    return std::make_shared<const FrameTiming>(FrameTiming::Regular(regular));
}

// The memory of a render at one job and per further job, from the frame
// size alone: every buffer is counted before the first is allocated.
MemoryNeed RenderMemory(const RenderOptions& options, const InputPlan& input, PixelFormatKind kind) {
    const std::uint64_t frame = FrameByteCount(kind, input.size.width, input.size.height);
    const std::uint64_t pixels = static_cast<std::uint64_t>(input.size.width) * static_cast<std::uint64_t>(input.size.height);
    MemoryNeed need;
    need.perJob = kFramesPerJob * frame;
    switch (input.kind) {
        case InputKind::TestCard: need.fixed += pixels * 4 * sizeof(float); break;  // the card drawn in floats
        case InputKind::Raw: break;                                                  // read straight into frames
        case InputKind::Still:
            // The file's samples, then the same as four channels, then the frame.
            need.fixed += frame * (2 + static_cast<std::uint64_t>(input.channels + 3) / 4);
            break;
        case InputKind::Video: need.fixed += frame; break;  // one decoded frame of samples
    }
    // Samples for the writer and, for a still, its encoded file.
    if (!options.raw) need.fixed += IsStillImageOutputPath(options.output) ? 3 * frame : frame;
    return need;
}

std::unique_ptr<FrameSource> MakeSource(const RenderOptions& options, const InputPlan& input, PixelFormatKind kind,
                                        std::int64_t& frames) {
    switch (input.kind) {
        case InputKind::TestCard:
            frames = options.frames.value_or(1);
            return std::make_unique<TestCardSource>(kind, input.size.width, input.size.height, frames,
                                                    options.start.value_or(0));
        case InputKind::Raw:
            return std::make_unique<RawFrameSource>(*options.input, kind, input.size.width, input.size.height);
        case InputKind::Still: {
            // A still is one frame: read it now, hand it out once.
            class StillSource : public FrameSource {
            public:
                explicit StillSource(Frame frame) : frame_(std::move(frame)) {}
                bool Next(Frame& frame) override {
                    if (given_) return false;
                    frame = std::move(frame_);
                    given_ = true;
                    return true;
                }
                std::optional<std::int64_t> FrameCount() const override { return 1; }

            private:
                Frame frame_;
                bool given_ = false;
            };
            return std::make_unique<StillSource>(ReadStill(*options.input, kind));
        }
        case InputKind::Video: {
            VideoDecodeOptions decode;
            decode.path = *options.input;
            decode.kind = kind;
            decode.width = input.size.width;
            decode.height = input.size.height;
            decode.frameCount = input.video.frameCount;
            decode.maxFrames = options.frames;
            decode.sequence = input.sequence;
            decode.startNumber = options.start.value_or(0);
            return std::make_unique<VideoSource>(decode);
        }
    }
    throw ToolError("unknown input");
}

// A still image file: exactly one frame, written whole and then moved into place.
class StillSink : public FrameSink {
public:
    StillSink(const std::string& target, const StillWriteOptions& options) : file_(target), options_(options) {}
    void Write(const Frame& frame) override {
        if (written_) {
            throw ToolError("'" + file_.target() + "' is a still image, but the input has more than one frame; "
                            "write a video or use --frames 1");
        }
        WriteStill(file_.temporaryPath(), file_.target(), frame, options_);
        written_ = true;
    }
    void Finish() override {
        if (!written_) throw ToolError("no frame to write to '" + file_.target() + "'");
        file_.Commit();
    }

private:
    AtomicOutput file_;
    StillWriteOptions options_;
    bool written_ = false;
};

void RequirePositiveFrameLength(const HostTime& time) {
    if (time.step <= 0 || time.scale == 0) {
        throw UsageError("a video needs a positive frame length: --time STEP and SCALE must be above 0");
    }
}

// The rate of one frame per host time step.
FrameRate RateOf(const HostTime& time) {
    const auto step = static_cast<std::uint32_t>(time.step);
    const std::uint32_t divisor = std::gcd(step, time.scale);
    return {time.scale / divisor, step / divisor};
}

std::unique_ptr<FrameSink> MakeSink(const RenderOptions& options, const InputPlan& input, PixelFormatKind kind,
                                    const HostTime& time, std::shared_ptr<const FrameTiming> timing,
                                    std::optional<std::int64_t> frameCount) {
    if (options.raw) return std::make_unique<RawFrameSink>(options.output);
    if (IsStillImageOutputPath(options.output)) {
        if (frameCount && *frameCount > 1) {
            throw UsageError("'" + options.output + "' is a still image, but the input has " +
                             std::to_string(*frameCount) + " frames; write a video or use --frames 1");
        }
        StillWriteOptions still;
        still.withAlpha = input.hasAlpha;
        still.floatType = input.sampleType == FileSampleType::Half ? FileSampleType::Half : FileSampleType::Float;
        return std::make_unique<StillSink>(options.output, still);
    }
    VideoEncodeOptions encode;
    encode.target = options.output;
    RequirePositiveFrameLength(time);
    encode.rate = RateOf(time);
    if (!timing->FollowsRate()) encode.ownTimes = std::move(timing);
    if (input.kind == InputKind::Video && input.video.hasAudio) {
        encode.audioFrom = *options.input;
        encode.audioCodec = input.video.audioCodec;
    }
    return std::make_unique<VideoSink>(encode, kind, input.size.width, input.size.height);
}

}  // namespace

void RunRender(const RenderOptions& options) {
    // Parameters and presets are checked against the parameter table.
    EffectSettings settings;
    if (options.preset) settings.preset = ResolvePreset(*options.preset);
    for (const auto& assignment : options.settings) settings.sliders.push_back(ResolveSetting(assignment));

    if (options.input) RefuseOutputOverInput(options.output, *options.input);
    const InputPlan input = PlanInput(options);
    settings.kind = options.format.value_or(input.defaultFormat);
    const HostTime time = PlanTime(options, input);

    const std::string frames = std::to_string(input.size.width) + "x" + std::to_string(input.size.height) + " " +
                               std::string(FormatName(settings.kind)) + " frames";
    const int jobs = JobsWithinMemory(options.jobs, RenderMemory(options, input, settings.kind), AvailableMemory(),
                                      "rendering " + (options.input ? "'" + *options.input + "' as " : std::string()) +
                                          frames);

    std::int64_t cardFrames = 0;
    auto source = MakeSource(options, input, settings.kind, cardFrames);
    std::optional<std::int64_t> count = source->FrameCount();
    if (count && options.frames && *options.frames < *count) count = options.frames;
    const auto timing = PlanTiming(options, input);
    auto sink = MakeSink(options, input, settings.kind, time, timing, count);

    ScheduleOptions schedule;
    schedule.jobs = jobs;
    schedule.timing = timing.get();
    schedule.maxFrames = options.frames;
    const bool clip = !count || *count > 1;
    const ProgressStyle style = !clip || options.quiet ? ProgressStyle::Off
                                : StderrIsTerminal()      ? ProgressStyle::Redrawn
                                                          : ProgressStyle::Lines;
    std::string summary;
    {
        Progress progress(style, count);
        RenderFrames(*source, *sink, settings, schedule, progress);
        source->Finish();
        sink->Finish();
        summary = progress.Summary();
    }
    if (!options.quiet) {
        const std::string written = options.output == "-" ? "standard output" : "'" + options.output + "'";
        std::fprintf(stderr, "vornel: wrote %s: %s\n", written.c_str(), summary.c_str());
    }
}

}  // namespace vornel
