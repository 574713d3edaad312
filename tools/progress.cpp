/*
 * Counts finished frames and reports them on standard error with the speed averaged since
 * construction. Each FrameDone may lead to a draw, but Draw drops calls that come too soon after
 * the last one, so callers can report every frame. The destructor finishes a redrawn line, and
 * Summary can be asked for separately at any time.
 */
#include "tools/progress.h"

#include <cstdio>
#include <unistd.h>

namespace vornel {

namespace {

// A few redraws a second are enough to read; a log gets a line now and then.
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);
constexpr auto kLineEvery = std::chrono::seconds(5);

}  // namespace

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

// lastDraw_ copies start_, so start_ must stay declared before it. It also holds the first output
// back for one full interval.
Progress::Progress(ProgressStyle style, std::optional<std::int64_t> total)
    : style_(style), total_(total), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

Progress::~Progress() {
    if (style_ != ProgressStyle::Redrawn) return;
    // Forced past the interval so the line ends on the final count; a render too short to have
    // drawn anything stays silent.
    if (drew_) Draw(true);
    if (drew_) std::fputc('\n', stderr);
}

void Progress::FrameDone() {
    ++done_;
    if (style_ != ProgressStyle::Off) Draw(false);
}

std::string Progress::Summary() const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char line[96];
    std::snprintf(line, sizeof line, "%lld frame%s in %.1f s, %.1f frames/s", static_cast<long long>(done_),
                  done_ == 1 ? "" : "s", seconds, seconds > 0 ? static_cast<double>(done_) / seconds : 0.0);
    return line;
}

void Progress::Draw(bool force) {
    const auto now = std::chrono::steady_clock::now();
    const bool redrawn = style_ == ProgressStyle::Redrawn;
    if (!force && now - lastDraw_ < (redrawn ? std::chrono::steady_clock::duration(kRedrawEvery)
                                             : std::chrono::steady_clock::duration(kLineEvery))) {
        return;
    }
    lastDraw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double fps = seconds > 0 ? static_cast<double>(done_) / seconds : 0.0;
    char line[160];
    const char* begin = redrawn ? "\r" : "";
    // The trailing space wipes the character left behind when the new text is one shorter, as from
    // 10:00 to 9:59.
    const char* end = redrawn ? " " : "\n";
    if (total_ && *total_ > 0) {
        // More frames than announced count as none left, not as a negative time.
        const std::int64_t left = *total_ > done_ ? *total_ - done_ : 0;
        // Rounded to whole seconds: 60 frames left at 8.0 fps is 7.5, shown as 0:08. Minutes are
        // not carried into hours.
        const auto eta = fps > 0 ? static_cast<long long>(static_cast<double>(left) / fps + 0.5) : 0LL;
        std::snprintf(line, sizeof line, "%sframe %lld of %lld  %.1f fps  %lld:%02lld left%s", begin,
                      static_cast<long long>(done_), static_cast<long long>(*total_), fps, eta / 60, eta % 60, end);
    } else {
        std::snprintf(line, sizeof line, "%sframe %lld  %.1f fps%s", begin, static_cast<long long>(done_), fps, end);
    }
    std::fputs(line, stderr);
    std::fflush(stderr);
    drew_ = true;
}

}  // namespace vornel
