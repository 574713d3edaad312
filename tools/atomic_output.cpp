#include "tools/atomic_output.h"

#include "tools/signal_cleanup.h"
#include "tools/tool_error.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel {

namespace {

// "dir/name.ext" -> ("dir/", "name", ".ext"); a leading dot is part of the name.
void SplitPath(const std::string& path, std::string& dir, std::string& stem, std::string& extension) {
    const auto slash = path.find_last_of('/');
    dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) {
        stem = name;
        extension.clear();
    } else {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
}

}  // namespace

AtomicOutput::AtomicOutput(const std::string& target) : target_(target) {
    std::string dir, stem, extension;
    SplitPath(target, dir, stem, extension);
    if (stem.empty()) throw ToolError("'" + target + "' is not a file name");
    std::string pattern = dir + "." + stem + ".partial-XXXXXX" + extension;
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        throw ToolError("cannot create an output file in '" + (dir.empty() ? std::string(".") : dir) +
                        "': " + std::strerror(errno));
    }
    // mkstemps makes the file private; give it the permissions of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    temporary_ = pattern;
    RegisterPendingFile(temporary_);
}

AtomicOutput::~AtomicOutput() {
    if (!committed_) ::unlink(temporary_.c_str());
    UnregisterPendingFile(temporary_);
}

void AtomicOutput::Commit() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw ToolError("cannot move the output into place as '" + target_ + "': " + std::strerror(errno));
    }
    committed_ = true;
    UnregisterPendingFile(temporary_);
}

}  // namespace vornel
