// The type of the file is checked before it is opened, since opening a FIFO for reading waits
// for its writer. (The standard library cannot open without waiting and check afterwards; a
// file swapped for a FIFO between the two steps is left to the one who swapped it.)
#include "platform/machine/data_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/machine/shown_text.h"

namespace pc {
namespace {

std::string systemMessage(int error) {
    return std::generic_category().message(error);
}

}  // namespace

DataFile openDataFile(const char* name, std::string& reason) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    if (error) {
        reason = error.message();
        return nullptr;
    }
    if (std::filesystem::is_directory(status)) {
        reason = systemMessage(EISDIR);
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(status)) {
        reason = "Not a regular file";
        return nullptr;
    }
    DataFile file(std::fopen(name, "rb"));
    if (!file) {
        reason = systemMessage(errno);
    }
    return file;
}

std::optional<std::vector<std::uint8_t>> readDataFile(const char* name, std::uintmax_t maxBytes,
                                                      std::string& reason) {
    const DataFile file = openDataFile(name, reason);
    if (!file) {
        return std::nullopt;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(name, error);
    if (error) {
        reason = error.message();
        return std::nullopt;
    }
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
    return shownText(std::filesystem::current_path(error).string(), kShownPathBytes);
}

}  // namespace pc
