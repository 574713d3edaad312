/*
 * Turns an output path, an optional codec name and quality options into ffmpeg's output arguments.
 * One constant table of containers drives the recognition of extensions, the choice and default of
 * the codec, and the lists in error messages. Control runs from VideoContainerOf to ChooseCodec,
 * then through CheckQuality and CheckFrameSize to EncoderArguments. EncoderArguments repeats none
 * of those checks, so they have to come first. Apart from the table, no state is shared.
 */
#include "tools/delivery.h"

#include "tools/tool_error.h"
#include "tools/value_parsing.h"

#include <algorithm>
#include <cctype>

namespace vornel {

namespace {

// One row per container. The first codec is what ChooseCodec returns when none is asked for, so
// reordering a row changes the default and an empty row would break front().
struct ContainerRow {
    const char* extension;
    std::vector<VideoCodec> codecs;  // the default first
};

// Built on the first call and kept until the program ends, so the row pointers FindContainer hands
// out stay valid.
const std::vector<ContainerRow>& Containers() {
    static const std::vector<ContainerRow> rows{
        {"mp4", {VideoCodec::H264, VideoCodec::H265}},
        {"m4v", {VideoCodec::H264}},  // ffmpeg's iPod muxer takes no HEVC
        {"mov", {VideoCodec::H264, VideoCodec::H265, VideoCodec::ProRes, VideoCodec::ProRes4444, VideoCodec::DNxHR}},
        {"mkv", {VideoCodec::H264, VideoCodec::H265, VideoCodec::FFV1}},
        {"mxf", {VideoCodec::DNxHR}},
    };
    return rows;
}

// The codecs ChooseCodec can match by name, in the order its error message lists them. A codec
// added to a container row but not here would be refused as unknown.
constexpr VideoCodec kAllCodecs[] = {VideoCodec::H264,       VideoCodec::H265,  VideoCodec::ProRes,
                                     VideoCodec::ProRes4444, VideoCodec::DNxHR, VideoCodec::FFV1};

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Compares exactly, so the extension has to be in lower case already, as VideoContainerOf returns
// it. Null means no such container.
const ContainerRow* FindContainer(const std::string& container) {
    for (const ContainerRow& row : Containers()) {
        if (container == row.extension) return &row;
    }
    return nullptr;
}

std::string CodecList(const std::vector<VideoCodec>& codecs) {
    std::string list;
    for (std::size_t i = 0; i < codecs.size(); ++i) list += (i == 0 ? "" : ", ") + std::string(CodecName(codecs[i]));
    return list;
}

// Has to agree with the cases of EncoderArguments that call its quality lambda; a quality accepted
// for any other codec would be dropped there.
bool HasQuality(VideoCodec codec) { return codec == VideoCodec::H264 || codec == VideoCodec::H265; }

// The colour matrix the scaler converts RGB with, by the tag's name.
std::string ScalerMatrix(const std::string& tag) {
    if (tag == "bt709") return "bt709";
    if (tag == "smpte170m" || tag == "bt470bg") return "bt601";
    if (tag == "fcc") return "fcc";
    if (tag == "smpte240m") return "smpte240m";
    if (tag == "bt2020nc" || tag == "bt2020c") return "bt2020";
    // With no scaler name for the tag, EncoderArguments leaves out both the conversion matrix and
    // -colorspace, so the file does not claim a matrix that the picture was not converted with.
    return {};
}

// An unset tag can arrive as a word as well as an empty string; passed on, that word would be
// written as if it were a value.
bool Tagged(const std::string& tag) { return !tag.empty() && tag != "unknown" && tag != "unspecified"; }

bool OneOf(const std::string& value, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (value == name) return true;
    }
    return false;
}

// ffmpeg 5.1's ProRes encoder leaves the tags given to it out of its frame
// headers; its ProRes metadata filter writes them, the values it knows.
std::string ProResTagFilter(const ColourTags& tags) {
    std::string fields;
    const auto add = [&](const char* field, const std::string& value, std::initializer_list<const char*> known) {
        // A value the filter does not know is skipped on its own; the other fields are still
        // written.
        if (value.empty() || !OneOf(value, known)) return;
        fields += (fields.empty() ? "" : ":") + std::string(field) + "=" + value;
    };
    add("color_primaries", tags.primaries, {"bt709", "bt470bg", "smpte170m", "bt2020", "smpte431", "smpte432"});
    // SMPTE 170M video has the BT.709 curve, the one SDR curve ProRes names.
    add("color_trc", tags.transfer == "smpte170m" ? std::string("bt709") : tags.transfer,
        {"bt709", "smpte2084", "arib-std-b67"});
    add("colorspace", tags.matrix, {"bt709", "smpte170m", "bt2020nc"});
    // Primaries bt709, transfer smpte170m and matrix bt709 give
    // "prores_metadata=color_primaries=bt709:color_trc=bt709:colorspace=bt709". With no known
    // value the result is empty and the caller adds no filter.
    return fields.empty() ? std::string() : "prores_metadata=" + fields;
}

}  // namespace

std::string VideoContainerOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "out.d/clip" has no extension, while
    // "out.d/clip.MOV" gives "mov".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    const std::string extension = Lower(path.substr(dot + 1));
    return FindContainer(extension) ? extension : std::string();
}

const char* CodecName(VideoCodec codec) {
    switch (codec) {
        case VideoCodec::H264: return "h264";
        case VideoCodec::H265: return "h265";
        case VideoCodec::ProRes: return "prores";
        case VideoCodec::ProRes4444: return "prores4444";
        case VideoCodec::DNxHR: return "dnxhr";
        case VideoCodec::FFV1: return "ffv1";
    }
    return "?";
}

// The container is checked before the codec, so a bad extension is reported first even when the
// codec name is wrong too. The input's alpha matters only when no codec was requested.
VideoCodec ChooseCodec(const std::string& container, const std::optional<std::string>& requested, bool inputHasAlpha) {
    const ContainerRow* row = FindContainer(container);
    if (!row) throw UsageError("cannot write video as '." + container + "': " + SupportedVideoText());
    if (!requested) {
        // Alpha in a QuickTime file is ProRes 4444's, as editors expect.
        if (container == "mov" && inputHasAlpha) return VideoCodec::ProRes4444;
        return row->codecs.front();
    }
    // Names match in any case, so "ProRes4444" finds prores4444.
    const std::string wanted = Lower(*requested);
    for (const VideoCodec codec : kAllCodecs) {
        if (wanted != CodecName(codec)) continue;
        // A known codec in the wrong container gets its own message listing what that container
        // takes; only a name matching no codec reaches the last throw.
        if (std::find(row->codecs.begin(), row->codecs.end(), codec) == row->codecs.end()) {
            throw UsageError("--codec " + wanted + " cannot go into '." + container + "', which takes " +
                             CodecList(row->codecs));
        }
        return codec;
    }
    throw UsageError("unknown codec '" + *requested + "'; the codecs are " +
                     CodecList({std::begin(kAllCodecs), std::end(kAllCodecs)}));
}

// The codec is tested before the clash of the two options, so ffv1 given both is told that it
// takes neither. With neither set, every codec passes.
void CheckQuality(VideoCodec codec, const VideoQuality& quality) {
    if ((quality.crf || quality.bitrate) && !HasQuality(codec)) {
        throw UsageError(std::string("--crf and --bitrate are for h264 and h265; ") + CodecName(codec) +
                         " has a quality of its own");
    }
    if (quality.crf && quality.bitrate) throw UsageError("--crf and --bitrate both set the quality: give one of them");
}

// VideoSink flattens the picture over black when this is false. A codec listed here therefore
// needs a pixel format with alpha in EncoderArguments, as yuva444p10le, gbrap16le and bgra are.
bool KeepsAlpha(VideoCodec codec) { return codec == VideoCodec::ProRes4444 || codec == VideoCodec::FFV1; }

void CheckFrameSize(VideoCodec codec, int width, int height, const std::string& target) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const bool evenOnly = codec == VideoCodec::ProRes || codec == VideoCodec::ProRes4444 || codec == VideoCodec::DNxHR;
    // ffmpeg's ProRes and DNxHR encoders would drop the odd line and column.
    if (evenOnly && (width % 2 != 0 || height % 2 != 0)) {
        throw ToolError(std::string("cannot write '") + target + "': " + CodecName(codec) +
                        " needs even sides, and the frames are " + size + "; h264, h265 and ffv1 take any size");
    }
    // Both sides have to reach the minimum: 256x120 passes, 256x118 does not. Odd sides were
    // already refused above.
    if (codec == VideoCodec::DNxHR && (width < 256 || height < 120)) {
        throw ToolError("cannot write '" + target + "': dnxhr needs frames of at least 256x120, and they are " + size);
    }
}

std::vector<std::string> EncoderArguments(const EncoderChoice& choice, int width, int height) {
    const bool odd = width % 2 != 0 || height % 2 != 0;
    std::vector<std::string> args;
    // A bitrate replaces the CRF altogether; the default CRF applies only when neither was given.
    const auto quality = [&](int defaultCrf) {
        if (choice.quality.bitrate) {
            args.insert(args.end(), {"-b:v", *choice.quality.bitrate});
        } else {
            args.insert(args.end(), {"-crf", std::to_string(choice.quality.crf.value_or(defaultCrf))});
        }
    };
    // Cleared for a codec that stores RGB, which needs no matrix or range conversion below.
    bool yuv = true;
    bool limitedRange = false;  // the codec stores video levels only
    switch (choice.codec) {
        case VideoCodec::H264:
            // 4:2:0, which every player takes, needs even sides; a clip with an
            // odd side keeps its size in 4:4:4 (the High 4:4:4 profile) rather
            // than gaining a line.
            args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", odd ? "yuv444p" : "yuv420p", "-preset", "medium"});
            quality(18);
            break;
        case VideoCodec::H265: {
            // An odd side selects 4:4:4 and deep input adds 10 bits, independently: 1921x1080 deep
            // gives yuv444p10le, 1920x1080 at 8 bits gives yuv420p.
            std::string format = odd ? "yuv444p" : "yuv420p";
            if (choice.deep) format += "10le";
            args.insert(args.end(), {"-c:v", "libx265", "-pix_fmt", format, "-preset", "medium", "-x265-params",
                                     "log-level=error", "-tag:v", "hvc1"});
            quality(20);
            break;
        }
        case VideoCodec::ProRes:
            args.insert(args.end(), {"-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le", "-vendor", "apl0"});
            limitedRange = true;
            break;
        case VideoCodec::ProRes4444:
            args.insert(args.end(), {"-c:v", "prores_ks", "-profile:v", "4", "-pix_fmt", "yuva444p10le", "-alpha_bits",
                                     "16", "-vendor", "apl0"});
            limitedRange = true;
            break;
        case VideoCodec::DNxHR:
            // Profile and pixel format switch together, since the HQ profile is 8-bit and HQX is
            // fed 10 bits here.
            args.insert(args.end(), {"-c:v", "dnxhd", "-profile:v", choice.deep ? "dnxhr_hqx" : "dnxhr_hq", "-pix_fmt",
                                     choice.deep ? "yuv422p10le" : "yuv422p"});
            limitedRange = true;
            break;
        case VideoCodec::FFV1:
            // Lossless RGB: the rendered frames come back to the bit.
            args.insert(args.end(), {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slicecrc", "1", "-pix_fmt",
                                     choice.deep ? "gbrap16le" : "bgra"});
            yuv = false;
            break;
    }

    ColourTags tags = choice.tags;
    // RGB input has no video tags worth keeping, so all four are replaced, including any the input
    // carried.
    if (choice.tagsFromRgb) tags = {"bt709", "bt709", "bt709", "tv"};
    if (!Tagged(tags.primaries)) tags.primaries.clear();
    if (!Tagged(tags.transfer)) tags.transfer.clear();
    if (!Tagged(tags.matrix)) tags.matrix.clear();
    if (!Tagged(tags.range)) tags.range.clear();
    // Set after the input's range is cleaned up, so that it wins over "pc" or no tag. Both the
    // scaler and the written tag use it, which keeps the levels and their label in step.
    if (limitedRange) tags.range = "tv";
    if (!tags.primaries.empty()) args.insert(args.end(), {"-color_primaries", tags.primaries});
    if (!tags.transfer.empty()) args.insert(args.end(), {"-color_trc", tags.transfer});
    if (yuv) {
        // The picture is converted with the matrix and range it is tagged
        // with; untagged, with ffmpeg's default, as the input was read.
        std::string scale;
        // Matrix smpte170m with range tv gives "scale=out_color_matrix=bt601:out_range=tv", along
        // with -colorspace smpte170m and -color_range tv.
        if (const std::string matrix = ScalerMatrix(tags.matrix); !matrix.empty()) {
            scale = "out_color_matrix=" + matrix;
            args.insert(args.end(), {"-colorspace", tags.matrix});
        }
        if (!tags.range.empty()) {
            scale += (scale.empty() ? "" : ":") + std::string("out_range=") + tags.range;
            args.insert(args.end(), {"-color_range", tags.range});
        }
        if (!scale.empty()) args.insert(args.end(), {"-vf", "scale=" + scale});
        const bool prores = choice.codec == VideoCodec::ProRes || choice.codec == VideoCodec::ProRes4444;
        if (const std::string filter = ProResTagFilter(tags); prores && !filter.empty()) {
            args.insert(args.end(), {"-bsf:v", filter});
        }
    } else {
        // Fixed whatever matrix and range the input had, because the stored samples are full-range
        // RGB. Primaries and transfer were still passed on above.
        args.insert(args.end(), {"-colorspace", "rgb", "-color_range", "pc"});
    }
    return args;
}

std::string SupportedVideoText() {
    std::string text = "the video containers are ";
    const auto& rows = Containers();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Joins with commas and a final "and": ".mp4 (h264, h265), .m4v (h264), ... and .mxf
        // (dnxhr)".
        text += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::string(".") + rows[i].extension + " (" +
                CodecList(rows[i].codecs) + ")";
    }
    return text;
}

std::uint64_t EncoderMemory(VideoCodec codec, int width, int height) {
    // Bytes per pixel of the frame, from ffmpeg's peak resident memory
    // encoding 1920x1080 frames (its own libraries included).
    std::uint64_t perPixel = 0;
    switch (codec) {
        case VideoCodec::H264: perPixel = 440; break;
        case VideoCodec::H265: perPixel = 260; break;
        case VideoCodec::ProRes:
        case VideoCodec::ProRes4444: perPixel = 110; break;
        case VideoCodec::DNxHR: perPixel = 580; break;
        case VideoCodec::FFV1: perPixel = 200; break;
    }
    // Grows with the frame's area: h264 at 1920x1080 gives 440 * 2,073,600 = 912,384,000 bytes.
    // The product is 64-bit because 3840x2160 already gives 3,649,536,000, beyond a 32-bit int.
    return perPixel * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

}  // namespace vornel
