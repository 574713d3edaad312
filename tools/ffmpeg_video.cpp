#include "tools/ffmpeg_video.h"

#include "tools/fd_io.h"
#include "tools/pixel_conversion.h"
#include "tools/tool_error.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sys/stat.h>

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

// Runs a program to its end and returns its standard output.
std::string RunForOutput(const std::vector<std::string>& argv, const std::string& failure) {
    Subprocess process(argv, false, true);
    std::string output;
    char chunk[4096];
    while (true) {
        const std::size_t n = ReadUpTo(process.stdoutFd(), chunk, sizeof chunk, "the output of " + argv[0]);
        output.append(chunk, n);
        if (n < sizeof chunk) break;
    }
    if (process.Wait() != 0) {
        const std::string why = process.LastErrorLine();
        throw ToolError(failure + (why.empty() ? "" : ": " + why));
    }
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

VideoInfo ProbeVideo(const std::string& path, bool sequence, std::int64_t startNumber) {
    std::vector<std::string> argv{"ffprobe", "-v", "error"};
    if (sequence) {
        argv.insert(argv.end(), {"-f", "image2", "-start_number", std::to_string(startNumber)});
    }
    argv.insert(argv.end(), {"-show_entries",
                             "stream=codec_type,codec_name,width,height,pix_fmt,r_frame_rate,avg_frame_rate,nb_frames,"
                             "time_base:format=duration,start_time",
                             "-of", "default", path});
    const auto sections = ParseSections(RunForOutput(argv, "cannot read '" + path + "' as video"));

    VideoInfo info;
    const std::map<std::string, std::string>* video = nullptr;
    double duration = 0;
    for (const auto& section : sections) {
        const auto type = section.find("codec_type");
        if (type != section.end() && type->second == "video" && !video) video = &section;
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
        if (const auto s = section.find("start_time"); s != section.end() && type == section.end()) {
            try {
                info.startTime = std::stod(s->second);
            } catch (const std::exception&) {
                info.startTime.reset();  // N/A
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
    info.frameCount = CountFrom(field("nb_frames"));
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
                      "frame=best_effort_timestamp", "-of", "csv=p=0", path},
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
    argv.insert(argv.end(), {"-i", options.path, "-map", "0:v:0", "-fps_mode", "passthrough"});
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
    frame = Frame(options_.kind, options_.width, options_.height);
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
        const std::string why = ffmpeg_->LastErrorLine();
        throw ToolError("ffmpeg could not decode '" + options_.path + "'" + (why.empty() ? "" : ": " + why));
    }
    if (framesRead_ == 0) throw ToolError("'" + options_.path + "' holds no video frames");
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

}  // namespace

VideoSink::VideoSink(const VideoEncodeOptions& options, PixelFormatKind kind, std::int32_t width, std::int32_t height)
    : options_(options), file_(options.target) {
    const std::string extension = Extension(options.target);
    if (extension.empty()) throw ToolError("cannot tell the video format of '" + options.target + "' without an extension");
    deep_ = DeepStream(kind);
    const bool h264 = Mp4Family(extension) || extension == "mkv";
    overBlack_ = h264;

    std::vector<std::string> argv = CommonArguments();
    // Frames come with their timestamps (see matroska_stream.h) and are
    // encoded with them, in the time base they were counted in.
    const TimeBase base = options.timing->timeBase();
    argv.insert(argv.end(), {"-y", "-f", "matroska", "-i", "pipe:0"});
    const bool audio = !options.audioFrom.empty();
    if (audio) argv.insert(argv.end(), {"-i", options.audioFrom});
    argv.insert(argv.end(), {"-map", "0:v:0", "-fps_mode", "passthrough", "-enc_time_base:v",
                             std::to_string(base.numerator) + "/" + std::to_string(base.denominator)});
    if (audio) argv.insert(argv.end(), {"-map", "1:a?"});
    if (h264) {
        // 4:2:0, which every player takes, needs even sides; a clip with an odd
        // side keeps its size in 4:4:4 (the High 4:4:4 profile) rather than
        // gaining a line.
        const bool odd = width % 2 != 0 || height % 2 != 0;
        argv.insert(argv.end(), {"-c:v", "libx264", "-pix_fmt", odd ? "yuv444p" : "yuv420p", "-crf", "18", "-preset",
                                 "medium"});
    }
    if (audio) {
        if (extension == "mkv" || (Mp4Family(extension) && AudioFitsMp4(options.audioCodec, extension))) {
            argv.insert(argv.end(), {"-c:a", "copy"});
        } else if (Mp4Family(extension)) {
            argv.insert(argv.end(), {"-c:a", "aac", "-b:a", "192k"});
        }
        argv.emplace_back("-shortest");
    }
    if (Mp4Family(extension)) argv.insert(argv.end(), {"-movflags", "+faststart"});
    argv.push_back(file_.temporaryPath());
    ffmpeg_ = std::make_unique<Subprocess>(argv, true, false);
    stream_ = std::make_unique<MatroskaFrameWriter>(ffmpeg_->stdinFd(), "to ffmpeg", width, height, deep_);
    const std::size_t samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (deep_) samples16_.resize(samples);
    else samples8_.resize(samples);
}

VideoSink::~VideoSink() = default;

void VideoSink::EncoderFailed() {
    ffmpeg_->CloseStdin();
    ffmpeg_->Wait();
    std::string why = ffmpeg_->LastErrorLine();
    // ffmpeg names the file it was writing: the temporary one, which is about to go.
    for (auto at = why.find(file_.temporaryPath()); at != std::string::npos; at = why.find(file_.temporaryPath())) {
        why.replace(at, file_.temporaryPath().size(), options_.target);
    }
    throw ToolError("ffmpeg could not encode '" + options_.target + "'" + (why.empty() ? "" : ": " + why));
}

void VideoSink::Write(const Frame& frame) {
    const AlphaMode mode = overBlack_ ? AlphaMode::Associated : AlphaMode::Straight;
    if (deep_) LoadSamples(frame, mode, samples16_.data());
    else LoadSamples(frame, mode, samples8_.data());
    const void* data = deep_ ? static_cast<const void*>(samples16_.data()) : static_cast<const void*>(samples8_.data());
    const std::size_t size = deep_ ? samples16_.size() * 2 : samples8_.size();
    try {
        stream_->WriteFrame(data, size, options_.timing->NanosecondsOf(written_));
    } catch (const ToolError&) {
        EncoderFailed();
    }
    ++written_;
}

void VideoSink::Finish() {
    ffmpeg_->CloseStdin();
    if (ffmpeg_->Wait() != 0) EncoderFailed();
    file_.Commit();
}

}  // namespace vornel
