// The parameter list in README.md is what `vornel params` prints, so the
// documentation follows the parameter table.
#include "tool_test_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(ReadmeTest, ParameterListIsWhatVornelParamsPrints) {
    std::ifstream file(VORNEL_README);
    ASSERT_TRUE(file) << "cannot read " << VORNEL_README;
    const std::string readme{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string begin = "<!-- vornel params: begin -->\n```text\n";
    const std::string end = "```\n<!-- vornel params: end -->";
    const std::size_t start = readme.find(begin);
    ASSERT_NE(start, std::string::npos) << "no '" << begin << "' in README.md";
    const std::size_t stop = readme.find(end, start);
    ASSERT_NE(stop, std::string::npos) << "no '" << end << "' in README.md";
    const std::string listed = readme.substr(start + begin.size(), stop - start - begin.size());

    const auto result = tool_test::RunProgram({tool_test::VornelPath(), "params"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(listed, std::string(result.out.begin(), result.out.end()))
        << "README.md's list is out of date: paste the output of 'vornel params' between its markers";
}

}  // namespace
