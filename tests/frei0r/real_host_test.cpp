// vornel.so in the hosts people use on Linux: ffmpeg's frei0r filter and
// melt, loading it from the build tree through FREI0R_PATH. Their frames are
// compared byte for byte, as raw straight RGBA, with `vornel render` of the
// same decoded frames.
#include "host_test_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using frei0r_test::Bytes;
using frei0r_test::FrameTime;
using frei0r_test::StraightTestFrame;

constexpr int kWidth = 64;  // ffmpeg pads the rows of frames whose width is not a multiple of 16
constexpr int kHeight = 48;
constexpr int kFrames = 5;

class RealHostTest : public frei0r_test::HostTest {
protected:
    // clip.mov: kFrames frames of straight RGBA at `rate`, losslessly, and
    // its decoded frames as in_001.png ... for vornel.
    void MakeClip(const std::string& rate) {
        for (int k = 0; k < kFrames; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "card_%03d.png", k + 1);
            WritePng(name, StraightTestFrame(kWidth, kHeight, k), kWidth, kHeight);
        }
        auto made = Ffmpeg({"-framerate", rate, "-i", "card_%03d.png", "-c:v", "png", "clip.mov"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        auto decoded = Ffmpeg({"-i", "clip.mov", "in_%03d.png"});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    }

    // ffmpeg's frames through frei0r=vornel:<params>, as raw RGBA on standard output.
    tool_test::RunResult FilterWithFfmpeg(const std::string& input, const std::string& params) const {
        return Ffmpeg({"-i", input, "-vf", "frei0r=filter_name=vornel:filter_params=" + params, "-f", "rawvideo",
                       "-pix_fmt", "rgba", "-"});
    }
};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

FrameTime Frames(int step, int scale) {
    return [=](int k) { return std::to_string(k * step) + "," + std::to_string(step) + "," + std::to_string(scale); };
}

struct FfmpegCase {
    const char* what;
    std::string rate;     // the clip's
    std::string params;   // frei0r=vornel:<params>
    FrameTime time;       // vornel render --time of frame k
    std::vector<std::string> settings;
};

TEST_F(RealHostTest, FfmpegRendersTheFramesVornelRenders) {
    const FfmpegCase cases[] = {
        {"a preset by name", "25", "Cinta danada|25|1000", Frames(1, 25), {"--preset", "Cinta danada"}},
        {"sliders by position after a preset number", "25", "3|25|1000|0.6|0.75|0|0.3|1",
         Frames(1, 25),
         {"--preset", "3", "--set", "AMOUNT=60", "--set", "COLOR_BLEED=150", "--set", "HORIZONTAL_BLUR=0", "--set",
          "GLOW=30", "--set", "SATURATION=200"}},
        {"at 29.97 frames a second", "30000/1001", "Magenta|29.97|1000", Frames(1001, 30000), {"--preset", "Magenta"}},
        {"at 30000/1001 frames a second", "30000/1001", "6|30000/1001|1000", Frames(1001, 30000), {"--preset", "6"}},
        {"without a frame rate: the time in milliseconds", "25", "Blanco y negro|0|1000",
         [](int k) { return std::to_string(40 * k) + ",1,1000"; }, {"--preset", "Blanco y negro"}},
    };
    for (const FfmpegCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeClip(c.rate);
        const auto filtered = FilterWithFfmpeg("clip.mov", c.params);
        ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
        EXPECT_EQ(filtered.err, "");
        ASSERT_EQ(filtered.out.size(), static_cast<std::size_t>(kWidth * kHeight * 4 * kFrames));
        const Bytes rendered = VornelFrames(kFrames, c.time, c.settings);
        ASSERT_EQ(filtered.out.size(), rendered.size());
        EXPECT_TRUE(filtered.out == rendered);
        EXPECT_FALSE(filtered.out == DecodeToRgba("clip.mov")) << "the look changed the clip";
    }
}

TEST_F(RealHostTest, MeltRendersTheFramesVornelRendersWithNamedParameters) {
    MakeClip("25");
    // Two threads without dropped frames: instances work side by side.
    const auto result = Melt({"clip.mov", "-filter", "frei0r.vornel", "preset=Televisor CRT", "frame_rate=25",
                              "color_bleed=0.6", "seed=0.0007", "amount=0.8", "-consumer", "avformat:melt.rgba",
                              "f=rawvideo", "pix_fmt=rgba", "real_time=-2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Bytes filtered = ReadFile("melt.rgba");
    ASSERT_EQ(filtered.size(), static_cast<std::size_t>(kWidth * kHeight * 4 * kFrames));
    const Bytes rendered = VornelFrames(
        kFrames, Frames(1, 25),
        {"--preset", "Televisor CRT", "--set", "COLOR_BLEED=120", "--set", "SEED=7", "--set", "AMOUNT=80"});
    EXPECT_TRUE(filtered == rendered);
}

struct BadValue {
    const char* what;
    std::string params;
    std::string said;
    std::string sameAs;  // params that give the same frames
};

TEST_F(RealHostTest, FfmpegGoesOnWithAClearWordAboutBadValues) {
    MakeClip("25");
    const BadValue cases[] = {
        {"an unknown preset name", "Cinta nueva|25|1000",
         "vornel: unknown preset 'Cinta nueva', keeping \"VHS clasico\"", "VHS clasico|25|1000"},
        {"a preset number beyond 8", "12|25|1000", "unknown preset '12'", "1|25|1000"},
        {"a slider above 1", "4|25|1000|1|1.5", "vornel: color_bleed 1.5 is outside 0 to 1; using 1 (200)",
         "4|25|1000|1|1"},
        {"a slider below 0", "4|25|1000|-0.2", "vornel: amount -0.2 is outside 0 to 1; using 0 (0)", "4|25|1000|0"},
        {"a slider that is not a number", "4|25|1000|1|nan", "vornel: color_bleed is not a number; keeping 0.325",
         "4|25|1000"},
        {"a frame rate that is not one", "4|25fps|1000", "vornel: frame_rate '25fps' is not a frame rate", "4|0|1000"},
    };
    for (const BadValue& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bad = FilterWithFfmpeg("clip.mov", c.params);
        ASSERT_EQ(bad.exitCode, 0) << bad.err;
        EXPECT_NE(bad.err.find(c.said), std::string::npos) << bad.err;
        const auto good = FilterWithFfmpeg("clip.mov", c.sameAs);
        ASSERT_EQ(good.exitCode, 0) << good.err;
        EXPECT_TRUE(bad.out == good.out);
    }
}

TEST_F(RealHostTest, TheSizeNoteNamesExactlyTheWidthsFfmpegShears) {
    // At amount 0 the filter passes an opaque frame through, so ffmpeg's
    // output equals its input unless ffmpeg handed over padded rows.
    for (const int width : {8, 16, 24, 30, 40, 48, 64, 328, 1080}) {
        SCOPED_TRACE(width);
        constexpr int kRows = 3;
        Bytes frame = StraightTestFrame(width, kRows, 0);
        for (std::size_t alpha = 3; alpha < frame.size(); alpha += 4) frame[alpha] = 255;
        WritePng("card.png", frame, width, kRows);
        const auto result = FilterWithFfmpeg("card.png", "1|0|1000|0");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const bool sheared = result.out != frame;
        const bool named = result.err.find("ffmpeg pads the rows") != std::string::npos;
        EXPECT_EQ(named, sheared) << result.err;
        if (!named) continue;
        // The note's way round it: ffmpeg's rows are whole at the padded width.
        const std::size_t from = result.err.find("-vf \"") + 5;
        const std::string chain = result.err.substr(from, result.err.find('"', from) - from);
        std::string filters = chain;
        filters.replace(filters.find("vornel:..."), 10, "filter_name=vornel:filter_params=1|0|1000|0");
        const auto padded = Ffmpeg({"-i", "card.png", "-vf", filters, "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
        ASSERT_EQ(padded.exitCode, 0) << padded.err;
        EXPECT_TRUE(padded.out == frame) << chain;
    }
}

TEST_F(RealHostTest, MeltGoesOnWithAClearWordAboutBadValues) {
    MakeClip("25");
    const auto result = Melt({"clip.mov", "-filter", "frei0r.vornel", "preset=Cinta nueva", "frame_rate=25",
                              "line_count=5", "-consumer", "avformat:melt.rgba", "f=rawvideo", "pix_fmt=rgba",
                              "real_time=0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Once for each instance (melt makes two here), though melt sets every
    // parameter before every one of the five frames.
    for (const char* said : {"vornel: unknown preset 'Cinta nueva'", "vornel: line_count 5 is outside 0 to 1; using 1 (1080)"}) {
        EXPECT_GE(Count(result.err, said), 1u) << result.err;
        EXPECT_LE(Count(result.err, said), 2u) << result.err;
    }
    const Bytes filtered = ReadFile("melt.rgba");
    EXPECT_TRUE(filtered == VornelFrames(kFrames, Frames(1, 25), {"--set", "LINE_COUNT=1080"}));
}

TEST_F(RealHostTest, CmakeInstallPutsTheFilterWhereFrei0rHostsLook) {
    const auto installed = tool_test::RunProgram({VORNEL_CMAKE, "--install", VORNEL_BUILD_DIR, "--prefix", dir_.string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    ASSERT_TRUE(Exists("lib/frei0r-1/vornel.so"));
    ASSERT_TRUE(Exists("bin/vornel"));

    // ffmpeg finds the installed copy as it finds the build tree's.
    MakeClip("25");
    tool_test::RunOptions options;
    options.workingDirectory = dir_.string();
    options.environment = HostEnvironment();
    options.environment.back() = "FREI0R_PATH=" + PathOf("lib/frei0r-1");
    const auto filtered = tool_test::RunProgram(
        {VORNEL_FFMPEG_PROGRAM, "-nostdin", "-hide_banner", "-loglevel", "error", "-i", "clip.mov", "-vf", "frei0r=vornel:7|25|1000",
         "-f", "rawvideo", "-pix_fmt", "rgba", "-"},
        options);
    ASSERT_EQ(filtered.exitCode, 0) << filtered.err;
    EXPECT_TRUE(filtered.out == VornelFrames(kFrames, Frames(1, 25), {"--preset", "7"}));
}

}  // namespace
