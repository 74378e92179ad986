#include "platform/host/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace pc::folder_files {
namespace {

static_assert(kCurrentFolder == AT_FDCWD);

constexpr int kNewFile = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

Identity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

int openFolder(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void closeFolder(int folder) {
    ::close(folder);
}

bool identify(int folder, Identity& identity) {
    struct stat status {};
    if (fstat(folder, &status) != 0) {
        return false;
    }
    identity = identityOf(status);
    return true;
}

bool lock(int folder) {
    return flock(folder, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

std::string removeMatching(int folder, bool (*matches)(const std::string& name)) {
    DIR* entries = fdopendir(dup(folder));
    if (entries == nullptr) {
        return std::generic_category().message(errno);
    }
    std::string problem;
    errno = 0;
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (!matches(name)) {
            continue;
        }
        if (unlinkat(folder, name.c_str(), 0) != 0 &&
            (errno != EISDIR || unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)) {
            problem = "'" + name + "' of an earlier run cannot be removed (" +
                      std::generic_category().message(errno) + ")";
            break;
        }
        errno = 0;
    }
    if (problem.empty() && errno != 0) {
        problem = std::generic_category().message(errno);
    }
    closedir(entries);
    return problem;
}

bool stillNamed(int folder, const std::string& path, const Identity& identity) {
    struct stat opened {};
    struct stat named {};
    return fstat(folder, &opened) == 0 && opened.st_nlink > 0 && stat(path.c_str(), &named) == 0 &&
           identityOf(named) == identity;
}

int createFile(int folder, const std::string& name) {
    return openat(folder, name.c_str(), kNewFile, 0644);
}

bool rename(int folder, const std::string& from, const std::string& to) {
    return renameat(folder, from.c_str(), folder, to.c_str()) == 0;
}

void remove(int folder, const std::string& name) {
    unlinkat(folder, name.c_str(), 0);
}

bool identifyEntry(int folder, const std::string& name, Identity& identity) {
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    identity = identityOf(status);
    return true;
}

bool writeAllAt(int file, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t wrote = pwrite(file, bytes, size, static_cast<off_t>(offset));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            errno = wrote == 0 ? ENOSPC : errno;
            return false;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
        offset += static_cast<std::uint64_t>(wrote);
    }
    return true;
}

void cut(int file, std::uint64_t size) {
    [[maybe_unused]] const int result = ftruncate(file, static_cast<off_t>(size));
}

void syncAndClose(int file) {
    fsync(file);
    ::close(file);
}

void close(int file) {
    ::close(file);
}

}  // namespace pc::folder_files
