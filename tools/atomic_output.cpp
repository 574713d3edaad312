/*
 * Finds the file an output name leads to, gives the writer a temporary file to fill, and puts the
 * result in place when told to. The AtomicOutput constructor resolves the name once and keeps the
 * answer, and Commit acts on it: a rename for a new or regular file, a copy for anything written
 * in place. The caller fills the file at temporaryPath() and must have finished writing before it
 * calls Commit. Failures are thrown as ToolError under the name the user gave, not the resolved or
 * temporary path.
 */
#include "tools/atomic_output.h"

#include "tools/fd_io.h"
#include "tools/tool_error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vornel {

namespace {

// "dir/name.ext" -> ("dir/", "name", ".ext"); a leading dot is part of the name.
void SplitPath(const std::string& path, std::string& dir, std::string& stem, std::string& extension) {
    // "out/clip.tar.gz" gives "out/", "clip.tar" and ".gz"; ".hidden" gives the stem ".hidden" and
    // no extension. A path that ends in a slash gives an empty stem, which the AtomicOutput
    // constructor refuses.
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

std::string Why(const std::string& target, int error) {
    return "cannot write '" + target + "': " + std::strerror(error);
}

// Some file systems report a failed write only at close, so the result is checked before the
// output counts as written.
void CloseChecked(int fd, const std::string& target) {
    if (::close(fd) != 0) throw ToolError(Why(target, errno));
}

}  // namespace

OutputTarget ResolveOutput(const std::string& target) {
    std::string path = target;
    // Each pass follows one link. The limit ends a loop such as a -> b -> a, which is then
    // reported as ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            // This also covers a link whose target does not exist yet: path is that target by now,
            // so the file is created there and the link stays.
            if (errno == ENOENT) return {path, false};  // a new file
            throw ToolError(Why(target, errno));
        }
        // /proc/self/fd/N (what /dev/stdout leads to) is an open file of this
        // process, whatever it is: replacing it would not reach the reader.
        const bool processFile = path.starts_with("/proc/");
        if (!S_ISLNK(info.st_mode) || processFile) {
            // lstat described the link itself; stat describes the open file behind it, which the
            // folder test below needs.
            if (processFile && ::stat(path.c_str(), &info) != 0) throw ToolError(Why(target, errno));
            if (S_ISDIR(info.st_mode)) throw ToolError("cannot write '" + target + "': it is a folder");
            return {path, processFile || !S_ISREG(info.st_mode)};
        }
        // The buffer is two bytes longer than the reported length, so a completely filled one
        // means the link may have been cut off. A reported length of 10 gives 12 bytes, and a
        // result of 12 is read again. A length of zero says nothing, so 255 is assumed.
        std::vector<char> link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 2);
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0) throw ToolError(Why(target, errno));
        if (static_cast<std::size_t>(n) >= link.size()) continue;  // grew meanwhile: read it again
        std::string next(link.data(), static_cast<std::size_t>(n));
        // A relative link counts from the folder that holds it: "out/latest" pointing to "v2.png"
        // becomes "out/v2.png".
        if (!next.starts_with("/")) {
            const auto slash = path.find_last_of('/');
            if (slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        }
        path = next;
    }
    throw ToolError(Why(target, ELOOP));
}

namespace {

// The file a name leads to, links followed; "-" is the standard stream `fd`.
bool Identify(const std::string& name, int fd, struct stat& info) {
    return (name == "-" ? ::fstat(fd, &info) : ::stat(name.c_str(), &info)) == 0;
}

std::string Spoken(const std::string& name, const char* stream) {
    return name == "-" ? std::string(stream) : "'" + name + "'";
}

}  // namespace

void RefuseOutputOverInput(const std::string& output, const std::string& input) {
    struct stat out {}, in {};
    // A name that cannot be looked up has no identity to compare; an unreadable input is left for
    // whoever opens it to report.
    if (!Identify(output, STDOUT_FILENO, out) || !Identify(input, STDIN_FILENO, in)) return;
    // Inode numbers are unique only within one device, so both must match. This also catches hard
    // links and a standard stream redirected to the same file.
    if (out.st_dev == in.st_dev && out.st_ino == in.st_ino) {
        throw UsageError("the output " + Spoken(output, "(standard output)") + " is the input " +
                         Spoken(input, "(standard input)") + "; write the result elsewhere");
    }
}

int OpenInPlace(const OutputTarget& target, const std::string& displayName) {
    // Without O_CREAT the target must exist already. O_TRUNC matters when /dev/stdout leads to a
    // regular file: its old contents go.
    const int fd = ::open(target.path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw ToolError(Why(displayName, errno));
    return fd;
}

AtomicOutput::AtomicOutput(const std::string& target) : target_(target), resolved_(ResolveOutput(target)) {
    std::string dir, extension;
    // Stem and extension come from the name as given, not from the resolved path, so a link's own
    // extension chooses the format.
    SplitPath(target, dir, stem_, extension);
    if (stem_.empty()) throw ToolError("'" + target + "' is not a file name");
    // Beside the file it will replace, so the rename stays on one file
    // system; for an in-place target, in the temporary folder.
    folder_ = FolderOf(resolved_.path);
    if (resolved_.inPlace) {
        // An empty TMPDIR counts as unset.
        const char* tmp = std::getenv("TMPDIR");
        folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/";
    }
    temporary_ = std::make_unique<TemporaryFile>(folder_, stem_, extension);
}

AtomicOutput::~AtomicOutput() = default;

std::unique_ptr<TemporaryFile> AtomicOutput::MakeWorkFile(const std::string& name, const std::string& extension) const {
    return std::make_unique<TemporaryFile>(folder_, stem_ + "." + name, extension);
}

// On success the temporary path is no longer usable: the in-place branch even drops the object
// behind temporaryPath(). On failure temporary_ still owns the file, and the destructor removes
// it.
void AtomicOutput::Commit() {
    const std::string& temporary = temporary_->path();
    if (resolved_.inPlace) {
        const int from = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (from < 0) throw ToolError(Why(target_, errno));
        // -1 tells the handler below that the target was never opened, so only descriptors that
        // exist are closed.
        int to = -1;
        try {
            to = OpenInPlace(resolved_, target_);
            std::vector<char> chunk(std::size_t{1} << 20);
            while (const std::size_t n = ReadUpTo(from, chunk.data(), chunk.size(), "the finished output")) {
                WriteAll(to, chunk.data(), n, "'" + target_ + "'");
            }
        } catch (...) {
            ::close(from);
            if (to >= 0) ::close(to);
            throw;
        }
        ::close(from);
        // This stands outside the try block, so a failed close cannot lead to a second close of
        // the same descriptor.
        CloseChecked(to, target_);
        temporary_.reset();  // copied: the temporary file goes
        return;
    }
    // A full disk may only show when the data reaches it.
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ToolError(Why(target_, errno));
    if (::fsync(fd) != 0) {
        // close may overwrite errno, so the reason for the failed fsync is kept first.
        const int error = errno;
        ::close(fd);
        throw ToolError(Why(target_, error));
    }
    CloseChecked(fd, target_);
    // A file replaced keeps its permissions: a private file stays private.
    struct stat replaced {};
    // The mask drops the file type and keeps the permission bits: 0100600 becomes 0600. This comes
    // before the rename so that the target never appears with other permissions. With no file to
    // replace, the temporary file's own permissions stay.
    if (::stat(resolved_.path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        ::chmod(temporary.c_str(), replaced.st_mode & 07777) != 0) {
        throw ToolError(Why(target_, errno));
    }
    // The rename swaps the name in one step: a reader opening it gets the old file or the whole
    // new one.
    if (::rename(temporary.c_str(), resolved_.path.c_str()) != 0) {
        throw ToolError("cannot move the output into place as '" + target_ + "': " + std::strerror(errno));
    }
    // Only now may the file be kept; any earlier exception must still find it marked for removal.
    temporary_->Keep();
}

}  // namespace vornel
