/*
 * Serialises a frame buffer to disk and loads it back as a plain FrameFile. The writer assembles
 * the whole file in memory, head first, before it opens the stream. The reader also takes in the
 * whole file, then checks it in stages, signature, head values, pixel byte count, and fills the
 * result only once all three hold. Both sides rely on the same fixed offsets, so a change to the
 * head has to be made in both functions and in kHeadBytes.
 */
#include "tests/hosts/checks/frame_file.h"

#include "render/pixel_format_info.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace host_checks {

namespace {

constexpr std::array<char, 8> kMagic{'V', 'R', 'N', 'L', 'F', 'R', 'M', '1'};
// Eight signature bytes and three 32-bit values: 8 + 3 * 4 = 20. The reader finds the values at
// offsets 8, 12 and 16.
constexpr std::size_t kHeadBytes = 20;

// Shifting puts the low byte first whatever the machine's own byte order; a width of 320 (0x140)
// becomes 40 01 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

const char* KindName(PixelFormatKind kind) { return FormatInfo(kind).name; }

std::string WriteFrameFile(const std::string& path, const host::FrameBuffer& frame) {
    std::vector<std::uint8_t> bytes(kMagic.begin(), kMagic.end());
    PutU32(bytes, static_cast<std::uint32_t>(frame.kind()));
    PutU32(bytes, static_cast<std::uint32_t>(frame.width()));
    PutU32(bytes, static_cast<std::uint32_t>(frame.height()));
    const std::vector<std::uint8_t> pixels = frame.PixelBytes();
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());

    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so a late write error shows in the stream's
        // state before it is tested.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return "cannot write " + partial;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return "cannot rename " + partial + " to " + path + ": " + error.message();
    }
    return {};
}

std::optional<FrameFile> ReadFrameFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The size test comes first, so neither memcmp nor the GetU32 calls below read past the end of
    // a short file.
    if (bytes.size() < kHeadBytes || std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) {
        error = path + " is not a rendered frame file";
        return std::nullopt;
    }
    const std::uint32_t kind = GetU32(bytes.data() + 8);
    const std::uint32_t width = GetU32(bytes.data() + 12);
    const std::uint32_t height = GetU32(bytes.data() + 16);
    if (kind > static_cast<std::uint32_t>(PixelFormatKind::BGRA32F) || width > 1u << 16 || height > 1u << 16) {
        error = path + ": implausible layout or size in the file head";
        return std::nullopt;
    }
    FrameFile frame;
    frame.kind = static_cast<PixelFormatKind>(kind);
    frame.width = static_cast<std::int32_t>(width);
    frame.height = static_cast<std::int32_t>(height);
    const std::size_t expected = static_cast<std::size_t>(width) * height * BytesPerPixel(frame.kind);
    // The subtraction cannot wrap, because shorter files were rejected above. Demanding equality
    // turns away truncated files and files with trailing bytes alike.
    if (bytes.size() - kHeadBytes != expected) {
        error = path + ": " + std::to_string(bytes.size() - kHeadBytes) + " pixel bytes, expected " +
                std::to_string(expected);
        return std::nullopt;
    }
    frame.pixels.assign(bytes.begin() + kHeadBytes, bytes.end());
    return frame;
}

}  // namespace host_checks
