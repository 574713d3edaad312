// Runs the built vornel program the way a user's shell would, but without a
// shell: an argument vector, optional bytes on standard input, and standard
// output and error captured whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool_test {

struct RunResult {
    int exitCode = -1;
    std::vector<std::uint8_t> out;
    std::string err;
};

struct RunOptions {
    std::vector<std::uint8_t> input;   // written to the program's standard input
    std::string workingDirectory;      // empty: this process's
    std::vector<std::string> environment;  // replaces PATH etc. when not empty
};

// argv[0] is an absolute path or looked up in PATH.
RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// The vornel program built with these tests.
std::string VornelPath();

}  // namespace tool_test
