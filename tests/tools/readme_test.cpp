// The parameter list in README.md is what `vornel params` prints, so the
// documentation follows the parameter table; its links lead somewhere.
#include "tool_test_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

namespace {

// The README and the program's output are compared byte for byte, so a changed space or line order
// fails as surely as a missing parameter.
TEST(ReadmeTest, ParameterListIsWhatVornelParamsPrints) {
    std::ifstream file(VORNEL_README);
    ASSERT_TRUE(file) << "cannot read " << VORNEL_README;
    const std::string readme{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The markers take in the code fence and its line breaks, so what lies between them is the
    // bare output, its last newline included.
    const std::string begin = "<!-- vornel params: begin -->\n```text\n";
    const std::string end = "```\n<!-- vornel params: end -->";
    const std::size_t start = readme.find(begin);
    ASSERT_NE(start, std::string::npos) << "no '" << begin << "' in README.md";
    // Searching from the begin marker keeps stop past start, so the subtraction below cannot wrap
    // round.
    const std::size_t stop = readme.find(end, start);
    ASSERT_NE(stop, std::string::npos) << "no '" << end << "' in README.md";
    // The begin marker is 38 bytes long: with start 100 and stop 500 the list is the 362 bytes
    // from 138 on.
    const std::string listed = readme.substr(start + begin.size(), stop - start - begin.size());

    const auto result = tool_test::RunProgram({tool_test::VornelPath(), "params"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(listed, std::string(result.out.begin(), result.out.end()))
        << "README.md's list is out of date: paste the output of 'vornel params' between its markers";
}

// Every picture and file the README links to is in the repository, and
// every link inside it names one of its headings (as GitHub spells them).
TEST(ReadmeTest, LinksLeadToFilesAndHeadingsThatExist) {
    std::ifstream file(VORNEL_README);
    ASSERT_TRUE(file) << "cannot read " << VORNEL_README;
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    std::vector<std::string> anchors;
    // Inside a fenced block a line that starts with # is no heading, so it must not become an
    // anchor.
    bool inCode = false;
    for (const std::string& line : lines) {
        if (line.starts_with("```")) inCode = !inCode;
        if (inCode || !line.starts_with("#")) continue;
        std::string anchor;
        // The hashes go with everything up to the first space. "## Build & run" becomes
        // "build--run": the & is dropped and both spaces around it turn into hyphens.
        for (const char c : line.substr(line.find(' ') + 1)) {
            if (std::isalnum(static_cast<unsigned char>(c))) anchor += static_cast<char>(std::tolower(c));
            else if (c == ' ' || c == '-') anchor += '-';
        }
        anchors.push_back(anchor);
    }
    const std::filesystem::path folder = std::filesystem::path(VORNEL_README).parent_path();
    // A second pass, because a link may point to a heading further down.
    for (const std::string& line : lines) {
        // Pictures match too, since they also hold "](". A target that is not closed on its own
        // line ends the search of that line.
        for (auto at = line.find("]("); at != std::string::npos; at = line.find("](", at + 2)) {
            const auto end = line.find(')', at);
            if (end == std::string::npos) break;
            const std::string target = line.substr(at + 2, end - at - 2);
            if (target.starts_with("http")) continue;
            if (target.starts_with("#")) {
                EXPECT_NE(std::find(anchors.begin(), anchors.end(), target.substr(1)), anchors.end())
                    << "no heading for the link " << target;
            } else {
                // Targets are taken relative to the README's own folder, not to where the test
                // runs.
                EXPECT_TRUE(std::filesystem::exists(folder / target)) << "README.md links to " << target << ", which is missing";
            }
        }
    }
}

}  // namespace
