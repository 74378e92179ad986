// Bad files in place of the module and the pictures, through the real programs: each run goes
// on to its end, says in one line what it left out and why, and never aborts or hangs.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/captured_frames.h"
#include "tests/support/case_name.h"
#include "tests/support/data_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each value is one way to spoil a data file; makeBad builds it, and the rows at the end pair it
// with a program and a file.
enum class Bad { directory, fifoWithoutWriter, hugeSparseFile, linkToDevZero, truncated, garbage };

// One row of the test: program is run with file spoiled as bad says. The name becomes the suffix
// of the test's name, so it must be unique and hold nothing but letters, digits and underscores.
struct BadFile {
    const char* name;
    const char* program;
    const char* file;
    Bad bad;
    const char* reason;  // in the one line; null when the file is read as it is, without a line
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name, where it would
// otherwise dump the struct's bytes.
void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.name;
}

// The same bytes every run: a test must not depend on chance.
std::vector<unsigned char> garbage(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    std::uint32_t state = 12345;
    for (unsigned char& byte : bytes) {
        // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on every platform. The
        // first state is 87628868.
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after very few
        // steps; the first state gives 5.
        byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

void makeBad(const test_support::TempFolder& folder, const std::string& name, Bad bad) {
    const fs::path path = folder.file(name);
    // Read from the original folder, since the truncated and garbage cases need the real contents
    // or their size.
    const std::vector<unsigned char> good =
        test_support::readFileBytes(fs::path(DEMO_DATA_DIR) / name);
    // This removes the link, not the file it points to. Without it the stream opened for the
    // sparse file would follow the link and empty the original, and creating the FIFO or the new
    // link would fail because the name is taken.
    fs::remove(path);
    switch (bad) {
        case Bad::directory:
            fs::create_directory(path);
            break;
        case Bad::fifoWithoutWriter:
            // ASSERT_EQ returns from makeBad alone; the calling test goes on after a failure here.
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            break;
        case Bad::hugeSparseFile:
            // resize_file needs an existing file, so an empty one is made first.
            std::ofstream(path).close();
            // 6 GiB is 6442450944 bytes, more than 32 bits can hold, hence the wide type before
            // the shift. The file is extended without writing data, so it takes next to no disk
            // space where sparse files are supported.
            fs::resize_file(path, std::uintmax_t{6} << 30);
            break;
        case Bad::linkToDevZero:
            // Reading this device never reaches an end of file.
            fs::create_symlink("/dev/zero", path);
            break;
        case Bad::truncated:
            // The first third is kept, rounded down: of 1000 bytes, 333 remain, so the start of
            // the file is still genuine.
            folder.write(name,
                         std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 3));
            break;
        case Bad::garbage:
            // The length stays that of the good file, so only the contents are wrong.
            folder.write(name, garbage(good.size()));
            break;
    }
}

class BadDataFile : public testing::TestWithParam<BadFile> {};

TEST_P(BadDataFile, IsNamedInOneLineAndTheProgramRunsOn) {
    const BadFile& param = GetParam();
    const test_support::TempFolder data, capture;
    test_support::linkDataFiles(data);
    makeBad(data, param.file, param.bad);

    // A run of a second's show takes well under one; a FIFO's reader would wait forever.
    const test_support::ProgramRun run =
        test_support::StartedProgram(param.program,
                                     {{"DEMO_KEYS", "1"},
                                      {"DEMO_QUIT_AFTER", "1"},
                                      {"DEMO_CAPTURE", capture.path().string()}},
                                     data.path())
            .finish(std::chrono::seconds(30));
    EXPECT_EQ(run.status, 0) << run.err;
    std::string line;
    if (param.reason != nullptr) {
        line = std::string(param.file) == "mordune.xm"
                   ? test_support::silentMusicLine(data.path(), param.reason)
                   : "varnok: cannot open '" + std::string(param.file) + "' in " +
                         fs::canonical(data.path()).string() + ": " + param.reason + "\n";
    }
    EXPECT_EQ(run.err, line);
    // Most of a second of show at 70 frames a second (the scene programs calibrate first).
    EXPECT_GE(test_support::frameCount(capture.path()), 60);
}

// A folder removed under the program has no name to show: the line says so instead.
TEST(DataFolder, RemovedIsNamedAsSuchInTheLines) {
    const test_support::ProgramRun run =
        test_support::runInRemovedFolder("tessel4", {{"DEMO_QUIT_AFTER", "1"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "cannot load 'mordune.xm' in the working folder, which cannot be found: No such "
              "file or directory; the music stays silent\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadDataFile,
    testing::Values(
        BadFile{"ModuleFolder", "tessel4", "mordune.xm", Bad::directory, "Is a directory"},
        BadFile{"ModuleFifo", "tessel4", "mordune.xm", Bad::fifoWithoutWriter,
                "Not a regular file"},
        BadFile{"ModuleHugeSparse", "tessel4", "mordune.xm", Bad::hugeSparseFile,
                "File too large (over 64 MB)"},
        BadFile{"ModuleDevZero", "tessel4", "mordune.xm", Bad::linkToDevZero, "Not a regular file"},
        BadFile{"ModuleTruncated", "tessel4", "mordune.xm", Bad::truncated, nullptr},
        BadFile{"ModuleGarbage", "tessel4", "mordune.xm", Bad::garbage,
                "Not a module that can be played"},
        BadFile{"IntroModuleFolder", "varnok", "mordune.xm", Bad::directory, "Is a directory"},
        BadFile{"IntroModuleDevZero", "varnok", "mordune.xm", Bad::linkToDevZero,
                "Not a regular file"},
        BadFile{"PcxFolder", "varnok", "they.pcx", Bad::directory, "Is a directory"},
        BadFile{"PcxFifo", "varnok", "they.pcx", Bad::fifoWithoutWriter, "Not a regular file"},
        BadFile{"PcxHugeSparse", "varnok", "oskit.pcx", Bad::hugeSparseFile, nullptr},
        BadFile{"PcxDevZero", "varnok", "are.pcx", Bad::linkToDevZero, "Not a regular file"},
        BadFile{"PcxTruncated", "varnok", "brel.pcx", Bad::truncated, nullptr},
        BadFile{"PcxGarbage", "varnok", "coming.pcx", Bad::garbage, nullptr},
        BadFile{"RawFolder", "varnok", "dunmar.raw", Bad::directory, "Is a directory"},
        BadFile{"RawFifo", "varnok", "trippage.raw", Bad::fifoWithoutWriter, "Not a regular file"},
        BadFile{"RawHugeSparse", "varnok", "dunmar.raw", Bad::hugeSparseFile, nullptr},
        BadFile{"RawDevZero", "varnok", "trippage.raw", Bad::linkToDevZero, "Not a regular file"},
        BadFile{"RawTruncated", "varnok", "dunmar.raw", Bad::truncated, nullptr},
        BadFile{"RawGarbage", "varnok", "trippage.raw", Bad::garbage, nullptr}),
    test_support::caseName<BadFile>);

}  // namespace
