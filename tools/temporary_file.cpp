#include "tools/temporary_file.h"

#include "tools/signal_cleanup.h"
#include "tools/tool_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vornel {

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

TemporaryFile::TemporaryFile(const std::string& folder, const std::string& name, const std::string& extension) {
    // A relative folder starts with "./": a name that begins with '-' or '@'
    // is then no option or option file to the programs handed it.
    const std::string prefix = folder.starts_with("/") ? folder : "./" + folder;
    std::string pattern = prefix + "." + name + ".partial-XXXXXX" + extension;
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (fd < 0) {
        throw ToolError("cannot create an output file in '" + (folder.empty() ? std::string(".") : folder) +
                        "': " + std::strerror(errno));
    }
    // mkstemps makes the file private; give it the permissions of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    path_ = pattern;
    RegisterPendingFile(path_);
}

TemporaryFile::~TemporaryFile() {
    if (!kept_) ::unlink(path_.c_str());
    UnregisterPendingFile(path_);
}

void TemporaryFile::Keep() {
    kept_ = true;
    UnregisterPendingFile(path_);
}

}  // namespace vornel
