/*
 * Gives each test a new folder below the system's temporary one and deletes it with its contents
 * afterwards. The file helpers resolve names against that folder and Vornel runs the tool inside
 * it, so a relative name means the same file to both.
 */
#include "tool_test_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tool_test {

void ToolTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vornel-tool-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
}

void ToolTest::TearDown() {
    // A folder that cannot be removed does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void ToolTest::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream file(dir_ / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ToolTest::ReadFile(const std::string& name) const {
    std::ifstream file(dir_ / name, std::ios::binary);
    // A file that cannot be opened reads as empty, with no failure reported here.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ToolTest::FileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, and tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ToolTest::Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".partial") != std::string::npos) names.push_back(entry.path().string());
    }
    return names;
}

void ToolTest::OpenToEveryone() const {
    // mkdtemp makes the folder for its owner alone.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::all);
    }
}

RunResult ToolTest::Vornel(const std::vector<std::string>& args, RunOptions options) const {
    std::vector<std::string> argv{VornelPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    // Replaces any working directory the caller set in options.
    options.workingDirectory = dir_.string();
    return RunProgram(argv, options);
}

}  // namespace tool_test
