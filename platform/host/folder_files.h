// The capture's folder and files as the operating system holds them. A folder is opened once
// (an open folder: a descriptor), locked for a run, and every file is made inside it as a new
// entry that no link or earlier file can stand in for; files are written at offsets, cut back,
// renamed within the folder and flushed to the disk when left. The folder's identity tells when
// its name no longer leads to it. Failures leave errno set. POSIX here (folder_files.cpp); the
// Windows console host has its own (windows/folder_files.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc::folder_files {

// The working folder, wherever an open folder is asked for (AT_FDCWD on POSIX).
inline constexpr int kCurrentFolder = -100;

struct Identity {
    std::uint64_t device = 0;
    std::uint64_t node = 0;

    bool operator==(const Identity&) const = default;
};

// An open folder, or -1.
int openFolder(const std::string& path);
void closeFolder(int folder);
bool identify(int folder, Identity& identity);
// False only when another run holds the lock; a filesystem without locks takes the run.
bool lock(int folder);
// Removes the entries for which `matches` holds (a link itself, never what it leads to): why one
// cannot be, or nothing.
std::string removeMatching(int folder, bool (*matches)(const std::string& name));
// `path` still names `folder`, and that is no removed folder whose identity another took.
bool stillNamed(int folder, const std::string& path, const Identity& identity);

// A new file for writing, or -1 (errno EEXIST when the name is taken).
int createFile(int folder, const std::string& name);
bool rename(int folder, const std::string& from, const std::string& to);
void remove(int folder, const std::string& name);
// The entry `name` of the folder itself (a link, not what it leads to).
bool identifyEntry(int folder, const std::string& name, Identity& identity);

// All of `bytes` at `offset`; false when the file takes less.
bool writeAllAt(int file, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset);
void cut(int file, std::uint64_t size);
// What was written is on the disk before the file is closed.
void syncAndClose(int file);
void close(int file);

}  // namespace pc::folder_files
