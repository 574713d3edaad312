// A named temporary file that goes away with its owner, and with the process
// on Ctrl-C (see signal_cleanup.h): ".NAME.partial-XXXXXX.EXT" in a given
// folder, created empty with the permissions of a new file.
#pragma once

#include <string>

namespace vornel {

class TemporaryFile {
public:
    // `folder` is empty or ends in '/'; throws ToolError if the file cannot be made.
    TemporaryFile(const std::string& folder, const std::string& name, const std::string& extension);
    ~TemporaryFile();  // removes the file unless it was kept
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Absolute or beginning with "./".
    const std::string& path() const { return path_; }
    // The file has been moved into place under another name: nothing to remove.
    void Keep();

private:
    std::string path_;
    bool kept_ = false;
};

// The folder part of `path` with its trailing '/', or "" for a bare name.
std::string FolderOf(const std::string& path);

}  // namespace vornel
