// An output file that appears only when it is complete: everything is written
// to a temporary file beside the target (same folder, same extension, so
// writers that choose a format by extension still do), which is renamed onto
// the target on success and removed otherwise, including on Ctrl-C (see
// signal_cleanup.h).
//
// A symbolic link is followed: its target is replaced, the link stays. A
// target that exists and is no regular file (a device, a FIFO, a terminal,
// /dev/stdout) is written in place and never replaced: the temporary file
// then lies in the temporary folder and is copied into the target at the end.
#pragma once

#include <string>

namespace vornel {

struct OutputTarget {
    std::string path;      // the file finally written, links followed
    bool inPlace = false;  // exists and is no regular file
};

// Where output named `target` goes; throws ToolError for a folder or a loop of links.
OutputTarget ResolveOutput(const std::string& target);

// Throws ToolError when `output` is the same file as `input` (by device and
// inode, however either is spelled); a missing output is never the input.
void RefuseOutputOverInput(const std::string& output, const std::string& input);

// Opens an in-place target for writing; throws ToolError naming `displayName`.
int OpenInPlace(const OutputTarget& target, const std::string& displayName);

class AtomicOutput {
public:
    explicit AtomicOutput(const std::string& target);  // creates the temporary file
    ~AtomicOutput();                                    // removes it unless committed
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    const std::string& temporaryPath() const { return temporary_; }
    const std::string& target() const { return target_; }  // as named, for messages

    // Puts the finished temporary file in place: flushed to disk and renamed
    // onto the target, or copied into an in-place target with every write
    // checked. Throws ToolError on failure; the temporary file goes either way.
    void Commit();

private:
    std::string target_;
    OutputTarget resolved_;
    std::string temporary_;
    bool committed_ = false;
};

}  // namespace vornel
