// The one kind of failure the tool reports to its user: a message that says
// what is wrong, printed on one line before a non-zero exit.
#pragma once

#include <stdexcept>
#include <string>

namespace vornel {

class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

// A mistake in the command line itself; the tool also points at --help.
class UsageError : public ToolError {
public:
    explicit UsageError(const std::string& message) : ToolError(message) {}
};

}  // namespace vornel
