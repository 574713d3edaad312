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

#include "tools/temporary_file.h"

#include <memory>
#include <string>

namespace vornel {

struct OutputTarget {
    std::string path;      // the file finally written, links followed
    bool inPlace = false;  // exists and is no regular file
};

// Where output named `target` goes; throws ToolError for a folder or a loop of links.
OutputTarget ResolveOutput(const std::string& target);

// Throws UsageError when `output` is the same file as `input` (by device and
// inode, however either is spelled; "-" is the standard stream); a missing
// output is never the input.
void RefuseOutputOverInput(const std::string& output, const std::string& input);

// Opens an in-place target for writing; throws ToolError naming `displayName`.
int OpenInPlace(const OutputTarget& target, const std::string& displayName);

class AtomicOutput {
public:
    explicit AtomicOutput(const std::string& target);  // creates the temporary file
    ~AtomicOutput();                                    // removes it unless committed
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    const std::string& temporaryPath() const { return temporary_->path(); }
    const std::string& target() const { return target_; }  // as named, for messages

    // A further temporary file beside this one, for work on the way to it
    // (NAME is added to the target's name; EXT chooses a format).
    std::unique_ptr<TemporaryFile> MakeWorkFile(const std::string& name, const std::string& extension) const;

    // Puts the finished temporary file in place: flushed to disk and renamed
    // onto the target, or copied into an in-place target with every write
    // checked. Throws ToolError on failure; the temporary file goes either way.
    void Commit();

private:
    std::string target_;
    OutputTarget resolved_;
    std::string folder_;  // where the temporary files lie
    std::string stem_;
    std::unique_ptr<TemporaryFile> temporary_;
};

}  // namespace vornel
