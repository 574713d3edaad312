#include "tools/image_io.h"

#include "render/pixel_format_info.h"
#include "tools/fd_io.h"
#include "tools/pixel_conversion.h"
#include "tools/stderr_capture.h"
#include "tools/tool_error.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace vornel {

namespace {

constexpr std::string_view kMovieFormat = "FFmpeg movie";

// Formats whose files keep colour and alpha separate; the others (OpenEXR,
// TIFF, DPX, ...) are handed premultiplied colour, which is what they store
// or what OpenImageIO converts from.
bool StoresStraightAlpha(std::string_view formatName) { return formatName == "png" || formatName == "targa"; }

OIIO::TypeDesc ReadTypeFor(PixelFormatKind kind) {
    switch (FormatInfo(kind).channel) {
        case ChannelType::UInt8: return OIIO::TypeDesc::UINT8;
        case ChannelType::UInt16: return OIIO::TypeDesc::UINT16;
        case ChannelType::Float32: return OIIO::TypeDesc::FLOAT;
    }
    return OIIO::TypeDesc::UINT8;
}

std::string LastError(const std::string& fallback) {
    std::string error = OIIO::geterror();
    if (error.empty()) error = fallback;
    while (!error.empty() && error.back() == '\n') error.pop_back();
    const auto newline = error.find('\n');
    return newline == std::string::npos ? error : error.substr(0, newline);
}

// The channel that holds alpha, or -1. A reader's word is checked against the
// channels there are: OpenImageIO's GIF reader names its fourth channel "A"
// but reports alpha as a fifth, which does not exist.
int AlphaChannelOf(const OIIO::ImageSpec& spec) {
    if (spec.alpha_channel >= 0 && spec.alpha_channel < spec.nchannels) return spec.alpha_channel;
    for (int c = 0; c < spec.nchannels; ++c) {
        const std::string name = spec.channel_name(c);
        if (name == "A" || name == "a" || name == "Alpha" || name == "alpha") return c;
    }
    return -1;
}

// Rearranges a file's channels into R, G, B, A: grey is spread over the three
// colours, and a missing alpha becomes full (`opaque`).
template <typename Sample>
std::vector<Sample> ToRgba(const std::vector<Sample>& file, const OIIO::ImageSpec& spec, Sample opaque) {
    const int channels = spec.nchannels;
    const int alpha = AlphaChannelOf(spec);
    std::vector<int> colour;
    for (int c = 0; c < channels && colour.size() < 3; ++c) {
        if (c != alpha) colour.push_back(c);
    }
    while (colour.size() < 3) colour.push_back(colour.empty() ? 0 : colour.back());
    const std::size_t pixels = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height);
    std::vector<Sample> rgba(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p) {
        const Sample* in = file.data() + p * static_cast<std::size_t>(channels);
        Sample* out = rgba.data() + p * 4;
        for (int c = 0; c < 3; ++c) out[c] = in[colour[static_cast<std::size_t>(c)]];
        out[3] = alpha >= 0 ? in[alpha] : opaque;
    }
    return rgba;
}

// The picture's size: its display window (OpenEXR's, where the pixels
// stored, its data window, may cover only part of it or reach beyond it as
// overscan); other formats store exactly what is shown.
std::pair<int, int> DisplaySize(const OIIO::ImageSpec& spec) {
    if (spec.full_width > 0 && spec.full_height > 0) return {spec.full_width, spec.full_height};
    return {spec.width, spec.height};
}

// RGBA samples of the data window placed in the display window: what lies
// outside the data window is transparent black, what lies outside the
// display window (overscan) is left out.
template <typename Sample>
std::vector<Sample> InDisplayWindow(const std::vector<Sample>& rgba, const OIIO::ImageSpec& spec) {
    const auto [width, height] = DisplaySize(spec);
    if (width == spec.width && height == spec.height && spec.x == spec.full_x && spec.y == spec.full_y) return rgba;
    std::vector<Sample> shown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, Sample{});
    const int left = std::max(spec.x, spec.full_x), right = std::min(spec.x + spec.width, spec.full_x + width);
    const int top = std::max(spec.y, spec.full_y), bottom = std::min(spec.y + spec.height, spec.full_y + height);
    for (int y = top; y < bottom && left < right; ++y) {
        const Sample* from = rgba.data() + (static_cast<std::size_t>(y - spec.y) * static_cast<std::size_t>(spec.width) +
                                            static_cast<std::size_t>(left - spec.x)) * 4;
        Sample* to = shown.data() + (static_cast<std::size_t>(y - spec.full_y) * static_cast<std::size_t>(width) +
                                     static_cast<std::size_t>(left - spec.full_x)) * 4;
        std::copy(from, from + static_cast<std::size_t>(right - left) * 4, to);
    }
    return shown;
}

// The turn or mirror (Exif orientation 1 to 8) a viewer applies to show the
// picture upright. It is applied here: the effect's rows are the rows seen,
// and the output, written upright, needs no tag.
int OrientationOf(const OIIO::ImageSpec& spec) {
    const int orientation = spec.get_int_attribute("Orientation", 1);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool TurnsAQuarter(int orientation) { return orientation >= 5; }

// RGBA samples turned upright by OpenImageIO; the sides swap for a quarter turn.
template <typename Sample>
std::vector<Sample> Upright(std::vector<Sample> rgba, int& width, int& height, int orientation) {
    const OIIO::TypeDesc type(OIIO::BaseTypeFromC<Sample>::value);
    OIIO::ImageSpec spec(width, height, 4, type);
    spec.attribute("Orientation", orientation);
    const OIIO::ImageBuf stored(spec, rgba.data());
    const OIIO::ImageBuf upright = OIIO::ImageBufAlgo::reorient(stored);
    if (upright.has_error()) throw ToolError("cannot turn the picture upright: " + upright.geterror());
    width = upright.spec().width;
    height = upright.spec().height;
    std::vector<Sample> turned(rgba.size());
    upright.get_pixels(upright.roi(), type, turned.data());
    return turned;
}

// Rows are read a strip at a time, the samples growing with what was read:
// a header that claims far more pixels than the file holds fails on its
// first strip, before the memory it claims is taken.
constexpr std::size_t kStripBytes = std::size_t{8} << 20;

template <typename Sample>
void ReadInto(OIIO::ImageInput& in, const std::string& path, Sample opaque, AlphaMode mode, PixelFormatKind kind,
              Frame& frame) {
    const OIIO::ImageSpec& spec = in.spec();
    const std::size_t rowSamples = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.nchannels);
    const int stripRows = static_cast<int>(std::max<std::size_t>(1, kStripBytes / (rowSamples * sizeof(Sample))));
    std::vector<Sample> file;
    for (int row = 0; row < spec.height; row += stripRows) {
        const int end = std::min(spec.height, row + stripRows);
        file.resize(static_cast<std::size_t>(end) * rowSamples);
        // A reader may fill what it could not decode with grey and only say
        // so: any error or warning it reports makes the file unreadable here.
        const bool read = in.read_scanlines(0, 0, spec.y + row, spec.y + end, 0, 0, spec.nchannels,
                                            OIIO::TypeDesc(OIIO::BaseTypeFromC<Sample>::value),
                                            file.data() + static_cast<std::size_t>(row) * rowSamples);
        if (!read || in.has_error() || OIIO::has_error()) {
            std::string why = in.geterror();
            if (why.empty()) why = OIIO::geterror();
            throw ToolError("cannot read '" + path + "': " + LastError(why.empty() ? "the file is damaged" : why));
        }
    }
    std::vector<Sample> rgba = InDisplayWindow(ToRgba(file, spec, opaque), spec);
    file = {};
    auto [width, height] = DisplaySize(spec);
    if (const int orientation = OrientationOf(spec); orientation != 1) {
        rgba = Upright(std::move(rgba), width, height, orientation);
    }
    frame = Frame(kind, width, height);
    StoreSamples(rgba.data(), mode, frame);
}

std::unique_ptr<OIIO::ImageInput> OpenStill(const std::string& path) {
    // Ask for the colour as stored: a file with straight alpha reports it and
    // is premultiplied here with exact rounding, not by the reader.
    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    OIIO::geterror();  // nothing left over from an earlier probe
    auto in = OIIO::ImageInput::open(path, &config);
    if (!in) throw ToolError("cannot read '" + path + "': " + LastError("not an image file"));
    if (in->has_error()) throw ToolError("cannot read '" + path + "': " + LastError(in->geterror()));
    if (in->format_name() == kMovieFormat) throw ToolError("'" + path + "' is a movie, not a still image");
    const OIIO::ImageSpec& spec = in->spec();
    if (spec.deep) {
        throw ToolError("'" + path + "' holds deep samples (several per pixel), which cannot be rendered; "
                        "flatten it to one sample per pixel first");
    }
    const auto [width, height] = DisplaySize(spec);
    if (width < 1 || height < 1 || width > 32768 || height > 32768 || spec.width < 1 || spec.height < 1 ||
        spec.width > 32768 || spec.height > 32768 || spec.depth != 1) {
        throw ToolError("'" + path + "' has a size of " + std::to_string(width) + "x" + std::to_string(height) +
                        ", which cannot be rendered");
    }
    return in;
}

}  // namespace

namespace {

// True when the name's extension belongs to one of OpenImageIO's still image
// formats, whatever the file holds: a damaged .png is then reported as an
// image that cannot be read, not handed to ffmpeg as a video.
bool HasStillImageExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "format:ext,ext;format:ext,..."
    const std::string list = OIIO::get_string_attribute("extension_list");
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        const std::string_view entry(list.data() + start, end - start);
        start = end + 1;
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view format = entry.substr(0, colon);
        if (format == "ffmpeg" || format == "null" || format == "term") continue;
        std::string_view extensions = entry.substr(colon + 1);
        while (!extensions.empty()) {
            const std::size_t comma = extensions.find(',');
            if (extensions.substr(0, comma) == extension) return true;
            if (comma == std::string_view::npos) break;
            extensions.remove_prefix(comma + 1);
        }
    }
    return false;
}

}  // namespace

bool IsStillImagePath(const std::string& path) {
    if (HasStillImageExtension(path)) return true;
    auto in = OIIO::ImageInput::create(path);
    OIIO::geterror();  // a refusal is an answer here, not an error to keep
    return in && in->format_name() != kMovieFormat;
}

bool IsStillImageOutputPath(const std::string& path) {
    auto out = OIIO::ImageOutput::create(path);
    OIIO::geterror();
    return out != nullptr;
}

StillInfo ProbeStill(const std::string& path) {
    const StderrCapture quiet;  // the readers' own complaints: reported below, once
    auto in = OpenStill(path);
    const OIIO::ImageSpec& spec = in->spec();
    StillInfo info;
    std::tie(info.width, info.height) = DisplaySize(spec);
    if (TurnsAQuarter(OrientationOf(spec))) std::swap(info.width, info.height);
    info.formatName = in->format_name();
    while (in->seek_subimage(info.subimages, 0)) ++info.subimages;
    in->geterror();  // the seek past the last is an answer, not an error to keep
    OIIO::geterror();
    info.channels = spec.nchannels;
    info.hasAlpha = AlphaChannelOf(spec) >= 0;
    const OIIO::TypeDesc type = spec.format;
    if (type == OIIO::TypeDesc::UINT8 || type == OIIO::TypeDesc::INT8) info.sampleType = FileSampleType::UInt8;
    else if (type == OIIO::TypeDesc::HALF) info.sampleType = FileSampleType::Half;
    else if (type.is_floating_point()) info.sampleType = FileSampleType::Float;
    else info.sampleType = FileSampleType::UInt16;
    in->close();
    return info;
}

PixelFormatKind DefaultFormatFor(FileSampleType type) {
    switch (type) {
        case FileSampleType::UInt8: return PixelFormatKind::ARGB8;
        case FileSampleType::UInt16: return PixelFormatKind::ARGB16;
        case FileSampleType::Half:
        case FileSampleType::Float: return PixelFormatKind::BGRA32F;
    }
    return PixelFormatKind::ARGB8;
}

Frame ReadStill(const std::string& path, PixelFormatKind kind) {
    const StderrCapture quiet;  // the readers' own complaints: reported below, once
    auto in = OpenStill(path);
    const OIIO::ImageSpec& spec = in->spec();
    const AlphaMode mode =
        spec.get_int_attribute("oiio:UnassociatedAlpha", 0) != 0 ? AlphaMode::Straight : AlphaMode::Associated;
    Frame frame;
    switch (ReadTypeFor(kind).basetype) {
        case OIIO::TypeDesc::UINT8: ReadInto<std::uint8_t>(*in, path, 255, mode, kind, frame); break;
        case OIIO::TypeDesc::UINT16: ReadInto<std::uint16_t>(*in, path, 65535, mode, kind, frame); break;
        default: ReadInto<float>(*in, path, 1.0f, mode, kind, frame); break;
    }
    in->close();
    return frame;
}

namespace {

template <typename Sample>
std::vector<Sample> FileSamples(const Frame& frame, AlphaMode mode, int channels) {
    std::vector<Sample> rgba(frame.PixelCount() * 4);
    LoadSamples(frame, mode, rgba.data());
    if (channels == 4) return rgba;
    std::vector<Sample> rgb(frame.PixelCount() * 3);
    for (std::size_t p = 0; p < frame.PixelCount(); ++p) std::memcpy(&rgb[p * 3], &rgba[p * 4], 3 * sizeof(Sample));
    return rgb;
}

template <typename Sample>
void WriteSamples(OIIO::ImageOutput& out, const std::string& displayName, const Frame& frame, AlphaMode mode,
                  int channels) {
    const std::vector<Sample> samples = FileSamples<Sample>(frame, mode, channels);
    if (!out.write_image(OIIO::TypeDesc(OIIO::BaseTypeFromC<Sample>::value), samples.data())) {
        throw ToolError("cannot write '" + displayName + "': " + LastError(out.geterror()));
    }
}

}  // namespace

void WriteStill(const std::string& path, const std::string& displayName, const Frame& frame,
                const StillWriteOptions& options) {
    auto out = OIIO::ImageOutput::create(path);
    if (!out) throw ToolError("cannot write '" + displayName + "': " + LastError("unknown image format"));
    const std::string_view formatName = out->format_name();
    // Encoded in memory where the writer allows it, then written here with
    // every write and the close checked: a full disk is then an error for
    // certain, whatever the writer does with a short write.
    std::vector<unsigned char> encoded;
    OIIO::Filesystem::IOVecOutput memory(encoded);
    // (The TIFF writer fails on its Exif block in memory, so it writes the file itself.)
    bool inMemory = out->supports("ioproxy") != 0 && formatName != "tiff";
    if (inMemory && !out->set_ioproxy(&memory)) inMemory = false;
    const bool alpha = options.withAlpha && out->supports("alpha");
    const int channels = alpha ? 4 : 3;
    // Without alpha the premultiplied colour is written: the picture over black.
    const bool straight = alpha && StoresStraightAlpha(formatName);
    const AlphaMode mode = straight ? AlphaMode::Straight : AlphaMode::Associated;

    OIIO::TypeDesc fileType = ReadTypeFor(frame.kind);
    if (frame.kind == PixelFormatKind::BGRA32F) {
        fileType = options.floatType == FileSampleType::Half ? OIIO::TypeDesc::HALF : OIIO::TypeDesc::FLOAT;
        if (formatName == "png") fileType = OIIO::TypeDesc::UINT16;  // PNG has no float samples
    }
    OIIO::ImageSpec spec(frame.width, frame.height, channels, fileType);
    if (straight) spec.attribute("oiio:UnassociatedAlpha", 1);  // already un-premultiplied here
    if (!out->open(path, spec)) throw ToolError("cannot write '" + displayName + "': " + LastError(out->geterror()));

    // Hand over samples of the depth the file stores, converted here with exact rounding.
    if (fileType == OIIO::TypeDesc::UINT8) {
        WriteSamples<std::uint8_t>(*out, displayName, frame, mode, channels);
    } else if (fileType == OIIO::TypeDesc::UINT16) {
        WriteSamples<std::uint16_t>(*out, displayName, frame, mode, channels);
    } else {
        WriteSamples<float>(*out, displayName, frame, mode, channels);
    }
    // Only the result counts here: the TIFF writer reports a harmless
    // complaint about its Exif block on every close.
    if (!out->close()) throw ToolError("cannot write '" + displayName + "': " + LastError(out->geterror()));
    if (!inMemory) return;
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw ToolError("cannot write '" + displayName + "': " + std::strerror(errno));
    try {
        WriteAll(fd, encoded.data(), encoded.size(), "'" + displayName + "'");
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw ToolError("cannot write '" + displayName + "': " + std::strerror(errno));
}

}  // namespace vornel
