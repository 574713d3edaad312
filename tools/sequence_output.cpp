/*
 * Splits an output name into the text before and after one frame number, then uses those parts
 * both ways: to build the name of a numbered frame and to read the number back from a file name.
 * The sink holds such a pattern and a running number, and each write goes to a temporary path that
 * is committed under the frame's final name. Without overwrite, existing files are refused up
 * front when the frame count is known, and again before each frame.
 */
#include "tools/sequence_output.h"

#include "tools/atomic_output.h"
#include "tools/tool_error.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace vornel {

namespace {

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::optional<SequencePattern> SequencePattern::Parse(const std::string& path) {
    SequencePattern pattern;
    pattern.pattern_ = path;
    bool found = false;
    std::string* part = &pattern.before_;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            *part += path[i];
            continue;
        }
        if (i + 1 < path.size() && path[i + 1] == '%') {
            *part += '%';
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < path.size() && std::isdigit(static_cast<unsigned char>(path[end]))) ++end;
        // At most three width digits are accepted: in "%04d" end - i is 3, while "%1000d" gives 5
        // and stays literal text. This also keeps the stoi below within range.
        if (end >= path.size() || path[end] != 'd' || end - i > 4) {
            *part += path[i];  // a percent sign of the name
            continue;
        }
        if (found) throw UsageError("'" + path + "' has more than one frame number: give one, such as frame_%04d.png");
        found = true;
        pattern.width_ = end > i + 1 ? std::stoi(path.substr(i + 1, end - i - 1)) : 0;
        part = &pattern.after_;
        i = end;
    }
    if (!found) return std::nullopt;
    return pattern;
}

std::string SequencePattern::NameOf(std::int64_t number) const {
    std::string digits = std::to_string(number);
    // The width is a minimum: with width 4, 7 becomes "0007" and 12345 stays whole.
    if (static_cast<int>(digits.size()) < width_) digits.insert(0, static_cast<std::size_t>(width_) - digits.size(), '0');
    return before_ + digits + after_;
}

std::string SequencePattern::Folder() const {
    const auto slash = before_.find_last_of('/');
    return slash == std::string::npos ? std::string() : before_.substr(0, slash + 1);
}

std::optional<std::int64_t> SequencePattern::NumberOf(const std::string& fileName) const {
    const std::string before = before_.substr(Folder().size());
    const std::size_t fewest = static_cast<std::size_t>(std::max(width_, 1));
    // The length check keeps the prefix and suffix from overlapping in a short name, which would
    // make the digit count below wrap around.
    if (fileName.size() < before.size() + after_.size() + fewest || !fileName.starts_with(before) ||
        !fileName.ends_with(after_)) {
        return std::nullopt;
    }
    const std::string digits = fileName.substr(before.size(), fileName.size() - before.size() - after_.size());
    // Eighteen digits always fit in 64 bits, so stoll cannot overflow.
    if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(digits);
}

SequenceSink::SequenceSink(SequencePattern pattern, std::int64_t firstNumber,
                           std::optional<std::int64_t> expectedFrames, bool overwrite, const StillWriteOptions& options)
    : pattern_(std::move(pattern)), next_(firstNumber), overwrite_(overwrite), options_(options) {
    if (!IsStillImageOutputPath(pattern_.NameOf(firstNumber))) {
        throw UsageError("cannot write an image sequence as '" + pattern_.pattern() +
                         "': name the frames with an image format, such as frame_%04d.png, .tif, .exr, .dpx or .jpg");
    }
    if (!overwrite_ && expectedFrames) RefuseExisting(firstNumber, *expectedFrames);
}

void SequenceSink::RefuseExisting(std::int64_t number, std::int64_t count) const {
    std::int64_t existing = 0;
    std::string first;
    // Scans the whole range rather than stopping at the first hit, because the message gives a
    // total: three existing files read as the first name "and 2 more frames".
    for (std::int64_t n = number; n < number + count; ++n) {
        if (!Exists(pattern_.NameOf(n))) continue;
        if (existing++ == 0) first = pattern_.NameOf(n);
    }
    if (existing == 0) return;
    throw ToolError("'" + first + "'" +
                    (existing > 1 ? " and " + std::to_string(existing - 1) + " more frames" : std::string()) +
                    " of '" + pattern_.pattern() + (existing > 1 ? "' exist" : "' exists") +
                    " already; give --overwrite to replace them");
}

void SequenceSink::Write(const Frame& frame) {
    const std::string name = pattern_.NameOf(next_);
    if (!overwrite_) RefuseExisting(next_, 1);
    AtomicOutput file(name);
    WriteStill(file.temporaryPath(), name, frame, options_);
    file.Commit();
    // Advances only after the commit, so a frame that throws is not counted and its number is not
    // used up.
    ++next_;
    ++written_;
}

void SequenceSink::Finish() {
    if (written_ == 0) throw ToolError("no frame to write to '" + pattern_.pattern() + "'");
}

}  // namespace vornel
