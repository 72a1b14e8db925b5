/*
 * Replaces a file through a temporary sibling, and moves an unreadable file to a free name beside
 * it. replaceFileContents flushes the new bytes before it renames them over the target; a rename
 * that reached the disk before the data could leave a broken file after a crash. setFileAside
 * tries one name after another until a rename that refuses to overwrite succeeds. The helpers
 * report failures through errno, which the callers turn into log text.
 */
#include "platform/GESafeFile.h"

#include "base/GELog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ge {

namespace {

constexpr const char* kTemporarySuffix = ".tmp";
constexpr const char* kSetAsideSuffix = ".bad";

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const unsigned char* at, size_t left) {
    while (left > 0) {
        const ssize_t wrote = ::write(fd, at, left);
        // A signal arrived before any byte was written, so the same range is tried again.
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            // A result of 0 sets no errno, so EIO gives the caller's log a reason.
            if (wrote == 0) {
                errno = EIO;
            }
            return false;
        }
        // write may take only part of the range; the loop goes on with the rest.
        at += wrote;
        left -= static_cast<size_t>(wrote);
    }
    return true;
}

// The rename is only durable once the folder's entry is on disk too.
bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // EINVAL means that the file system cannot flush a folder, which is accepted.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

// Renames `from` to `to` unless `to` exists; false (errno EEXIST) when it does.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only these two codes mean that the flag or the call is unsupported; the others, EEXIST among
    // them, are real answers.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // File systems without the no-replace rename: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

} // namespace

bool replaceFileContents(const std::string& path, const void* data, size_t size, const char* who) {
    const std::string temporary = path + kTemporarySuffix;
    // A leftover of an interrupted write (or anything else under that name) is removed first, so the
    // new file is created fresh with our permissions.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        GELog("%s: cannot remove the old temporary file %s (%s)", who, temporary.c_str(), std::strerror(errno));
        return false;
    }
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        GELog("%s: cannot create %s (%s)", who, temporary.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, static_cast<const unsigned char*>(data), size) && ::fsync(fd) == 0;
    // Saved at once, because the close below may overwrite errno.
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        GELog("%s: cannot write %s (%s)", who, path.c_str(), std::strerror(error));
        ::unlink(temporary.c_str());
        return false;
    }
    // The new file is already in place here, so a failed folder flush is logged but still returns
    // true.
    if (!syncFolder(folderOf(path))) {
        GELog("%s: %s is written but its folder cannot be flushed (%s)", who, path.c_str(), std::strerror(errno));
    }
    return true;
}

bool setFileAside(const std::string& path, const char* who) {
    constexpr int kMaxSetAsideFiles = 1000;
    for (int n = 1; n <= kMaxSetAsideFiles; ++n) {
        std::string badPath = n == 1 ? path + kSetAsideSuffix : path + "." + std::to_string(n) + kSetAsideSuffix;
        if (renameWithoutReplacing(path, badPath)) {
            GELog("%s: %s cannot be read; set aside as %s", who, path.c_str(), badPath.c_str());
            return true;
        }
        // Only a taken name is worth another try; errno stays as it is for the log below.
        if (errno != EEXIST) {
            break;
        }
    }
    GELog("%s: %s cannot be read and cannot be set aside (%s)", who, path.c_str(), std::strerror(errno));
    return false;
}

} // namespace ge
