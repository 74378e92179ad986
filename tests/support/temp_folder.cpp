/*
 * Gives a test its own folder on disk and, if wanted, makes a folder the current one for a while.
 * Both classes undo their work in their destructors, so scope decides how long it lasts.
 */
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace test_support {

TempFolder::TempFolder() {
    // Unique, so that tests running at once, from one build or several, never share one.
    std::string pattern = (std::filesystem::temp_directory_path() / "demo-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so `pattern` then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a folder from " << pattern;
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
    std::filesystem::remove_all(path_, error);
}

void TempFolder::write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << file(name);
}

// The old folder is saved in the initialiser, before the change. Nested instances must end in
// reverse order to restore it properly.
CurrentFolder::CurrentFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

CurrentFolder::~CurrentFolder() {
    std::filesystem::current_path(previous_);
}

}  // namespace test_support
