// What a user meets first: --version, each command's --help, presets by the
// start of their names, and the closing line of a render.
#include "tool_test_fixture.h"

#include <gtest/gtest.h>

namespace tool_test {
namespace {

using UsageTest = ToolTest;

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST_F(UsageTest, VersionAndEachCommandsHelp) {
    const auto version = Vornel({"--version"});
    ASSERT_EQ(version.exitCode, 0) << version.err;
    EXPECT_TRUE(Text(version.out).starts_with("vornel 0.")) << Text(version.out);
    EXPECT_EQ(Text(version.out).find('\n'), version.out.size() - 1);

    for (const char* command : {"params", "about", "render"}) {
        const auto help = Vornel({command, "--help"});
        ASSERT_EQ(help.exitCode, 0) << help.err;
        EXPECT_TRUE(Text(help.out).starts_with(std::string("usage: vornel ") + command)) << Text(help.out);
    }
}

TEST_F(UsageTest, APresetIsFoundByTheStartOfItsNameOrOfAWord) {
    // (The last spells "dañada" decomposed: "n" and a combining tilde.)
    const std::pair<const char*, const char*> cases[] = {{"cinta", "Cinta danada"}, {"crt", "Televisor CRT"},
                                                         {"BLANCO", "Blanco y negro"},
                                                         {"cinta dan\xcc\x83" "ada", "Cinta danada"}};
    for (const auto& [start, name] : cases) {
        const auto byStart = Vornel({"render", "--size", "16x12", "--preset", start, "-o", "start.png", "-q"});
        ASSERT_EQ(byStart.exitCode, 0) << byStart.err;
        const auto byName = Vornel({"render", "--size", "16x12", "--preset", name, "-o", "name.png", "-q"});
        ASSERT_EQ(byName.exitCode, 0) << byName.err;
        EXPECT_EQ(ReadFile("start.png"), ReadFile("name.png")) << start;
    }
}

TEST_F(UsageTest, ARenderEndsWithOneLineThatSaysWhatWasWritten) {
    // Standard error is not a terminal here: no redrawn progress line.
    const auto run = Vornel({"render", "--size", "16x12", "--frames", "3", "-o", "card.mkv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err.starts_with("vornel: wrote 'card.mkv': 3 frames in ")) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;

    const auto quiet = Vornel({"render", "--size", "16x12", "-o", "card.png", "-q"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
}

}  // namespace
}  // namespace tool_test
