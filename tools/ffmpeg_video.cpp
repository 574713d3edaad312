#include "tools/ffmpeg_video.h"

#include "tools/fd_io.h"
#include "tools/pixel_conversion.h"
#include "tools/sequence_output.h"
#include "tools/tool_error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Extension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(path.substr(dot + 1));
}

// A file name as the ffmpeg programs take it literally: not a protocol
// ("clip:1.mp4"), not an option ("-x.mp4"), not standard input ("-").
std::string FileUrl(const std::string& path) { return "file:" + path; }

// A program's message with the files it names spelled as the user knows
// them: each of `names` (a URL or a temporary file) becomes `shown`.
std::string Respell(std::string why, const std::vector<std::string>& names, const std::string& shown) {
    for (const std::string& name : names) {
        for (const std::string& spelling : {FileUrl(name), name}) {
            for (auto at = why.find(spelling); at != std::string::npos; at = why.find(spelling, at + shown.size())) {
                why.replace(at, spelling.size(), shown);
            }
        }
    }
    return why;
}

// Runs a program to its end and returns its standard output.
std::string RunForOutput(const std::vector<std::string>& argv, const std::string& failure, const std::string& path) {
    Subprocess process(argv, false, true);
    std::string output;
    char chunk[4096];
    while (true) {
        const std::size_t n = ReadUpTo(process.stdoutFd(), chunk, sizeof chunk, "the output of " + argv[0]);
        output.append(chunk, n);
        if (n < sizeof chunk) break;
    }
    if (process.Wait() != 0) throw ToolError(failure + ": " + Respell(process.FailureReason(), {path}, path));
    return output;
}

// ffprobe's default writer: [STREAM] blocks of key=value lines.
std::vector<std::map<std::string, std::string>> ParseSections(const std::string& text) {
    std::vector<std::map<std::string, std::string>> sections;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line[1] != '/') {
            sections.emplace_back();
            sections.back()["[section]"] = line;
        } else if (const auto eq = line.find('='); eq != std::string::npos && !sections.empty()) {
            sections.back()[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return sections;
}

std::optional<FrameRate> RateFrom(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    try {
        const auto rate = ParseFrameRate(text, "rate");
        return rate;
    } catch (const ToolError&) {
        return std::nullopt;  // "0/0" and friends: no rate
    }
}

std::optional<std::int64_t> CountFrom(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    try {
        const auto count = std::stoll(text);
        return count > 0 ? std::optional<std::int64_t>(count) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ffmpeg names formats of more than 8 bits per component with their byte
// order (yuv420p10le, rgba64le, gray16be); the packed 4- and 5-bit RGB
// formats are the exception.
bool IsDeepPixelFormat(const std::string& name) {
    const bool endian = name.size() > 2 && (name.ends_with("le") || name.ends_with("be"));
    if (!endian) return false;
    const std::string body = name.substr(0, name.size() - 2);
    for (const char* packed : {"rgb444", "rgb555", "rgb565", "bgr444", "bgr555", "bgr565"}) {
        if (body == packed) return false;
    }
    return true;
}

bool HasAlpha(const std::string& name) {
    for (const char* mark : {"yuva", "rgba", "bgra", "argb", "abgr", "gbrap", "ya8", "ya16"}) {
        if (name.find(mark) != std::string::npos) return true;
    }
    return false;
}

bool IsYuvPixelFormat(const std::string& name) {
    for (const char* start : {"yuv", "nv", "p01", "p21", "uyv", "yuy", "yvy", "ayuv", "vuy", "y21", "xv"}) {
        if (name.starts_with(start)) return true;
    }
    return false;
}

// Whether the video stream is shown a quarter turn from how it is stored:
// ffprobe prints its display matrix's rotation in a side data section after
// the stream's, or the older "rotate" tag (TAG:rotate) among its fields.
bool QuarterTurned(const std::vector<std::map<std::string, std::string>>& sections,
                   const std::map<std::string, std::string>& video) {
    std::string rotation;
    if (const auto tag = video.find("TAG:rotate"); tag != video.end()) rotation = tag->second;
    bool after = false;
    for (const auto& section : sections) {
        if (&section == &video) {
            after = true;
            continue;
        }
        if (!after) continue;
        if (section.count("codec_type")) break;  // the next stream
        if (const auto r = section.find("rotation"); r != section.end()) rotation = r->second;
    }
    if (rotation.empty()) return false;
    try {
        const long degrees = std::lround(std::stod(rotation));
        return ((degrees % 180) + 180) % 180 == 90;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::string> CommonArguments() { return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin"}; }


}  // namespace

bool IsSequencePattern(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return false;
    // %d, %4d, %04d ...
    for (auto at = path.find('%'); at != std::string::npos; at = path.find('%', at + 1)) {
        auto end = at + 1;
        while (end < path.size() && std::isdigit(static_cast<unsigned char>(path[end]))) ++end;
        if (end < path.size() && path[end] == 'd') return true;
    }
    return false;
}

namespace {

bool SameFile(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::string FolderOrHere(const std::string& folder) { return folder.empty() ? "." : folder; }

// The numbers of the sequence's files from `startNumber` on, in order.
std::vector<std::int64_t> SequenceNumbers(const SequencePattern& name, std::int64_t startNumber) {
    std::vector<std::int64_t> numbers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FolderOrHere(name.Folder()), error)) {
        const auto number = name.NumberOf(entry.path().filename().string());
        if (number && *number >= startNumber) numbers.push_back(*number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The count of the sequence's frames from `startNumber`: a run without a
// gap. A gap with frames after it would end the reading there without a
// word: `gap` then says so, for a render that reaches it.
std::int64_t CountSequenceFrames(const std::string& pattern, std::int64_t startNumber, std::string& gap) {
    const auto name = SequencePattern::Parse(pattern);
    if (!name) return 0;
    const std::vector<std::int64_t> numbers = SequenceNumbers(*name, startNumber);
    if (numbers.empty()) return 0;
    // ffmpeg starts at the first file among the first five numbers.
    std::int64_t expected = numbers.front() < startNumber + 5 ? numbers.front() : startNumber;
    for (std::size_t i = 0; i < numbers.size(); ++i, ++expected) {
        if (numbers[i] == expected) continue;
        const std::int64_t later = static_cast<std::int64_t>(numbers.size() - i);
        gap = "the image sequence '" + pattern + "' has no frame " + std::to_string(expected) + " ('" +
              name->NameOf(expected) + "'), but " + std::to_string(later) +
              (later == 1 ? " frame follows" : " frames follow") +
              "; fill the gap, or render the frames before it (--frames) or after it (--start)";
        return static_cast<std::int64_t>(i);
    }
    return static_cast<std::int64_t>(numbers.size());
}

}  // namespace

bool IsAnimatedPng(const std::string& path) {
    try {
        const auto sections = ParseSections(RunForOutput(
            {"ffprobe", "-v", "error", "-show_entries", "format=format_name", "-of", "default", FileUrl(path)},
            "cannot read '" + path + "'", path));
        for (const auto& section : sections) {
            if (const auto format = section.find("format_name"); format != section.end()) return format->second == "apng";
        }
    } catch (const ToolError&) {
        // Without ffprobe, or when it cannot read the file: a still, as OpenImageIO reads it.
    }
    return false;
}

bool NamesAFrameOf(const std::string& output, const std::string& pattern) {
    const auto name = SequencePattern::Parse(pattern);
    if (!name) return false;
    const auto slash = output.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : output.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? output : output.substr(slash + 1);
    // An output sequence of the same names writes over the input's frames too.
    const auto outputName = SequencePattern::Parse(file);
    const bool samePattern = outputName && name->NumberOf(outputName->NameOf(0));
    return (samePattern || name->NumberOf(file)) && SameFile(folder, FolderOrHere(name->Folder()));
}

VideoInfo ProbeVideo(const std::string& path, bool sequence, std::int64_t startNumber) {
    std::vector<std::string> argv{"ffprobe", "-v", "error"};
    if (sequence) {
        argv.insert(argv.end(), {"-f", "image2", "-start_number", std::to_string(startNumber)});
    }
    argv.insert(argv.end(), {"-show_entries",
                             "stream=codec_type,codec_name,width,height,pix_fmt,r_frame_rate,avg_frame_rate,nb_frames,"
                             "time_base,color_range,color_space,color_transfer,color_primaries:"
                             "stream_side_data=rotation:stream_tags=rotate:stream_disposition=attached_pic:"
                             "format=duration",
                             "-of", "default", FileUrl(path)});
    // A pattern that matches no file is most likely a file that is not there.
    const std::string failure = sequence ? "cannot read '" + path + "': no such file, nor an image sequence of that pattern from number " +
                                               std::to_string(startNumber)
                                         : "cannot read '" + path + "' as video";
    const auto sections = ParseSections(RunForOutput(argv, failure, path));

    VideoInfo info;
    const std::map<std::string, std::string>* video = nullptr;
    bool coverOnly = false;  // the video stream is a picture attached to audio
    double duration = 0;
    for (const auto& section : sections) {
        const auto type = section.find("codec_type");
        // A song's cover art is a video stream too: a clip's own video comes first.
        const auto cover = section.find("DISPOSITION:attached_pic");
        const bool isCover = cover != section.end() && cover->second == "1";
        if (type != section.end() && type->second == "video" && (!video || (coverOnly && !isCover))) {
            video = &section;
            coverOnly = isCover;
        }
        if (type != section.end() && type->second == "audio" && !info.hasAudio) {
            info.hasAudio = true;
            info.audioCodec = section.count("codec_name") ? section.at("codec_name") : "";
        }
        if (const auto d = section.find("duration"); d != section.end() && type == section.end()) {
            try {
                duration = std::stod(d->second);
            } catch (const std::exception&) {
                duration = 0;
            }
        }
    }
    if (!video) throw ToolError("'" + path + "' holds no video stream");
    const auto field = [&](const char* key) {
        const auto it = video->find(key);
        return it == video->end() ? std::string() : it->second;
    };
    const auto width = CountFrom(field("width"));
    const auto height = CountFrom(field("height"));
    if (!width || !height || *width > kMaxFrameSide || *height > kMaxFrameSide) {
        throw ToolError("'" + path + "' has a video size that cannot be rendered");
    }
    info.width = static_cast<std::int32_t>(*width);
    info.height = static_cast<std::int32_t>(*height);
    // ffmpeg turns a clip upright as it decodes it (its display matrix, or
    // an old "rotate" tag): a quarter turn swaps the sides of the frames.
    if (QuarterTurned(sections, *video)) std::swap(info.width, info.height);
    const auto average = RateFrom(field("avg_frame_rate"));
    const auto base = RateFrom(field("r_frame_rate"));
    info.hasOwnRate = !sequence && (average || base);
    if (info.hasOwnRate) info.rate = average ? *average : *base;
    if (const auto tick = RateFrom(field("time_base"))) {
        info.timeBase = {tick->numerator, tick->denominator};
    } else {
        info.timeBase = {info.rate.denominator, info.rate.numerator};
    }
    const std::string pixelFormat = field("pix_fmt");
    info.floating = pixelFormat.find("f32") != std::string::npos || pixelFormat.find("f16") != std::string::npos;
    info.deep = info.floating || IsDeepPixelFormat(pixelFormat);
    info.hasAlpha = HasAlpha(pixelFormat);
    info.colour = {field("color_primaries"), field("color_transfer"), field("color_space"), field("color_range")};
    info.yuv = IsYuvPixelFormat(pixelFormat);
    info.frameCount = CountFrom(field("nb_frames"));
    info.frameCountExact = info.frameCount.has_value();
    if (sequence) {
        info.frameCount = CountSequenceFrames(path, startNumber, info.gap);
        info.frameCountExact = *info.frameCount > 0;
        if (!info.frameCountExact) info.frameCount.reset();
    }
    if (coverOnly) {
        // One picture, shown for the whole song: one frame, without a rate.
        info.frameCount = 1;
        info.frameCountExact = true;
        info.hasOwnRate = false;
    }
    if (!info.frameCount && info.hasOwnRate && duration > 0) {
        // Estimated from the duration; only used for progress.
        const double frames = duration * info.rate.numerator / info.rate.denominator;
        info.frameCount = static_cast<std::int64_t>(frames + 0.5);
    }
    return info;
}

std::vector<std::int64_t> ProbeFrameTimestamps(const std::string& path, std::optional<std::int64_t> maxFrames) {
    // Decodes as the reading ffmpeg does and lists the timestamp each frame
    // comes out with, one per line; the reading stops once enough are known.
    Subprocess probe({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                      "frame=best_effort_timestamp", "-of", "csv=p=0", FileUrl(path)},
                     false, true);
    std::vector<std::int64_t> timestamps;
    std::string pending;
    char chunk[4096];
    bool usable = true;
    while (usable && !(maxFrames && static_cast<std::int64_t>(timestamps.size()) >= *maxFrames)) {
        const std::size_t n = ReadUpTo(probe.stdoutFd(), chunk, sizeof chunk, "the output of ffprobe");
        pending.append(chunk, n);
        std::size_t start = 0;
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n', start)) {
            std::string line = pending.substr(start, end - start);
            start = end + 1;
            line = line.substr(0, line.find_first_of(",\r"));
            if (line.empty()) continue;
            std::int64_t value = 0;
            try {
                std::size_t used = 0;
                value = std::stoll(line, &used);
                if (used != line.size()) usable = false;
            } catch (const std::exception&) {
                usable = false;  // N/A
            }
            if (!usable) break;
            if (!timestamps.empty() && value <= timestamps.back()) usable = false;
            timestamps.push_back(value);
        }
        pending.erase(0, start);
        if (n < sizeof chunk) break;  // the end of the list
    }
    const bool stoppedEarly = maxFrames && static_cast<std::int64_t>(timestamps.size()) >= *maxFrames;
    if (stoppedEarly || !usable) {
        probe.CloseStdout();
        probe.Terminate();
    }
    const int status = probe.Wait();
    if (!usable || (!stoppedEarly && status != 0)) return {};
    if (maxFrames && static_cast<std::int64_t>(timestamps.size()) > *maxFrames) {
        timestamps.resize(static_cast<std::size_t>(*maxFrames));
    }
    return timestamps;
}

namespace {

bool DeepStream(PixelFormatKind kind) { return kind != PixelFormatKind::ARGB8 && kind != PixelFormatKind::BGRA8; }

}  // namespace

VideoSource::VideoSource(const VideoDecodeOptions& options) : options_(options) {
    std::vector<std::string> argv = CommonArguments();
    if (options.sequence) {
        argv.insert(argv.end(), {"-f", "image2", "-start_number", std::to_string(options.startNumber)});
    }
    argv.insert(argv.end(), {"-i", FileUrl(options.path), "-map", "0:v:0", "-fps_mode", "passthrough"});
    // One chain of filters: a second -vf would replace the first.
    std::vector<std::string> filters;
    // Counted in frames as decoded, so frame n is the one a whole render
    // calls n, whatever the clip's timestamps.
    if (options.skipFrames > 0) filters.push_back("trim=start_frame=" + std::to_string(options.skipFrames));
    if (!filters.empty()) {
        std::string chain;
        for (const std::string& filter : filters) chain += (chain.empty() ? "" : ",") + filter;
        argv.insert(argv.end(), {"-vf", chain});
    }
    if (options.maxFrames) argv.insert(argv.end(), {"-frames:v", std::to_string(*options.maxFrames)});
    // ffmpeg's RGBA is straight: colour not multiplied by alpha.
    argv.insert(argv.end(), {"-f", "rawvideo", "-pix_fmt", DeepStream(options.kind) ? "rgba64le" : "rgba", "pipe:1"});
    ffmpeg_ = std::make_unique<Subprocess>(argv, false, true);
    const std::size_t samples = static_cast<std::size_t>(options.width) * static_cast<std::size_t>(options.height) * 4;
    if (DeepStream(options.kind)) samples16_.resize(samples);
    else samples8_.resize(samples);
}

bool VideoSource::Next(Frame& frame) {
    const bool deep = DeepStream(options_.kind);
    void* data = deep ? static_cast<void*>(samples16_.data()) : static_cast<void*>(samples8_.data());
    const std::size_t size = deep ? samples16_.size() * 2 : samples8_.size();
    const std::size_t got = ReadUpTo(ffmpeg_->stdoutFd(), data, size, "the decoded video");
    if (got == 0) return false;
    if (got != size) {
        Finish();
        throw ToolError("ffmpeg stopped in the middle of frame " + std::to_string(framesRead_) + " of '" +
                        options_.path + "'");
    }
    frame.Reshape(options_.kind, options_.width, options_.height);
    if (deep) {
        StoreSamples(samples16_.data(), AlphaMode::Straight, frame);
    } else {
        StoreSamples(samples8_.data(), AlphaMode::Straight, frame);
    }
    ++framesRead_;
    return true;
}

void VideoSource::Finish() {
    ffmpeg_->CloseStdout();
    if (ffmpeg_->Wait() != 0) {
        throw ToolError("ffmpeg could not decode '" + options_.path + "': " +
                        Respell(ffmpeg_->FailureReason(), {options_.path}, options_.path));
    }
    if (framesRead_ == 0 && options_.skipFrames > 0) {
        throw ToolError("'" + options_.path + "' ends before " + options_.firstFrameName);
    }
    if (framesRead_ == 0) throw ToolError("'" + options_.path + "' holds no video frames");
    // A damaged or cut clip or sequence decodes short without failing. A
    // count estimated from the duration (which frames off one rate miss) is
    // held to only where ffmpeg also said the file is cut or damaged.
    if (options_.frameCount) {
        std::int64_t expected = *options_.frameCount;
        if (options_.maxFrames) expected = std::min(expected, *options_.maxFrames);
        const std::string why = ffmpeg_->LastErrorLine();
        const bool damaged = why.find("ended prematurely") != std::string::npos ||
                             why.find("partial file") != std::string::npos ||
                             why.find("Invalid data found") != std::string::npos;
        if (framesRead_ < expected && (options_.frameCountExact || damaged)) {
            throw ToolError("cannot read all of '" + options_.path + "': ffmpeg decoded " +
                            std::to_string(framesRead_) + " of its " + (options_.frameCountExact ? "" : "about ") +
                            std::to_string(expected) + " frames" +
                            (why.empty() ? std::string() : " (" + Respell(why, {options_.path}, options_.path) + ")"));
        }
    }
}

namespace {

bool Mp4Family(const std::string& extension) {
    return extension == "mp4" || extension == "m4v" || extension == "mov";
}

bool AudioFitsMp4(const std::string& codec, const std::string& extension) {
    static const char* kCodecs[] = {"aac", "mp3", "ac3", "eac3", "alac", "opus", "flac"};
    for (const char* known : kCodecs) {
        if (codec == known) return true;
    }
    return extension == "mov" && codec.starts_with("pcm_");
}

// The input whose audio is kept, as the second input of an ffmpeg command,
// from the range's start.
void AddAudioInput(std::vector<std::string>& argv, const VideoEncodeOptions& options) {
    if (options.audioFrom.empty()) return;
    if (options.audioStartSeconds > 0) {
        char start[32];
        std::snprintf(start, sizeof start, "%.6f", options.audioStartSeconds);
        argv.insert(argv.end(), {"-ss", start});
    }
    argv.insert(argv.end(), {"-i", FileUrl(options.audioFrom)});
}

// The kept audio: copied where the container takes it, else AAC for the MP4
// family; cut to the video.
void AddAudio(std::vector<std::string>& argv, const VideoEncodeOptions& options, const std::string& extension) {
    if (options.audioFrom.empty()) return;
    argv.insert(argv.end(), {"-map", "1:a?"});
    // A copied stream can only start and end at one of its packets; audio
    // cut to a range is decoded from the range's first frame and encoded again.
    const bool cut = options.audioStartSeconds > 0 || options.audioSeconds;
    if (extension == "mxf") {
        // MXF holds PCM at 48 kHz.
        argv.insert(argv.end(), {"-c:a", "pcm_s24le", "-ar", "48000"});
    } else if (cut && extension == "mkv") {
        argv.insert(argv.end(), {"-c:a", "flac"});
    } else if (!cut && (extension == "mkv" || (Mp4Family(extension) && AudioFitsMp4(options.audioCodec, extension)))) {
        argv.insert(argv.end(), {"-c:a", "copy"});
    } else if (Mp4Family(extension)) {
        argv.insert(argv.end(), {"-c:a", "aac", "-b:a", "192k"});
    }
    argv.emplace_back("-shortest");
    // -shortest ends the audio only at one of its packets after the picture.
    if (options.audioSeconds) {
        char length[32];
        std::snprintf(length, sizeof length, "%.6f", *options.audioSeconds);
        argv.insert(argv.end(), {"-t", length});
    }
}

// "# timestamp format v2" of mkvmerge: milliseconds, one line per frame.
std::string TimestampList(const FrameTiming& timing, std::int64_t first, std::int64_t frames) {
    std::string list = "# timestamp format v2\n";
    const std::int64_t start = timing.NanosecondsOf(first);
    for (std::int64_t n = 0; n < frames; ++n) {
        const std::int64_t nanoseconds = timing.NanosecondsOf(first + n) - start;
        char line[48];
        std::snprintf(line, sizeof line, "%lld.%06lld\n", static_cast<long long>(nanoseconds / 1'000'000),
                      static_cast<long long>(nanoseconds % 1'000'000));
        list += line;
    }
    return list;
}

}  // namespace

bool KeepsFrameTimes(const std::string& target) {
    const std::string extension = Extension(target);
    return Mp4Family(extension) || extension == "mkv";
}

VideoSink::VideoSink(const VideoEncodeOptions& options, PixelFormatKind kind, std::int32_t width, std::int32_t height)
    : options_(options), extension_(Extension(options.target)), file_(options.target) {
    if (extension_.empty()) {
        throw ToolError("cannot tell the video format of '" + options.target + "' without an extension");
    }
    if (options.ownTimes && !KeepsFrameTimes(options.target)) {
        throw ToolError("the frames of the input do not follow one rate, and '." + extension_ +
                        "' cannot keep their times: write .mp4, .mov or .mkv, or give --fps to play them at one rate");
    }
    deep_ = DeepStream(kind);
    CheckFrameSize(options.encoder.codec, width, height, options.target);
    overBlack_ = !KeepsAlpha(options.encoder.codec);
    // Frames with their own times are encoded first at one rate into a work
    // file of the same format; they get their times in Finish.
    if (options.ownTimes) frames_ = file_.MakeWorkFile("frames", "." + extension_);
    const bool direct = !frames_;

    std::vector<std::string> argv = CommonArguments();
    argv.insert(argv.end(), {"-y", "-f", "rawvideo", "-pix_fmt", deep_ ? "rgba64le" : "rgba", "-video_size",
                             std::to_string(width) + "x" + std::to_string(height), "-framerate",
                             std::to_string(options.rate.numerator) + "/" + std::to_string(options.rate.denominator),
                             "-i", "pipe:0"});
    if (direct) AddAudioInput(argv, options);
    argv.insert(argv.end(), {"-map", "0:v:0"});
    const std::vector<std::string> encoder = EncoderArguments(options.encoder, width, height);
    argv.insert(argv.end(), encoder.begin(), encoder.end());
    if (direct) {
        AddAudio(argv, options, extension_);
        if (Mp4Family(extension_)) argv.insert(argv.end(), {"-movflags", "+faststart"});
    }
    argv.push_back(FileUrl(direct ? file_.temporaryPath() : frames_->path()));
    ffmpeg_ = std::make_unique<Subprocess>(argv, true, false);
    const std::size_t samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (deep_) samples16_.resize(samples);
    else samples8_.resize(samples);
}

VideoSink::~VideoSink() = default;

namespace {

// Runs a program to its end; throws ToolError "<failure>: <its last words>" unless it succeeds.
void RunToEnd(const std::vector<std::string>& argv, const std::string& failure,
              const std::vector<std::string>& temporaries, const std::string& target) {
    Subprocess process(argv, false, false);
    if (process.Wait() != 0) throw ToolError(failure + ": " + Respell(process.FailureReason(), temporaries, target));
}

}  // namespace

void VideoSink::EncoderFailed() {
    ffmpeg_->CloseStdin();
    ffmpeg_->Wait();
    std::vector<std::string> temporaries{file_.temporaryPath()};
    if (frames_) temporaries.push_back(frames_->path());
    throw ToolError("ffmpeg could not encode '" + options_.target + "': " +
                    Respell(ffmpeg_->FailureReason(), temporaries, options_.target));
}

void VideoSink::Write(const Frame& frame) {
    const AlphaMode mode = overBlack_ ? AlphaMode::Associated : AlphaMode::Straight;
    if (deep_) LoadSamples(frame, mode, samples16_.data());
    else LoadSamples(frame, mode, samples8_.data());
    const void* data = deep_ ? static_cast<const void*>(samples16_.data()) : static_cast<const void*>(samples8_.data());
    const std::size_t size = deep_ ? samples16_.size() * 2 : samples8_.size();
    try {
        WriteAll(ffmpeg_->stdinFd(), data, size, "to ffmpeg");
    } catch (const ToolError&) {
        EncoderFailed();
    }
    ++written_;
}

void VideoSink::ApplyFrameTimes() {
    const std::string& target = options_.target;
    // The times of the frames written, as mkvmerge reads them.
    const auto list = file_.MakeWorkFile("times", ".txt");
    const std::string text = TimestampList(*options_.ownTimes, options_.firstFrame, written_);
    const int fd = ::open(list->path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw ToolError("cannot write the frame times of '" + target + "': " + std::strerror(errno));
    try {
        WriteAll(fd, text.data(), text.size(), "the frame times of '" + target + "'");
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw ToolError("cannot write the frame times of '" + target + "': " + std::strerror(errno));

    // Microsecond timestamps: finer than any frame length, and exact
    // enough for the clip's own ticks to come back from them.
    const auto timed = file_.MakeWorkFile("timed", ".mkv");
    const std::vector<std::string> temporaries{frames_->path(), timed->path(), list->path(), file_.temporaryPath()};
    RunToEnd({"mkvmerge", "--quiet", "--timestamp-scale", "1000", "-o", timed->path(), "--timestamps",
              "0:" + list->path(), frames_->path()},
             "mkvmerge could not give the frames of '" + target + "' their times", temporaries, target);

    // Copied, not encoded again, into the container asked for, with the audio.
    std::vector<std::string> argv = CommonArguments();
    argv.insert(argv.end(), {"-y", "-i", FileUrl(timed->path())});
    AddAudioInput(argv, options_);
    argv.insert(argv.end(), {"-map", "0:v:0", "-c:v", "copy"});
    AddAudio(argv, options_, extension_);
    if (Mp4Family(extension_)) {
        // Counted in the clip's own ticks, so its timestamps come back as they were.
        const std::int64_t ticks = options_.ownTimes->TicksPerSecond();
        if (ticks > 0 && ticks <= INT32_MAX) argv.insert(argv.end(), {"-video_track_timescale", std::to_string(ticks)});
        argv.insert(argv.end(), {"-movflags", "+faststart"});
    }
    argv.push_back(FileUrl(file_.temporaryPath()));
    RunToEnd(argv, "ffmpeg could not write '" + target + "'", temporaries, target);
}

void VideoSink::Finish() {
    ffmpeg_->CloseStdin();
    if (ffmpeg_->Wait() != 0) EncoderFailed();
    if (frames_) ApplyFrameTimes();
    file_.Commit();
}

}  // namespace vornel
