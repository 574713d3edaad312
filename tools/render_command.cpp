/*
 * Turns the parsed options of one render into a source, a sink and a schedule. RunRender first
 * plans the output, then the input, the frame times and the range, and these plain plan structs
 * are passed on to MakeSource and MakeSink. RenderFrames then pulls frames from the source and
 * pushes them to the sink, after which both are finished in that order. Checks on names come
 * before the input is probed, and the memory estimate comes before a source is built, because
 * building one may already read a whole image. Positions inside the range code are places counted
 * from 0, while messages and numbered files use the place plus --start.
 */
#include "tools/render_command.h"

#include "tools/atomic_output.h"
#include "tools/delivery.h"
#include "tools/ffmpeg_video.h"
#include "tools/image_io.h"
#include "tools/memory_budget.h"
#include "tools/param_settings.h"
#include "tools/progress.h"
#include "tools/raw_frames.h"
#include "tools/render_scheduler.h"
#include "tools/sequence_output.h"
#include "tools/test_card.h"
#include "tools/tool_error.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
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

// Filled by PlanInput according to `kind`. Raw input and the test card set just the size, so they
// keep the defaults below: ARGB8, with alpha, no video details.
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

// Fails early with the system's own reason when the path does not exist, and refuses a folder,
// which stat alone would accept.
void RequireReadable(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw ToolError("cannot read '" + path + "': " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) throw ToolError("cannot read '" + path + "': it is a folder");
}

InputPlan PlanInput(const RenderOptions& options) {
    InputPlan plan;
    // Raw frames carry no header, so the size given with the option is taken as it is and the path
    // is not probed. MakeSource later dereferences the input path for this kind, so it must be
    // set.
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
    // A sequence pattern names many files and is not itself a file, so stat on it would fail.
    if (!sequence) RequireReadable(path);
    std::optional<StillInfo> still;
    if (!sequence && IsStillImagePath(path)) still = ProbeStill(path);
    // An animated GIF or PNG is a clip: ffmpeg reads its frames and their
    // times. Only ffprobe tells an animated PNG, and it decodes a frame to
    // do so: a PNG larger than any animation is not asked about, so a
    // header that lies about its size costs no more than the read that fails.
    constexpr std::int64_t kLargestAnimationPixels = std::int64_t{4096} * 4096;
    // The tests run from cheap to costly, and IsAnimatedPng comes last. A PNG of 5000x4000 has
    // 20,000,000 pixels, above the limit of 16,777,216, so it is taken as a still without asking.
    const bool animated =
        still && ((still->formatName == "gif" && still->subimages > 1) ||
                  (still->formatName == "png" &&
                   std::int64_t{still->width} * still->height <= kLargestAnimationPixels && IsAnimatedPng(path)));
    // An animated image falls through to the video branch below, although it was probed as a still
    // first.
    if (still && !animated) {
        const StillInfo& info = *still;
        if (info.subimages > 1) {
            std::fprintf(stderr, "vornel: note: '%s' holds %d %s; rendering the first\n", path.c_str(),
                         info.subimages, info.formatName == "openexr" ? "parts" : "images");
        }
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
    // Floating samples are tested before deep ones, so a source with both flags gets the float
    // format and keeps its range.
    plan.defaultFormat = plan.video.floating ? PixelFormatKind::BGRA32F
                         : plan.video.deep   ? PixelFormatKind::ARGB16
                                             : PixelFormatKind::ARGB8;
    return plan;
}

// Frame 0's host time and the length of a frame: --time as given, else the
// rate (--fps, the video's own, or 24) counted from frame --start.
HostTime PlanTime(const RenderOptions& options, const InputPlan& input) {
    // A given --time is used whole: --start is not added to its current time, though it still
    // numbers the frames.
    if (options.time) return *options.time;
    FrameRate rate = kDefaultRate;
    if (options.fps) rate = *options.fps;
    else if (input.kind == InputKind::Video && input.video.hasOwnRate) rate = input.video.rate;
    HostTime time;
    time.step = static_cast<std::int32_t>(rate.denominator);
    time.scale = rate.numerator;
    // The product is formed in 64 bits and compared before it is narrowed to the host's 32-bit
    // time. With a step of 1001, --start 2145338 gives 2147483338 and still fits; one more frame
    // does not.
    const std::int64_t current = options.start.value_or(0) * static_cast<std::int64_t>(time.step);
    if (current > INT32_MAX) throw UsageError("--start " + std::to_string(*options.start) + " lies beyond the host's time range");
    time.current = static_cast<std::int32_t>(current);
    return time;
}

// A clip whose frames do not follow one rate keeps each frame's own time,
// unless --time or --fps sets a rate; everything else runs at one rate from
// PlanTime.
std::shared_ptr<const FrameTiming> PlanTiming(const RenderOptions& options, const InputPlan& input,
                                              std::optional<std::int64_t> framesNeeded) {
    const HostTime regular = PlanTime(options, input);
    // Either --time or --fps replaces the clip's own timestamps, so they are not probed when one
    // is given.
    const bool ownTimes = input.kind == InputKind::Video && input.video.hasOwnRate && !options.time && !options.fps;
    if (ownTimes) {
        const std::vector<std::int64_t> timestamps = ProbeFrameTimestamps(*options.input, framesNeeded);
        // A single timestamp shows no spacing between frames, so such a clip runs at the regular
        // rate.
        if (timestamps.size() > 1) {
            auto own = std::make_shared<const FrameTiming>(
                FrameTiming::FromTimestamps(timestamps, input.video.timeBase, input.video.rate));
            // Irregular timing is returned just when it departs from the rate. MakeSink relies on
            // the same FollowsRate test to decide whether the encoder needs a time for each frame.
            if (!own->FollowsRate()) return own;
        }
    }
    return std::make_shared<const FrameTiming>(FrameTiming::Regular(regular));
}

enum class OutputKind { Raw, Still, Sequence, Video };

struct OutputPlan {
    OutputKind kind = OutputKind::Video;
    std::optional<SequencePattern> sequence;
    std::string container;  // of a video
};

// What the output's name asks for, refused at once when it is none of the
// formats written.
OutputPlan PlanOutput(const RenderOptions& options) {
    OutputPlan plan;
    // Raw output and standard output are never treated as video, whatever the name ends with, so
    // the encoder options are refused for them.
    const bool video = !options.raw && !options.output.empty() && options.output != "-" &&
                       !VideoContainerOf(options.output).empty();
    if (!video && (options.codec || options.crf || options.bitrate)) {
        throw UsageError("--codec, --crf and --bitrate are for video; '" + options.output + "' is not one");
    }
    // The order decides the kind: raw wins over any name, and a pattern is tried before the still
    // test, so frame_%04d.png becomes a sequence and not one file with that literal name.
    if (options.raw) {
        plan.kind = OutputKind::Raw;
    } else if ((plan.sequence = SequencePattern::Parse(options.output))) {
        plan.kind = OutputKind::Sequence;
    } else if (video) {
        plan.kind = OutputKind::Video;
        plan.container = VideoContainerOf(options.output);
    } else if (IsStillImageOutputPath(options.output)) {
        plan.kind = OutputKind::Still;
    } else {
        throw UsageError("cannot tell what to write as '" + options.output +
                         "': name a still image (.png, .tif, .exr, .dpx, .jpg, ...), an image sequence "
                         "(frame_%04d.png) or a video; " + SupportedVideoText());
    }
    if (options.overwrite && plan.kind != OutputKind::Sequence) {
        throw UsageError("--overwrite is for image sequences; other outputs are replaced whole once complete");
    }
    return plan;
}

// The frames rendered: `count` frames (all when unset) from the frame `first`
// places after the input's first.
struct FrameRange {
    std::int64_t first = 0;
    std::optional<std::int64_t> count;
};

std::int64_t FirstNumber(const RenderOptions& options) { return options.start.value_or(0); }

// A point that is not set counts as a frame number, since it needs no timestamps to be placed.
bool CountsFrames(const std::optional<TimePoint>& point) {
    return !point || point->kind == TimePoint::Kind::Frame;
}

// How many frames of the input must be known to place --in and --out:
// frame numbers need no more than the range, times may need them all.
std::optional<std::int64_t> FramesNeeded(const RenderOptions& options) {
    if (!CountsFrames(options.in) || !CountsFrames(options.out)) return std::nullopt;
    // With --start 100, --in 110 is place 10. A number before the first frame is held at 0 here;
    // PlaceOf is where it is refused.
    const std::int64_t first = options.in ? std::max<std::int64_t>(options.in->frame - FirstNumber(options), 0) : 0;
    // Adding 1 turns the last place into a count: with --start 100, --out 119 needs 20 frames. The
    // lower bound of first + 1 keeps the request sensible when --out lies before --in, which
    // PlanRange reports afterwards.
    if (options.out) return std::max<std::int64_t>(options.out->frame - FirstNumber(options) + 1, first + 1);
    if (options.frames) return first + *options.frames;
    return std::nullopt;
}

// The place of a frame named on the command line, counted from the input's
// first frame (whose number is --start, else 0).
std::int64_t PlaceOf(const TimePoint& point, const std::string& what, const RenderOptions& options,
                     const HostTime& time, const FrameTiming& timing) {
    switch (point.kind) {
        case TimePoint::Kind::Frame:
            if (point.frame < FirstNumber(options)) {
                throw UsageError(what + " " + std::to_string(point.frame) + " lies before the first frame, number " +
                                 std::to_string(FirstNumber(options)));
            }
            return point.frame - FirstNumber(options);
        case TimePoint::Kind::Seconds: return timing.FrameAt(point.seconds);
        case TimePoint::Kind::Timecode: {
            // Timecode counts whole frames at the nominal rate: 30 for 29.97.
            if (time.step <= 0 || time.scale == 0) throw UsageError(what + ": a timecode needs a frame rate");
            // The rate is rounded to whole frames: 30000/1001 gives 30. A timecode of 0:01:00:05
            // is then place 60 * 30 + 5 = 1805. It counts from the input's first frame, so --start
            // is not subtracted.
            const auto perSecond = static_cast<std::int64_t>(std::llround(static_cast<double>(time.scale) / time.step));
            if (point.frames >= perSecond) {
                throw UsageError(what + ": a timecode at " + std::to_string(perSecond) + " frames a second counts frames 0 to " +
                                 std::to_string(perSecond - 1));
            }
            return ((point.hours * 60 + point.minutes) * 60 + point.secondsPart) * perSecond + point.frames;
        }
    }
    // Reached just for a kind outside the cases above, since each of them returns or throws.
    throw UsageError(what + ": unknown point");
}

// Turns --in, --out and --frames into a first place and a count. When --out is given it decides
// the count and --frames is not consulted.
FrameRange PlanRange(const RenderOptions& options, const HostTime& time, const FrameTiming& timing) {
    FrameRange range;
    if (options.in) range.first = PlaceOf(*options.in, "--in", options, time, timing);
    if (options.out) {
        const std::int64_t last = PlaceOf(*options.out, "--out", options, time, timing);
        if (last < range.first) {
            // Places are turned back into frame numbers by adding --start, so the message speaks
            // in the numbers the user typed.
            throw UsageError("--out lies before --in: frame " + std::to_string(FirstNumber(options) + last) +
                             " comes before frame " + std::to_string(FirstNumber(options) + range.first));
        }
        // --out names the last frame rendered, so both ends count: places 10 to 19 make 10 frames.
        range.count = last - range.first + 1;
    } else {
        range.count = options.frames;
    }
    return range;
}

// Leaves out the frames of a source before a range: read and dropped.
class SkippingSource : public FrameSource {
public:
    // Takes ownership of the inner source. Nothing is skipped until the first call of Next.
    SkippingSource(std::unique_ptr<FrameSource> inner, std::int64_t skip) : inner_(std::move(inner)), skip_(skip) {}
    bool Next(Frame& frame) override {
        // Dropped frames are read into the caller's own buffer and overwritten by the next read.
        // The counter falls to 0 during the first successful call, so later calls go straight to
        // the inner source. If the input ends while skipping, the result is false, as for an empty
        // source.
        for (; skip_ > 0; --skip_) {
            if (!inner_->Next(frame)) return false;
        }
        return inner_->Next(frame);
    }
    // The number left after skipping is not worked out here, so it is reported as unknown and
    // RunRender falls back on the range's count.
    std::optional<std::int64_t> FrameCount() const override { return std::nullopt; }
    void Finish() override { inner_->Finish(); }

private:
    std::unique_ptr<FrameSource> inner_;
    std::int64_t skip_;
};

// The memory of a render at one job and per further job, from the frame
// size alone: every buffer is counted before the first is allocated.
MemoryNeed RenderMemory(const RenderOptions& options, const OutputPlan& output, const InputPlan& input,
                        PixelFormatKind kind) {
    const std::uint64_t frame = FrameByteCount(kind, input.size.width, input.size.height);
    // Both sides are widened before they are multiplied, so a large frame cannot overflow int.
    const std::uint64_t pixels = static_cast<std::uint64_t>(input.size.width) * static_cast<std::uint64_t>(input.size.height);
    MemoryNeed need;
    need.perJob = kFramesPerJob * frame;
    switch (input.kind) {
        // Four floats for each pixel: a 1920x1080 card takes 2,073,600 * 16 = 33,177,600 bytes.
        case InputKind::TestCard: need.fixed += pixels * 4 * sizeof(float); break;  // the card drawn in floats
        case InputKind::Raw: break;                                                  // read straight into frames
        case InputKind::Still:
            // The file's samples, then the same as four channels, then the frame.
            need.fixed += frame * (2 + static_cast<std::uint64_t>(input.channels + 3) / 4);
            break;
        case InputKind::Video: need.fixed += frame; break;  // one decoded frame of samples
    }
    // Samples for the writer and, for a still, its encoded file.
    const bool image = output.kind == OutputKind::Still || output.kind == OutputKind::Sequence;
    // Raw output adds nothing here. The other kinds add one frame for video and three for a still
    // or each file of a sequence.
    if (output.kind != OutputKind::Raw) need.fixed += image ? 3 * frame : frame;
    // The encoding ffmpeg beside this process: for large frames it takes
    // more than the render's own buffers.
    if (output.kind == OutputKind::Video) {
        need.fixed += EncoderMemory(ChooseCodec(output.container, options.codec, input.hasAlpha), input.size.width,
                                    input.size.height);
    }
    return need;
}

// Each kind honours the start of the range in its own way: the card is numbered from it, raw input
// is read past it, a still refuses anything but place 0, and video passes it to the decoder.
std::unique_ptr<FrameSource> MakeSource(const RenderOptions& options, const InputPlan& input, PixelFormatKind kind,
                                        const FrameRange& range) {
    switch (input.kind) {
        case InputKind::TestCard:
            // The card has no end of its own, so without a count one frame is drawn.
            return std::make_unique<TestCardSource>(kind, input.size.width, input.size.height, range.count.value_or(1),
                                                    FirstNumber(options) + range.first);
        case InputKind::Raw: {
            auto raw = std::make_unique<RawFrameSource>(*options.input, kind, input.size.width, input.size.height);
            if (range.first == 0) return raw;
            return std::make_unique<SkippingSource>(std::move(raw), range.first);
        }
        case InputKind::Still: {
            // The test is on the place, not the number: with --start 5, --in 5 is place 0 and is
            // accepted.
            if (range.first > 0) throw UsageError("a still image has one frame: --in can only name it");
            // A still is one frame: read it now, hand it out once.
            class StillSource : public FrameSource {
            public:
                explicit StillSource(Frame frame) : frame_(std::move(frame)) {}
                bool Next(Frame& frame) override {
                    // The stored frame is moved out on the first call, so the flag keeps an
                    // emptied frame from being handed out again.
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
            decode.frameCountExact = input.video.frameCountExact;
            // The probed count covers the whole input, so the frames before the range are taken
            // off: 100 frames from place 40 leave 60. A result of 0 becomes unknown, which leaves
            // it to decoding to find whether a frame is there.
            if (decode.frameCount) {
                decode.frameCount = std::max<std::int64_t>(*decode.frameCount - range.first, 0);
                if (*decode.frameCount == 0) decode.frameCount.reset();
            }
            decode.maxFrames = range.count;
            decode.sequence = input.sequence;
            // A sequence starts at a later file number and skips nothing, while a video keeps its
            // number and skips decoded frames. With --start 100 and --in 110, a sequence begins at
            // file 110. Applying both at once would pass over the range's start twice.
            decode.startNumber = FirstNumber(options) + (input.sequence ? range.first : 0);
            decode.skipFrames = input.sequence ? 0 : range.first;
            decode.firstFrameName = "frame " + std::to_string(FirstNumber(options) + range.first);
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
        // Catches the second frame of inputs whose length was unknown when MakeSink made its own
        // check.
        if (written_) {
            throw ToolError("'" + file_.target() + "' is a still image, but the input has more than one frame; "
                            "write a video or use --frames 1");
        }
        WriteStill(file_.temporaryPath(), file_.target(), frame, options_);
        written_ = true;
    }
    void Finish() override {
        // An input without frames fails here, before Commit, so nothing is moved to the target's
        // name.
        if (!written_) throw ToolError("no frame to write to '" + file_.target() + "'");
        file_.Commit();
    }

private:
    AtomicOutput file_;
    StillWriteOptions options_;
    bool written_ = false;
};

// Must run before RateOf and before any division by the scale: a negative step would wrap when
// cast to unsigned, and a step and scale of 0 would have a divisor of 0.
void RequirePositiveFrameLength(const HostTime& time) {
    if (time.step <= 0 || time.scale == 0) {
        throw UsageError("a video needs a positive frame length: --time STEP and SCALE must be above 0");
    }
}

// The rate of one frame per host time step.
FrameRate RateOf(const HostTime& time) {
    // Reduces scale over step to lowest terms: a step of 100 at scale 2400 gives 24/1, while 1001
    // at 30000 shares no factor and stays 30000/1001.
    const auto step = static_cast<std::uint32_t>(time.step);
    const std::uint32_t divisor = std::gcd(step, time.scale);
    return {time.scale / divisor, step / divisor};
}

StillWriteOptions StillOptionsFor(const InputPlan& input) {
    StillWriteOptions still;
    still.withAlpha = input.hasAlpha;
    // Half is kept for a still that was read as half; every other input, video included, asks for
    // full floats wherever the file is written in floating point.
    still.floatType = input.sampleType == FileSampleType::Half ? FileSampleType::Half : FileSampleType::Float;
    return still;
}

std::unique_ptr<FrameSink> MakeSink(const RenderOptions& options, const OutputPlan& output, const InputPlan& input,
                                    PixelFormatKind kind, const HostTime& time,
                                    std::shared_ptr<const FrameTiming> timing, const FrameRange& range,
                                    std::optional<std::int64_t> frameCount) {
    switch (output.kind) {
        case OutputKind::Raw: return std::make_unique<RawFrameSink>(options.output);
        case OutputKind::Still:
            // Refuses a clip early when its length is known. If it is not, StillSink raises the
            // error on the second frame.
            if (frameCount && *frameCount > 1) {
                throw UsageError("'" + options.output + "' is a still image, but the input has " +
                                 std::to_string(*frameCount) +
                                 " frames; write a video or an image sequence (frame_%04d.png), or use --frames 1");
            }
            return std::make_unique<StillSink>(options.output, StillOptionsFor(input));
        case OutputKind::Sequence:
            // Files are numbered like the input's frames: with --start 100 and a range from place
            // 10, the first file is number 110.
            return std::make_unique<SequenceSink>(*output.sequence, FirstNumber(options) + range.first, frameCount,
                                                  options.overwrite, StillOptionsFor(input));
        case OutputKind::Video: break;
    }
    VideoEncodeOptions encode;
    encode.target = options.output;
    // The arguments match those in RenderMemory, so the encoder counted there is the one used
    // here.
    encode.encoder.codec = ChooseCodec(output.container, options.codec, input.hasAlpha);
    encode.encoder.quality = {options.crf, options.bitrate};
    CheckQuality(encode.encoder.codec, encode.encoder.quality);
    encode.encoder.deep = kind != PixelFormatKind::ARGB8 && kind != PixelFormatKind::BGRA8;
    const bool yuvInput = input.kind == InputKind::Video && input.video.yuv;
    if (yuvInput) encode.encoder.tags = input.video.colour;
    encode.encoder.tagsFromRgb = !yuvInput;
    RequirePositiveFrameLength(time);
    encode.rate = RateOf(time);
    encode.firstFrame = range.first;
    if (input.kind == InputKind::Video && input.video.hasAudio) {
        encode.audioFrom = *options.input;
        encode.audioCodec = input.video.audioCodec;
        // The sound starts at the time of the range's first frame, taken from the timing and not
        // from the rate, so it also fits clips with uneven frames.
        encode.audioStartSeconds = timing->SecondsOf(range.first);
        if (range.count) {
            const std::int64_t last = range.first + *range.count - 1;
            // The last frame is shown for one step, which the difference of two start times leaves
            // out. At 24 frames a second, 24 frames span 23/24 + 1/24 = 1 second. Without a count,
            // the length stays unset.
            encode.audioSeconds = timing->SecondsOf(last) - timing->SecondsOf(range.first) +
                                  static_cast<double>(time.step) / time.scale;
        }
    }
    // Moved last, after the uses above. This is the function's own shared pointer, so the caller's
    // timing stays alive for the scheduler.
    if (!timing->FollowsRate()) encode.ownTimes = std::move(timing);
    return std::make_unique<VideoSink>(encode, kind, input.size.width, input.size.height);
}

}  // namespace

void RunRender(const RenderOptions& options) {
    // Parameters and presets are checked against the parameter table.
    EffectSettings settings;
    if (options.preset) settings.preset = ResolvePreset(*options.preset);
    for (const auto& assignment : options.settings) settings.sliders.push_back(ResolveSetting(assignment));

    const OutputPlan output = PlanOutput(options);
    // Both refusals come before a sink exists, so an input is not replaced by its own result. The
    // second covers a sequence, whose pattern differs from the names of its files.
    if (options.input) RefuseOutputOverInput(options.output, *options.input);
    if (options.input && IsSequencePattern(*options.input) && NamesAFrameOf(options.output, *options.input)) {
        throw UsageError("the output '" + options.output + "' is a frame of the input sequence '" + *options.input +
                         "'; write the result elsewhere");
    }
    const InputPlan input = PlanInput(options);
    // A format given by the user wins over the one chosen from the input's samples.
    settings.kind = options.format.value_or(input.defaultFormat);
    const HostTime time = PlanTime(options, input);

    const std::string frames = std::to_string(input.size.width) + "x" + std::to_string(input.size.height) + " " +
                               std::string(FormatName(settings.kind)) + " frames";
    // The result may differ from the number asked for, so it is this value, not options.jobs, that
    // goes into the schedule.
    const int jobs = JobsWithinMemory(options.jobs, RenderMemory(options, output, input, settings.kind), AvailableMemory(),
                                      "rendering " + (options.input ? "'" + *options.input + "' as " : std::string()) +
                                          frames);

    const auto timing = PlanTiming(options, input, FramesNeeded(options));
    const FrameRange range = PlanRange(options, time, *timing);
    // A gap stops the render just when the range reaches past the frames counted. With 50 frames
    // counted, a range ending at 50 goes ahead; one ending at 51, or one without a count, throws
    // the gap's message.
    if (input.kind == InputKind::Video && !input.video.gap.empty() &&
        (!range.count || range.first + *range.count > input.video.frameCount.value_or(0))) {
        throw ToolError(input.video.gap);
    }
    auto source = MakeSource(options, input, settings.kind, range);
    std::optional<std::int64_t> count = source->FrameCount();
    // Takes the smaller of the two counts, or the range's when the source does not know its own.
    // It may still be unset, and then the sink and the progress display work without a total.
    if (range.count && (!count || *range.count < *count)) count = range.count;
    auto sink = MakeSink(options, output, input, settings.kind, time, timing, range, count);

    ScheduleOptions schedule;
    schedule.jobs = jobs;
    // A plain pointer: `timing` is held by this function until the render is over.
    schedule.timing = timing.get();
    schedule.maxFrames = range.count;
    schedule.firstFrame = range.first;
    // An unknown length is treated as a clip, so progress is shown unless --quiet is set.
    const bool clip = !count || *count > 1;
    const ProgressStyle style = !clip || options.quiet ? ProgressStyle::Off
                                : StderrIsTerminal()      ? ProgressStyle::Redrawn
                                                          : ProgressStyle::Lines;
    std::string summary;
    {
        Progress progress(style, count);
        RenderFrames(*source, *sink, settings, schedule, progress);
        // The source is finished first: if it reports a failure at its end, the exception passes
        // over the sink's Finish, where a still is committed to its final name.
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
