// The programs' data files (the module, the pictures), opened for reading as DOS opened them,
// but refusing what no DOS disk held: a folder, a FIFO, a device. Those could block a read
// forever (a FIFO without a writer) or never end (/dev/zero); a regular file does neither.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pc {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using DataFile = std::unique_ptr<std::FILE, FileCloser>;

// `name` opened for binary reading, or null with `reason` set to why not ("Is a directory",
// "Not a regular file", or the system's own message). The checks are made on the file opened,
// so that one swapped for a FIFO meanwhile cannot hold the program.
DataFile openDataFile(const char* name, std::string& reason);

// The whole of `name`, refused when it holds more than `maxBytes`; nothing, with `reason` set,
// when it cannot be read whole.
std::optional<std::vector<std::uint8_t>> readDataFile(const char* name, std::uintmax_t maxBytes,
                                                      std::string& reason);

// Where a data file is looked for (the current folder), as an error line shows it.
std::string dataFolderShown();

}  // namespace pc
