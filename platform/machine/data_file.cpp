// The file is opened first, without waiting (a FIFO's open would wait for its writer), and its
// type is checked on what was opened, so that nothing swapped in between the two is read.
#include "platform/machine/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/machine/shown_text.h"

namespace pc {
namespace {

std::string systemMessage(int error) {
    return std::generic_category().message(error);
}

// Windows' disks hold no FIFOs, and its C runtime has no such flags: there the plain open.
int openWithoutWaiting(const char* name) {
#ifdef _WIN32
    return _open(name, _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    return open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
}

// Reads of a regular file as DOS made them, which wait for the disk.
bool readsWait(int descriptor) {
#ifdef _WIN32
    return descriptor >= 0;
#else
    return fcntl(descriptor, F_SETFL, 0) == 0;
#endif
}

}  // namespace

DataFile openDataFile(const char* name, std::string& reason) {
    const int descriptor = openWithoutWaiting(name);
    if (descriptor < 0) {
        reason = systemMessage(errno);
        return nullptr;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        reason = systemMessage(errno);
    } else if (S_ISDIR(status.st_mode)) {
        reason = systemMessage(EISDIR);
    } else if (!S_ISREG(status.st_mode)) {
        reason = "Not a regular file";
    } else if (!readsWait(descriptor)) {
        reason = systemMessage(errno);
    } else if (DataFile file{fdopen(descriptor, "rb")}) {
        return file;
    } else {
        reason = systemMessage(errno);
    }
    close(descriptor);
    return nullptr;
}

std::optional<std::vector<std::uint8_t>> readDataFile(const char* name, std::uintmax_t maxBytes,
                                                      std::string& reason) {
    const DataFile file = openDataFile(name, reason);
    if (!file) {
        return std::nullopt;
    }
    struct stat status {};
    if (fstat(fileno(file.get()), &status) != 0) {
        reason = systemMessage(errno);
        return std::nullopt;
    }
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > maxBytes) {
        reason = systemMessage(EFBIG) + " (over " + std::to_string(maxBytes >> 20) + " MB)";
        return std::nullopt;
    }
    // What it held when it was measured; a file that grows meanwhile is taken at that size.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (std::ferror(file.get())) {
        reason = systemMessage(errno);
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}

std::string dataFolderShown() {
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    if (error) {
        return "the working folder, which cannot be found";
    }
    return shownText(folder, kShownPathBytes);
}

}  // namespace pc
