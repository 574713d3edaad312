/*
 * Runs the host programs and the vornel tool in the test's folder and brings their pictures to raw
 * RGBA bytes, so tests can compare them byte for byte. The host wrappers go through RunHost, which
 * adds the environment that leads hosts to the built filter. WritePng and DecodeToRgba convert
 * between bytes and image files with ffmpeg, and VornelFrames renders numbered input files that
 * must already be in the folder.
 */
#include "host_test_fixture.h"

#include <cstdio>
#include <string_view>

extern char** environ;

namespace frei0r_test {

Bytes StraightTestFrame(int width, int height, int variant) {
    Bytes rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
            // Ramps from 0 in the first column to 255 in the last: at width 40, x = 20 gives 5100
            // / 39 = 130. A single column divides by 1 in place of 0.
            p[0] = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
            // Squares of 4 by 4 pixels alternate between 30 and 230. Only whether variant is odd
            // or even matters; an odd one swaps the two values.
            p[2] = static_cast<std::uint8_t>(((x / 4 + y / 4 + variant) % 2) * 200 + 30);
            p[3] = static_cast<std::uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
        }
    }
    return rgba;
}

std::vector<std::string> HostTest::HostEnvironment() const {
    const std::string preload = VORNEL_HOST_PRELOAD;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable = *entry;
        // Inherited values of the variables set below are left out, so each occurs once.
        // LD_PRELOAD and ASAN_OPTIONS are replaced only if there is a library to preload.
        const bool replaced = variable.starts_with("FREI0R_PATH=") || variable.starts_with("GST_REGISTRY=") ||
                              (!preload.empty() && (variable.starts_with("LD_PRELOAD=") || variable.starts_with("ASAN_OPTIONS=")));
        if (!replaced) environment.emplace_back(variable);
    }
    if (!preload.empty()) {
        environment.push_back("LD_PRELOAD=" + preload);
        environment.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    }
    environment.push_back("FREI0R_PATH=" VORNEL_FREI0R_DIR);  // last, so a test can point it elsewhere
    return environment;
}

// A host program run in the test's folder with the test's environment,
// `extra` set before it.
tool_test::RunResult HostTest::RunHost(std::vector<std::string> argv, const std::vector<std::string>& args,
                                       const std::vector<std::string>& extra) const {
    argv.insert(argv.end(), args.begin(), args.end());
    tool_test::RunOptions options;
    options.workingDirectory = dir_.string();
    options.environment = HostEnvironment();
    // Extra variables go to the front, which keeps FREI0R_PATH the last entry.
    options.environment.insert(options.environment.begin(), extra.begin(), extra.end());
    return tool_test::RunProgram(argv, options);
}

tool_test::RunResult HostTest::Ffmpeg(const std::vector<std::string>& args) const {
    // -y lets a test write the same file names again, and -nostdin keeps ffmpeg from reading the
    // terminal.
    return RunHost({VORNEL_FFMPEG_PROGRAM, "-nostdin", "-hide_banner", "-loglevel", "error", "-y"}, args);
}

tool_test::RunResult HostTest::Melt(const std::vector<std::string>& args) const {
    return RunHost({VORNEL_MELT_PROGRAM, "-quiet"}, args);
}

tool_test::RunResult HostTest::MeltWithin(int seconds, const std::vector<std::string>& args) const {
    // If melt does not end on the first signal, timeout kills it ten seconds later.
    return RunHost({"timeout", "--kill-after=10", std::to_string(seconds), VORNEL_MELT_PROGRAM, "-quiet"}, args);
}

tool_test::RunResult HostTest::GstLaunch(const std::vector<std::string>& pipeline) const {
    return RunHost({VORNEL_GST_LAUNCH_PROGRAM, "-q"}, pipeline, {"GST_REGISTRY=" + PathOf("gst-registry.bin")});
}

void HostTest::WritePng(const std::string& name, const Bytes& rgba, int width, int height) const {
    const std::string raw = name + ".rgba";
    WriteFile(raw, rgba);
    // Raw pixels have no header, so the format and size are given before the input; -update 1
    // writes a single file and not a numbered series.
    const auto result = Ffmpeg({"-f", "rawvideo", "-pix_fmt", "rgba", "-video_size",
                                std::to_string(width) + "x" + std::to_string(height), "-i", raw, "-frames:v", "1",
                                "-update", "1", name});
    // A fatal failure returns from this helper only; the calling test goes on.
    ASSERT_EQ(result.exitCode, 0) << result.err;
}

Bytes HostTest::DecodeToRgba(const std::string& name) const {
    const auto result = Ffmpeg({"-i", name, "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

Bytes HostTest::VornelFrames(int count, const FrameTime& time, const std::vector<std::string>& settings) const {
    for (int k = 0; k < count; ++k) {
        char input[32];
        char output[32];
        std::snprintf(input, sizeof input, "in_%03d.png", k + 1);
        std::snprintf(output, sizeof output, "vornel_%03d.png", k + 1);
        std::vector<std::string> args{"render", input, "-o", output, "--time", time(k), "-q"};
        args.insert(args.end(), settings.begin(), settings.end());
        const auto result = Vornel(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // An empty result makes the caller's size comparison fail as well.
        if (result.exitCode != 0) return {};
    }
    // ffmpeg reads the numbered files until one is missing, so count must not shrink between calls
    // in one test, or older frames would be read too.
    return DecodeToRgba("vornel_%03d.png");
}

}  // namespace frei0r_test
