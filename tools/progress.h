// Progress of a render on standard error: frames done of total, frames per
// second and time left. On a terminal one line is redrawn a few times a
// second; elsewhere (a log file, a render farm's capture) a line of its own
// is written every few seconds. Nothing when the user has asked for quiet.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vornel {

enum class ProgressStyle { Off, Redrawn, Lines };

class Progress {
public:
    Progress(ProgressStyle style, std::optional<std::int64_t> total);
    ~Progress();  // ends the line it drew

    void FrameDone();
    // "48 frames in 3.2 s, 15.0 frames/s": what was done, for the closing line.
    std::string Summary() const;

private:
    void Draw(bool force);

    ProgressStyle style_;
    std::optional<std::int64_t> total_;
    std::int64_t done_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
    bool drew_ = false;
};

// Whether standard error is a terminal.
bool StderrIsTerminal();

}  // namespace vornel
