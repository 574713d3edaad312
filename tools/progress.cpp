#include "tools/progress.h"

#include <cstdio>
#include <unistd.h>

namespace vornel {

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

Progress::Progress(bool enabled, std::optional<std::int64_t> total)
    : enabled_(enabled), total_(total), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

Progress::~Progress() {
    if (!enabled_) return;
    Draw(true);
    if (drew_) std::fputc('\n', stderr);
}

void Progress::FrameDone() {
    ++done_;
    if (enabled_) Draw(false);
}

void Progress::Draw(bool force) {
    const auto now = std::chrono::steady_clock::now();
    // A few redraws a second are enough to read, and cost nothing.
    if (!force && now - lastDraw_ < std::chrono::milliseconds(200)) return;
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double fps = seconds > 0 ? static_cast<double>(done_) / seconds : 0.0;
    char line[160];
    if (total_ && *total_ > 0) {
        const std::int64_t left = *total_ > done_ ? *total_ - done_ : 0;
        const auto eta = fps > 0 ? static_cast<long long>(static_cast<double>(left) / fps + 0.5) : 0LL;
        std::snprintf(line, sizeof line, "\rframe %lld of %lld  %.1f fps  %lld:%02lld left ",
                      static_cast<long long>(done_), static_cast<long long>(*total_), fps, eta / 60, eta % 60);
    } else {
        std::snprintf(line, sizeof line, "\rframe %lld  %.1f fps ", static_cast<long long>(done_), fps);
    }
    std::fputs(line, stderr);
    std::fflush(stderr);
    drew_ = true;
}

}  // namespace vornel
