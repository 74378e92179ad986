// A data folder of the test's own made of links to the generated module and pictures, and the
// line a program says when the module there cannot be loaded. Header-only: DEMO_DATA_DIR is
// defined for each test executable, not for the support library.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"

namespace test_support {

inline constexpr std::string_view kDataFiles[] = {"mordune.xm", "dunmar.raw", "trippage.raw",
                                                  "they.pcx",   "are.pcx",    "coming.pcx",
                                                  "brel.pcx",   "oskit.pcx"};

// Links every data file into `into` except `except` (empty: none left out).
inline void linkDataFiles(const TempFolder& into, std::string_view except = {}) {
    for (const std::string_view name : kDataFiles) {
        if (name != except) {
            std::filesystem::create_symlink(std::filesystem::path(DEMO_DATA_DIR) / name,
                                            into.file(std::string(name)));
        }
    }
}

inline std::string silentMusicLine(const std::filesystem::path& data, const std::string& reason) {
    return "cannot load 'mordune.xm' in " + std::filesystem::canonical(data).string() + ": " +
           reason + "; the music stays silent\n";
}

}  // namespace test_support
