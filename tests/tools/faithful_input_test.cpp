// The tool reads what it is given faithfully: a damaged still is an error, not
// a half-grey render; a clip keeps its size, odd sides included, and each
// frame keeps its time; names are taken as the files they name.
#include "media_probe.h"
#include "tool_test_fixture.h"

#include <OpenImageIO/imageio.h>

#include <cmath>

namespace tool_test {
namespace {

std::vector<std::uint8_t> Noise(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

// An image of 128x96 noise, written whole by OpenImageIO.
void WriteNoiseImage(const std::string& path, const std::string& compression) {
    auto out = OIIO::ImageOutput::create(path);
    ASSERT_TRUE(out);
    OIIO::ImageSpec spec(128, 96, 3, OIIO::TypeDesc::UINT8);
    if (!compression.empty()) spec.attribute("compression", compression);
    ASSERT_TRUE(out->open(path, spec));
    const auto pixels = Noise(128 * 96 * 3);
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, pixels.data()));
    ASSERT_TRUE(out->close());
}

struct DamageCase {
    const char* name;
    const char* file;
    const char* compression;  // for the writer, or ""
    bool truncate;            // cut at 60 %, else 64 bytes overwritten there
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStillTest : public ToolTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStillTest, IsAnErrorNotARender) {
    const DamageCase& c = GetParam();
    WriteNoiseImage(PathOf(c.file), c.compression);
    auto bytes = ReadFile(c.file);
    const std::size_t at = bytes.size() * 6 / 10;
    if (c.truncate) {
        bytes.resize(at);
    } else {
        for (std::size_t i = 0; i < 64; ++i) bytes[at + i] = static_cast<std::uint8_t>(0x3D + 97 * i);
    }
    WriteFile(c.file, bytes);
    const auto before = FileNames();

    RunOptions options;
    options.extraEnvironment = WithLibraryLeaksSuppressed();
    const auto run = Vornel({"render", c.file, "-o", "out.png"}, options);
    EXPECT_EQ(run.exitCode, 1);
    const std::string message = ToolMessage(run.err);
    EXPECT_TRUE(message.starts_with("vornel: cannot read '" + std::string(c.file) + "': ")) << run.err;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "not one line: " << run.err;
    EXPECT_EQ(FileNames(), before);
}

const DamageCase kDamageCases[] = {
    {"TruncatedPng", "in.png", "", true},
    {"CorruptedPng", "in.png", "", false},
    {"TruncatedJpeg", "in.jpg", "", true},
    {"CorruptedJpeg", "in.jpg", "", false},
    {"TruncatedTiff", "in.tif", "none", true},
    {"TruncatedLzwTiff", "in.tif", "lzw", true},
    {"TruncatedZipTiff", "in.tif", "zip", true},
};

INSTANTIATE_TEST_SUITE_P(Stills, DamagedStillTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& test) { return std::string(test.param.name); });

// ffmpeg makes the clips the tests read.
void Make(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"ffmpeg", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = RunProgram(argv);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

struct SizeCase {
    const char* name;
    bool fromClip;  // else the test card
    const char* output;
    const char* size;
    const char* pixelFormat;  // what the encoder is asked for
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ClipSizeTest : public ToolTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ClipSizeTest, IsKept) {
    const SizeCase& c = GetParam();
    const std::string size = c.size;
    const auto x = size.find('x');
    std::vector<std::string> args{"render"};
    if (c.fromClip) {
        // (testsrc2 rounds its own size to even sides.)
        Make({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "5", "-vf",
              "scale=" + size.substr(0, x) + ":" + size.substr(x + 1), "-c:v", "libx264", "-pix_fmt", "yuv444p",
              PathOf("clip.mp4")});
        args.push_back("clip.mp4");
    } else {
        args.insert(args.end(), {"--size", size, "--frames", "5"});
    }
    args.insert(args.end(), {"-o", c.output});
    const auto run = Vornel(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto streams = Streams(PathOf(c.output));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("width"), size.substr(0, x));
    EXPECT_EQ(streams[0].at("height"), size.substr(x + 1));
    EXPECT_EQ(streams[0].at("nb_read_frames"), "5");
    EXPECT_EQ(streams[0].at("pix_fmt"), c.pixelFormat);
}

const SizeCase kSizeCases[] = {
    // Odd sides keep their size in 4:4:4; even ones stay in the 4:2:0 every player takes.
    {"OddClipToMp4", true, "out.mp4", "321x241", "yuv444p"},
    {"OddClipToMov", true, "out.mov", "321x241", "yuv444p"},
    {"OddClipToMkv", true, "out.mkv", "321x241", "yuv444p"},
    {"OddWidthOnly", true, "out.mp4", "321x240", "yuv444p"},
    {"OddTestCard", false, "out.mp4", "321x241", "yuv444p"},
    {"EvenClip", true, "out.mp4", "320x240", "yuv420p"},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ClipSizeTest, ::testing::ValuesIn(kSizeCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Times after the first frame, in microseconds.
std::vector<long long> FromFirst(const std::vector<std::string>& times) {
    std::vector<long long> after;
    for (const std::string& time : times) {
        after.push_back(std::llround(std::stod(time) * 1e6) - std::llround(std::stod(times.front()) * 1e6));
    }
    return after;
}

// Clips whose frames do not follow one rate. Frame n of the first lies at
// 40 n ms, and from frame 4 on 300 ms later: a pause.
class FrameTimesTest : public ToolTest {
protected:
    void MakePausedClip(const std::string& name, bool withAudio) const {
        std::vector<std::string> args{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25"};
        if (withAudio) args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"});
        args.insert(args.end(), {"-t", "0.8", "-vf", "settb=1/1000,setpts='(N*40+gte(N\\,4)*300)/1000/TB'", "-fps_mode",
                                 "passthrough", "-enc_time_base:v", "1/1000", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
        if (withAudio) args.insert(args.end(), {"-c:a", "aac"});
        args.push_back(PathOf(name));
        Make(args);
    }
};

TEST_F(FrameTimesTest, EveryFrameKeepsItsTimeInEachContainer) {
    MakePausedClip("paused.mp4", true);
    const auto times = FrameTimes(PathOf("paused.mp4"));
    ASSERT_GT(times.size(), 8u);
    ASSERT_EQ(times[4], "0.460000") << "the clip was not made as meant";
    for (const char* output : {"out.mp4", "out.mov", "out.mkv"}) {
        SCOPED_TRACE(output);
        const auto run = Vornel({"render", "paused.mp4", "-o", output, "--preset", "2"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(FromFirst(FrameTimes(PathOf(output))), FromFirst(times));
        // Matroska cannot start audio before 0, so ffmpeg starts the whole
        // clip a little later when the copied AAC begins early; elsewhere
        // the times are the same to the microsecond.
        if (std::string(output) != "out.mkv") {
            EXPECT_EQ(FrameTimes(PathOf(output)), times);
        }
        const auto streams = Streams(PathOf(output));
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[1].at("codec_type"), "audio");
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

TEST_F(FrameTimesTest, TimesFinerThanMillisecondsComeBackExactlyInMp4AndMov) {
    // 29.97 fps in ticks of 1/90000 s, and a pause of 10001 ticks after frame 3.
    Make({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-frames:v", "8", "-vf",
          "settb=1/90000,setpts='(N*3003+gte(N\\,4)*10001)/TB/90000'", "-fps_mode", "passthrough", "-enc_time_base:v",
          "1/90000", "-video_track_timescale", "90000", "-c:v", "libx264", "-pix_fmt", "yuv420p", PathOf("ticks.mp4")});
    const auto times = FrameTimes(PathOf("ticks.mp4"));
    ASSERT_EQ(times.size(), 8u);
    ASSERT_EQ(times[4], "0.244589");
    for (const char* output : {"out.mp4", "out.mov"}) {
        SCOPED_TRACE(output);
        const auto run = Vornel({"render", "ticks.mp4", "-o", output});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(FrameTimes(PathOf(output)), times);
    }
    // Matroska counts in milliseconds.
    ASSERT_EQ(Vornel({"render", "ticks.mp4", "-o", "out.mkv"}).exitCode, 0);
    const auto rounded = FrameTimes(PathOf("out.mkv"));
    ASSERT_EQ(rounded.size(), times.size());
    for (std::size_t n = 0; n < times.size(); ++n) {
        EXPECT_NEAR(std::stod(rounded[n]), std::stod(times[n]), 0.0005) << "frame " << n;
    }
}

TEST_F(FrameTimesTest, FpsPlaysThemAtOneRate) {
    MakePausedClip("paused.mp4", false);
    const auto run = Vornel({"render", "paused.mp4", "--fps", "25", "-o", "out.mp4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto times = FrameTimes(PathOf("out.mp4"));
    ASSERT_GT(times.size(), 8u);
    for (std::size_t n = 0; n < times.size(); ++n) EXPECT_NEAR(std::stod(times[n]), 0.04 * static_cast<double>(n), 1e-6);
}

TEST_F(FrameTimesTest, AFormatThatCannotKeepThemIsAnError) {
    MakePausedClip("paused.mp4", false);
    const auto before = FileNames();
    const auto run = Vornel({"render", "paused.mp4", "-o", "out.mxf"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot keep their times"), std::string::npos) << run.err;
    EXPECT_EQ(FileNames(), before);
}

// Names: '--' ends the options, and a name is an image sequence only when no
// file has that very name.
class InputNameTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        WriteNoiseImage(PathOf("still.png"), "");
        for (const char* frame : {"frame_00.png", "frame_01.png", "frame_02.png"}) {
            std::filesystem::copy_file(dir_ / "still.png", dir_ / frame);
        }
    }
};

TEST_F(InputNameTest, DoubleDashEndsTheOptions) {
    std::filesystem::copy_file(dir_ / "still.png", dir_ / "-o.png");
    const auto run = Vornel({"render", "-o", "out.png", "--", "-o.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Exists("out.png"));
    const auto withoutDash = Vornel({"render", "-o", "again.png", "-o.png"});
    EXPECT_EQ(withoutDash.exitCode, 2);
    EXPECT_NE(withoutDash.err.find("unknown option '-o.png'"), std::string::npos) << withoutDash.err;
    EXPECT_FALSE(Exists("again.png"));
}

TEST_F(InputNameTest, ExistingFileWithAPercentIsThatFile) {
    std::filesystem::copy_file(dir_ / "still.png", dir_ / "100%done.png");
    const auto run = Vornel({"render", "100%done.png", "-o", "out.png"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(Exists("out.png"));
}

TEST_F(InputNameTest, PatternIsASequenceOnlyWhenNoFileHasItsName) {
    const auto sequence = Vornel({"render", "frame_%02d.png", "--fps", "10", "-o", "clip.mp4"});
    ASSERT_EQ(sequence.exitCode, 0) << sequence.err;
    const auto streams = Streams(PathOf("clip.mp4"));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("nb_read_frames"), "3");
    EXPECT_EQ(streams[0].at("r_frame_rate"), "10/1");

    // With a file of that very name, the name is that one still: a sequence
    // of three frames could not go into one image.
    std::filesystem::copy_file(dir_ / "still.png", dir_ / "frame_%02d.png");
    const auto still = Vornel({"render", "frame_%02d.png", "-o", "one.png"});
    ASSERT_EQ(still.exitCode, 0) << still.err;
    EXPECT_TRUE(Exists("one.png"));
}

}  // namespace
}  // namespace tool_test
