// Runs the built vornel program the way a user's shell would, but without a
// shell: an argument vector, optional bytes on standard input, and standard
// output and error captured whole. A run can also be given the conditions of
// a hostile system: another user, resource limits, and a private mount
// namespace with mounts of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace tool_test {

struct RunResult {
    int exitCode = -1;  // or 128 + the signal that ended it
    std::vector<std::uint8_t> out;
    std::string err;
    long maxResidentKiB = 0;  // the program's peak memory, children included
};

// A mount made in the run's own mount namespace, gone when the run ends.
struct PrivateMount {
    std::string source;
    std::string target;
    std::string type;   // empty for a bind mount
    std::string data;   // e.g. "size=64k" for tmpfs
};

struct RunOptions {
    std::vector<std::uint8_t> input;   // written to the program's standard input
    std::string workingDirectory;      // empty: this process's
    std::vector<std::string> environment;  // replaces PATH etc. when not empty
    std::vector<std::string> extraEnvironment;  // NAME=VALUE added to (or replacing in) the environment
    std::optional<uid_t> user;                      // run as this user and its group (needs root)
    std::vector<std::pair<int, rlim_t>> limits;     // RLIMIT_..., both soft and hard
    std::vector<PrivateMount> mounts;               // needs root, see PrivateMountsAvailable
};

// argv[0] is an absolute path or looked up in PATH. When the test fails, every
// run it made is printed with its exit status and standard error.
RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// The vornel program built with these tests.
std::string VornelPath();

// Whether this process may make private mount namespaces (as root, where the
// system allows it).
bool PrivateMountsAvailable();

// The user that owns nothing, for runs whose limits root would not feel.
inline constexpr uid_t kNobody = 65534;

// For runs into a library's known leaks (library_leaks.supp): the leak
// check with whole allocation stacks, so the suppressions can match them.
// The sanitizer build's programs read these; the others ignore them.
std::vector<std::string> WithLibraryLeaksSuppressed();

// True in the AddressSanitizer build, whose programs cannot start under a
// small address-space limit.
constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

// What the tool itself wrote to standard error. A sanitizer build lets the
// libraries' own complaints through as well (nothing in it may hold standard
// error back), so there it is the lines from the tool's first "vornel: " on.
std::string ToolMessage(const std::string& err);

}  // namespace tool_test
