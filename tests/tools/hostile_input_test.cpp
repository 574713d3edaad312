// Inputs that were once read wrongly without a word: each is now read
// faithfully or refused with one line, and a refusal leaves nothing behind.
// Every fixture is made here, by ffmpeg, and then damaged where the row says.
#include "media_probe.h"
#include "tool_test_fixture.h"

#include <OpenImageIO/deepdata.h>
#include <OpenImageIO/imageio.h>

#include <array>
#include <sys/stat.h>

namespace tool_test {
namespace {

class HostileInputTest;

struct HostileCase {
    const char* name;
    void (*make)(const HostileInputTest&);  // the input files, in the test's folder
    std::vector<std::string> args;          // after "render"
    int exitCode;
    const char* message;  // part of standard error; "" for none
    // For a render: the output, equal to ffmpeg's decoding of `sameAs`
    // (rendered at AMOUNT=0, which leaves a picture as it is) where given,
    // of `size` and with `frames` frames where given.
    const char* output = "";
    const char* sameAs = "";
    const char* size = "";
    int frames = 0;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInputTest : public ToolTest, public ::testing::WithParamInterface<HostileCase> {
public:
    using ToolTest::dir_;
    using ToolTest::ReadFile;
    void Ffmpeg(std::vector<std::string> args) const {
        args.insert(args.begin(), {"ffmpeg", "-v", "error", "-y"});
        RunOptions options;
        options.workingDirectory = dir_.string();
        ASSERT_EQ(RunProgram(args, options).exitCode, 0);
    }
    void Truncate(const std::string& name, std::size_t size) const {
        auto bytes = ReadFile(name);
        bytes.resize(std::min(size, bytes.size()));
        WriteFile(name, bytes);
    }
    void Clip() const {
        Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "50", "-c:v", "libx264",
                "-pix_fmt", "yuv420p", "-movflags", "+faststart", "clip.mp4"});
    }
    // An OpenEXR file of 64x48 shown, of `parts` parts, each storing the
    // pixels of `data` (x, y, width, height) in grey 0.5.
    void Exr(std::array<int, 4> data, int parts = 1) const {
        const std::string path = PathOf("in.exr");
        auto out = OIIO::ImageOutput::create(path);
        ASSERT_TRUE(out);
        std::vector<OIIO::ImageSpec> specs;
        for (int p = 0; p < parts; ++p) {
            OIIO::ImageSpec spec(data[2], data[3], 4, OIIO::TypeDesc::HALF);
            spec.x = data[0];
            spec.y = data[1];
            spec.full_x = spec.full_y = 0;
            spec.full_width = 64;
            spec.full_height = 48;
            spec.attribute("oiio:subimagename", "part" + std::to_string(p));
            specs.push_back(spec);
        }
        ASSERT_TRUE(out->open(path, parts, specs.data())) << out->geterror();
        const std::vector<float> grey(static_cast<std::size_t>(data[2] * data[3] * 4), 0.5f);
        for (int p = 0; p < parts; ++p) {
            if (p > 0) {
                ASSERT_TRUE(out->open(path, specs[static_cast<std::size_t>(p)], OIIO::ImageOutput::AppendSubimage));
            }
            ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, grey.data())) << out->geterror();
        }
        ASSERT_TRUE(out->close());
    }
    // A deep OpenEXR file: one sample of depth and colour per pixel.
    void DeepExr() const {
        const std::string path = PathOf("deep.exr");
        auto out = OIIO::ImageOutput::create(path);
        ASSERT_TRUE(out);
        OIIO::ImageSpec spec(4, 4, 5, OIIO::TypeDesc::FLOAT);
        spec.channelnames = {"R", "G", "B", "A", "Z"};
        spec.alpha_channel = 3;
        spec.z_channel = 4;
        spec.deep = true;
        ASSERT_TRUE(out->open(path, spec)) << out->geterror();
        OIIO::DeepData deep(spec);
        for (int p = 0; p < 16; ++p) {
            deep.set_samples(p, 1);
            for (int c = 0; c < 5; ++c) deep.set_deep_value(p, c, 0, 0.5f);
        }
        ASSERT_TRUE(out->write_deep_image(deep)) << out->geterror();
        ASSERT_TRUE(out->close());
    }
    void Sequence() const {
        std::filesystem::create_directory(dir_ / "seq");
        Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=24", "-frames:v", "24", "-start_number", "0",
                "seq/f_%03d.png"});
    }
};

const HostileCase kCases[] = {
    // OpenImageIO reports a GIF's alpha as a fifth channel of four.
    {"GifWithAlphaBeyondItsChannels",
     [](const HostileInputTest& t) {
         t.Ffmpeg({"-f", "lavfi", "-i", "color=c=0x0AC81E:size=64x48", "-frames:v", "1", "in.gif"});
     },
     {"in.gif", "--set", "AMOUNT=0", "-o", "out.png"}, 0, "", "out.png", "in.gif"},
    // ffmpeg turns a clip with a quarter-turn display matrix upright as it decodes.
    {"ClipShownAQuarterTurn",
     [](const HostileInputTest& t) {
         t.Clip();
         t.Ffmpeg({"-i", "clip.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90", "turned.mp4"});
     },
     {"turned.mp4", "--frames", "1", "--set", "AMOUNT=0", "-o", "out.png"}, 0, "", "out.png", "turned.mp4"},
    {"OutputNamingAFrameOfTheInputSequence", [](const HostileInputTest& t) { t.Sequence(); },
     {"seq/f_%03d.png", "--frames", "1", "-o", "./seq/f_000.png"}, 2,
     "the output './seq/f_000.png' is a frame of the input sequence 'seq/f_%03d.png'"},
    {"HalfAClip",
     [](const HostileInputTest& t) {
         t.Clip();
         t.Truncate("clip.mp4", t.ReadFile("clip.mp4").size() / 2);
     },
     {"clip.mp4", "-o", "out.mp4"}, 1, "cannot read all of 'clip.mp4': ffmpeg decoded "},
    // Matroska keeps no frame count: the duration's estimate and ffmpeg's error tell.
    {"HalfAMatroskaClip",
     [](const HostileInputTest& t) {
         t.Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-frames:v", "50", "-c:v", "libx264",
                   "clip.mkv"});
         t.Truncate("clip.mkv", t.ReadFile("clip.mkv").size() / 2);
     },
     {"clip.mkv", "-o", "out.mp4"}, 1, "cannot read all of 'clip.mkv': ffmpeg decoded "},
    {"SequenceMissingAFrame",
     [](const HostileInputTest& t) {
         t.Sequence();
         std::filesystem::remove(t.dir_ / "seq/f_010.png");
     },
     {"seq/f_%03d.png", "-o", "out.mp4"}, 1,
     "the image sequence 'seq/f_%03d.png' has no frame 10 ('seq/f_010.png'), but 13 frames follow"},
    {"SequenceRenderedUpToItsGap",
     [](const HostileInputTest& t) {
         t.Sequence();
         std::filesystem::remove(t.dir_ / "seq/f_010.png");
     },
     {"seq/f_%03d.png", "--frames", "10", "-o", "out.mkv"}, 0, "", "out.mkv", "", "64x48", 10},
    {"SequenceWithATruncatedFrame",
     [](const HostileInputTest& t) {
         t.Sequence();
         t.Truncate("seq/f_012.png", 300);
     },
     {"seq/f_%03d.png", "-o", "out.mp4"}, 1, "cannot read all of 'seq/f_%03d.png': ffmpeg decoded 23 of its 24 frames"},
    // OpenEXR: the picture is the display window, whatever part of it (or
    // more) the data window stores; one part of several with a note.
    {"ExrStoringPartOfWhatItShows", [](const HostileInputTest& t) { t.Exr({10, 20, 16, 8}); },
     {"in.exr", "--set", "AMOUNT=0", "-o", "out.png"}, 0, "", "out.png", "", "64x48", 1},
    {"ExrWithOverscan", [](const HostileInputTest& t) { t.Exr({-8, -6, 80, 60}); },
     {"in.exr", "--set", "AMOUNT=0", "-o", "out.png"}, 0, "", "out.png", "", "64x48", 1},
    {"ExrOfTwoParts", [](const HostileInputTest& t) { t.Exr({0, 0, 64, 48}, 2); },
     {"in.exr", "-o", "out.png"}, 0, "vornel: note: 'in.exr' holds 2 parts; rendering the first", "out.png", "",
     "64x48", 1},
    {"DeepExr", [](const HostileInputTest& t) { t.DeepExr(); }, {"deep.exr", "-o", "out.png"}, 1,
     "'deep.exr' holds deep samples (several per pixel), which cannot be rendered"},
    // A song's cover art is one picture, not a clip of the song's length.
    {"CoverArtOfASong",
     [](const HostileInputTest& t) {
         t.Ffmpeg({"-f", "lavfi", "-i", "color=c=0x0AC81E:size=32x32", "-frames:v", "1", "cover.png"});
         t.Ffmpeg({"-f", "lavfi", "-i", "sine=duration=5", "-i", "cover.png", "-map", "0", "-map", "1", "-c:a",
                   "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic", "song.mp3"});
     },
     {"song.mp3", "--set", "AMOUNT=0", "-o", "out.png"}, 0, "", "out.png", "cover.png", "32x32", 1},
    // Animated GIF and PNG files are clips, every frame rendered.
    {"AnimatedGif",
     [](const HostileInputTest& t) {
         t.Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=5", "-frames:v", "5", "in.gif"});
     },
     {"in.gif", "-o", "out.mp4"}, 0, "", "out.mp4", "", "64x48", 5},
    {"AnimatedPng",
     [](const HostileInputTest& t) {
         t.Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=5", "-frames:v", "5", "-f", "apng", "in.png"});
     },
     {"in.png", "-o", "out.mp4"}, 0, "", "out.mp4", "", "64x48", 5},
};

TEST_P(HostileInputTest, IsReadFaithfullyOrRefusedWithOneLine) {
    const HostileCase& c = GetParam();
    c.make(*this);
    if (HasFatalFailure()) return;
    const auto inputFiles = FileNames();
    const auto firstFrame = ReadFile("seq/f_000.png");

    std::vector<std::string> args{"render", "-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = Vornel(args);
    ASSERT_EQ(run.exitCode, c.exitCode);
    const std::string message = ToolMessage(run.err);
    if (*c.message) {
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "not one line";
    } else {
        EXPECT_EQ(message, "");
    }
    if (c.exitCode != 0) {
        EXPECT_EQ(FileNames(), inputFiles) << "an output or temporary file was left behind";
        EXPECT_EQ(ReadFile("seq/f_000.png"), firstFrame) << "an input frame was written over";
    }
    if (*c.output) {
        const auto got = DecodedFrames(PathOf(c.output), "rgba");
        ASSERT_FALSE(got.empty());
        if (*c.sameAs) {
            const auto expected = DecodedFrames(PathOf(c.sameAs), "rgba");
            ASSERT_LE(got.size(), expected.size());
            EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin())) << "not the input's picture";
        }
        if (*c.size) {
            const auto streams = Streams(PathOf(c.output));
            ASSERT_EQ(streams.size(), 1u);
            const std::string size = streams[0].at("width") + "x" + streams[0].at("height");
            EXPECT_EQ(size, c.size);
            const std::size_t frameBytes = std::stoul(streams[0].at("width")) * std::stoul(streams[0].at("height")) * 4;
            EXPECT_EQ(got.size(), frameBytes * static_cast<std::size_t>(c.frames));
        }
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Inputs, HostileInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

using OrientationTest = ToolTest;

// A picture stored on its side with Exif orientation 6 (a viewer turns it a
// quarter clockwise) is rendered as seen, and written upright.
TEST_F(OrientationTest, StoredOnItsSideIsRenderedAsSeen) {
    // Stored 3x2:  A B C     seen 2x3:  D A
    //              D E F                E B
    //                                   F C
    const std::vector<std::uint8_t> stored{10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0, 50, 0, 0, 60, 0, 0};
    const std::string path = PathOf("side.tif");
    auto out = OIIO::ImageOutput::create(path);
    OIIO::ImageSpec spec(3, 2, 3, OIIO::TypeDesc::UINT8);
    spec.attribute("Orientation", 6);
    ASSERT_TRUE(out->open(path, spec));
    ASSERT_TRUE(out->write_image(OIIO::TypeDesc::UINT8, stored.data()));
    ASSERT_TRUE(out->close());

    const auto run = Vornel({"render", "-q", "side.tif", "--set", "AMOUNT=0", "-o", "seen.png"});
    ASSERT_EQ(run.exitCode, 0);
    const auto streams = Streams(PathOf("seen.png"));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].at("width") + "x" + streams[0].at("height"), "2x3");
    const auto seen = DecodedFrames(PathOf("seen.png"), "rgba");
    std::vector<std::uint8_t> reds;
    for (std::size_t i = 0; i < seen.size(); i += 4) reds.push_back(seen[i]);
    EXPECT_EQ(reds, (std::vector<std::uint8_t>{40, 10, 50, 20, 60, 30}));
}

using OutputModeTest = ToolTest;

// A file written over keeps the permissions it had, whatever the format.
TEST_F(OutputModeTest, ReplacedOutputKeepsItsMode) {
    for (const std::string output : {"out.png", "out.raw", "out.mp4"}) {
        SCOPED_TRACE(output);
        WriteFile(output, {'o', 'l', 'd'});
        ASSERT_EQ(::chmod(PathOf(output).c_str(), 0600), 0);
        std::vector<std::string> args{"render", "-q", "--size", "16x16", "-o", output};
        if (output.ends_with(".raw")) {
            WriteFile("in.raw", std::vector<std::uint8_t>(16 * 16 * 4, 9));
            args = {"render", "-q", "in.raw", "--raw", "16x16", "--format", "argb8", "-o", output};
        }
        ASSERT_EQ(Vornel(args).exitCode, 0);
        struct stat info {};
        ASSERT_EQ(::stat(PathOf(output).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_NE(ReadFile(output).size(), 3u);
    }
}

}  // namespace
}  // namespace tool_test
