// Progress of a clip on standard error: frames done of total, frames per
// second and time left, redrawn on one line. Only when standard error is a
// terminal and the user has not asked for quiet.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace vornel {

class Progress {
public:
    Progress(bool enabled, std::optional<std::int64_t> total);
    ~Progress();  // ends the line it drew

    void FrameDone();

private:
    void Draw(bool force);

    bool enabled_;
    std::optional<std::int64_t> total_;
    std::int64_t done_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
    bool drew_ = false;
};

// Whether standard error is a terminal.
bool StderrIsTerminal();

}  // namespace vornel
