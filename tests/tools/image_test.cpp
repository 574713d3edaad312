// Still images in and out: untouched pictures come back exactly, and a
// preset chosen by name renders as its values set one by one.
#include "tool_test_fixture.h"

#include "plugin/preset_table.h"
#include "tools/pixel_conversion.h"

#include <OpenImageIO/imageio.h>

namespace tool_test {
namespace {

// A picture as read back from a file, its samples interleaved by pixel, row after row. One without
// samples stands for a file that could not be opened.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint16_t> samples;  // widened; 8-bit files keep 0..255
};

// The sample type alone picks the depth asked of the file: uint8_t gives 8 bits, uint16_t gives
// 16. `samples` must hold width * height * channels values, since only its pointer is handed on. A
// failed ASSERT here leaves this helper, not the test that called it.
template <typename Sample>
void WriteImage(const std::string& path, int width, int height, int channels, const std::vector<Sample>& samples) {
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out);
    const OIIO::TypeDesc type(OIIO::BaseTypeFromC<Sample>::value);
    ASSERT_TRUE(out->open(path, OIIO::ImageSpec(width, height, channels, type)));
    ASSERT_TRUE(out->write_image(type, samples.data()));
    ASSERT_TRUE(out->close());
}

// Returns an empty Image when the file does not open, so a caller comparing two results must first
// check that one holds samples.
Image ReadImage(const std::string& path) {
    Image image;
    auto in = OIIO::ImageInput::open(path);
    if (!in) return image;
    const auto& spec = in->spec();
    image.width = spec.width;
    image.height = spec.height;
    image.channels = spec.nchannels;
    image.samples.resize(static_cast<std::size_t>(spec.width * spec.height * spec.nchannels));
    // Any format but UINT8 is asked for as UINT16, and OpenImageIO converts where the file
    // differs.
    const OIIO::TypeDesc type = spec.format == OIIO::TypeDesc::UINT8 ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::UINT16;
    if (type == OIIO::TypeDesc::UINT8) {
        std::vector<std::uint8_t> bytes(image.samples.size());
        in->read_image(0, 0, 0, spec.nchannels, type, bytes.data());
        std::copy(bytes.begin(), bytes.end(), image.samples.begin());
    } else {
        in->read_image(0, 0, 0, spec.nchannels, type, image.samples.data());
    }
    return image;
}

// Repeatable noise: the same index gives the same value on every run. Each step can be undone, so
// different inputs give different results; 0 stays 0.
std::uint32_t Scramble(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    return x;
}

using ImageTest = ToolTest;

TEST_F(ImageTest, OpaqueEightBitPngComesBackUnchangedAtAmountZero) {
    constexpr int kWidth = 41, kHeight = 29;
    std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(Scramble(static_cast<std::uint32_t>(i)));
    WriteImage(PathOf("in.png"), kWidth, kHeight, 3, rgb);
    // After Effects' and Premiere Pro's 8-bit layouts alike.
    for (const char* format : {"argb8", "bgra8"}) {
        SCOPED_TRACE(format);
        const auto run = Vornel({"render", "in.png", "-o", "out.png", "--set", "AMOUNT=0", "--format", format});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Image out = ReadImage(PathOf("out.png"));
        EXPECT_EQ(out.width, kWidth);
        EXPECT_EQ(out.height, kHeight);
        ASSERT_EQ(out.channels, 3) << "an image without alpha is written without alpha";
        // Samples are compared as numbers after widening, so a 16-bit output would not match even
        // if it showed the same picture.
        EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), out.samples.begin()));
    }
}

TEST_F(ImageTest, SixteenBitPngWordsOfTheHostScaleComeBackUnchanged) {
    // Words a 16-bit frame holds, written as the file words they map to, in
    // an opaque file with an alpha channel (the straight-alpha path).
    constexpr int kWidth = 64, kHeight = 32;
    std::vector<std::uint16_t> rgba(kWidth * kHeight * 4);
    for (std::size_t p = 0; p < kWidth * kHeight; ++p) {
        // The remainder keeps the value within 0..32768, both ends included.
        const auto stored = static_cast<std::uint32_t>(Scramble(static_cast<std::uint32_t>(p)) % 32769);
        // The step of 977 sets the channels apart, so swapped ones would show. It wraps at the
        // top: 32000 gives 32000, 208 and 1185.
        for (int c = 0; c < 3; ++c) rgba[p * 4 + c] = static_cast<std::uint16_t>(vornel::StoredToFileWord16((stored + 977 * c) % 32769));
        rgba[p * 4 + 3] = 65535;
    }
    WriteImage(PathOf("in.png"), kWidth, kHeight, 4, rgba);
    const auto run = Vornel({"render", "in.png", "-o", "out.png", "--set", "AMOUNT=0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image out = ReadImage(PathOf("out.png"));
    ASSERT_EQ(out.channels, 4);
    // Whole vectors are compared, so the sample count and the alpha words must match too.
    EXPECT_TRUE(out.samples == rgba);
}

TEST_F(ImageTest, PresetByNameEqualsItsValuesSetOneByOne) {
    const std::vector<std::string> card{"render", "--size", "48x32"};
    auto with = [&](std::vector<std::string> extra, const std::string& out) {
        std::vector<std::string> args = card;
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"-o", out});
        return Vornel(args);
    };
    // "Cinta danada" is preset 4, typed with other case and an accent.
    ASSERT_EQ(with({"--preset", "cinta DAÑADA"}, "named.png").exitCode, 0);
    std::vector<std::string> oneByOne;
    // The table has a row per parameter and a column per preset, counted from 0, so preset 4 is
    // values[3].
    for (const auto& row : kPresetTable) {
        oneByOne.push_back("--set");
        oneByOne.push_back(std::string(kParamTable[row.index].identifier) + "=" + std::to_string(row.values[3]));
    }
    const auto byValues = with(oneByOne, "values.png");
    ASSERT_EQ(byValues.exitCode, 0) << byValues.err;
    ASSERT_EQ(with({}, "default.png").exitCode, 0);

    const Image named = ReadImage(PathOf("named.png"));
    // Two unreadable files would both give empty samples and compare equal below.
    ASSERT_FALSE(named.samples.empty());
    EXPECT_TRUE(named.samples == ReadImage(PathOf("values.png")).samples);
    // Were the preset ignored in both runs, they would still agree; differing from the default
    // picture rules that out.
    EXPECT_FALSE(named.samples == ReadImage(PathOf("default.png")).samples) << "the preset changed nothing";
}

}  // namespace
}  // namespace tool_test
