// The capture's folder and files on Windows. The C runtime has no open folders, so an open
// folder is a number standing for a folder handle and its path, from which every name in it is
// reached. The folder handle keeps the folder from being removed or renamed while it is open
// (it shares reading and writing but not deletion); the lock is a file in it that this run
// alone holds open, gone when the run closes it. New files are made with CREATE_NEW, and a link
// in their place is not followed; they share deletion, which lets one open file be renamed into
// place. Windows has no positioned write: each write seeks first (the capture's lock keeps
// writes apart).
#include "platform/host/folder_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/host/video_descriptor.h"

namespace pc::folder_files {
namespace {

namespace fs = std::filesystem;

struct OpenFolder {
    fs::path path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    HANDLE lock = INVALID_HANDLE_VALUE;
};

std::mutex gMutex;
std::map<int, OpenFolder> gFolders;
int gNextFolder = 1;

void setErrno(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            errno = ENOENT;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        default:
            errno = EACCES;
    }
}

fs::path folderPath(int folder) {
    if (folder == kCurrentFolder) {
        return {};
    }
    const std::lock_guard lock(gMutex);
    const auto found = gFolders.find(folder);
    return found == gFolders.end() ? fs::path() : found->second.path;
}

fs::path pathIn(int folder, const std::string& name) {
    const fs::path base = folderPath(folder);
    return base.empty() ? fs::path(name) : base / name;
}

bool identityOf(HANDLE handle, Identity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0) {
        setErrno(GetLastError());
        return false;
    }
    identity = {
        information.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
    return true;
}

// What a link at the end of the path opens: the link itself (an entry), or what it leads to (a
// folder named by its path, as openFolder opens it).
enum class Link { itself, followed };

HANDLE openExisting(const fs::path& path, Link link) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS |
                        (link == Link::itself ? FILE_FLAG_OPEN_REPARSE_POINT : DWORD{0});
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, flags, nullptr);
}

}  // namespace

int openFolder(const std::string& path) {
    const HANDLE handle =
        CreateFileW(fs::path(path).c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrno(GetLastError());
        return -1;
    }
    const std::lock_guard lock(gMutex);
    const int folder = gNextFolder++;
    gFolders[folder] = {fs::absolute(fs::path(path)), handle};
    return folder;
}

void closeFolder(int folder) {
    const std::lock_guard lock(gMutex);
    const auto found = gFolders.find(folder);
    if (found == gFolders.end()) {
        return;
    }
    if (found->second.lock != INVALID_HANDLE_VALUE) {
        CloseHandle(found->second.lock);
    }
    CloseHandle(found->second.handle);
    gFolders.erase(found);
}

bool identify(int folder, Identity& identity) {
    const std::lock_guard lock(gMutex);
    const auto found = gFolders.find(folder);
    return found != gFolders.end() && identityOf(found->second.handle, identity);
}

bool lock(int folder) {
    const fs::path path = pathIn(folder, ".capture.lock");
    const HANDLE held = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        return GetLastError() != ERROR_SHARING_VIOLATION;
    }
    const std::lock_guard guard(gMutex);
    gFolders[folder].lock = held;
    return true;
}

std::string removeMatching(int folder, bool (*matches)(const std::string& name)) {
    std::error_code error;
    for (fs::directory_iterator entry(folderPath(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!matches(name)) {
            continue;
        }
        std::error_code removal;
        fs::remove(entry->path(), removal);
        if (removal) {
            return "'" + name + "' of an earlier run cannot be removed (" + removal.message() + ")";
        }
    }
    return error ? error.message() : std::string();
}

bool stillNamed(int folder, const std::string& path, const Identity& identity) {
    const HANDLE named = openExisting(fs::path(path), Link::followed);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    Identity now;
    const bool same = identityOf(named, now) && now == identity && !folderPath(folder).empty();
    CloseHandle(named);
    return same;
}

int createFile(int folder, const std::string& name) {
    const HANDLE file = CreateFileW(pathIn(folder, name).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        setErrno(GetLastError());
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
    }
    return descriptor;
}

bool rename(int folder, const std::string& from, const std::string& to) {
    if (MoveFileExW(pathIn(folder, from).c_str(), pathIn(folder, to).c_str(),
                    MOVEFILE_REPLACE_EXISTING) == 0) {
        setErrno(GetLastError());
        return false;
    }
    return true;
}

void remove(int folder, const std::string& name) {
    DeleteFileW(pathIn(folder, name).c_str());
}

bool identifyEntry(int folder, const std::string& name, Identity& identity) {
    const HANDLE entry = openExisting(pathIn(folder, name), Link::itself);
    if (entry == INVALID_HANDLE_VALUE) {
        setErrno(GetLastError());
        return false;
    }
    const bool known = identityOf(entry, identity);
    CloseHandle(entry);
    return known;
}

bool writeAllAt(int file, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset) {
    if (_lseeki64(file, static_cast<long long>(offset), SEEK_SET) < 0) {
        return false;
    }
    if (const int error = writeAllTo(file, bytes, size); error != 0) {
        errno = error;
        return false;
    }
    return true;
}

void cut(int file, std::uint64_t size) {
    _chsize_s(file, static_cast<long long>(size));
}

void syncAndClose(int file) {
    _commit(file);
    _close(file);
}

void close(int file) {
    _close(file);
}

}  // namespace pc::folder_files
