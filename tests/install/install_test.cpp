// The installation as a user gets it: cmake --install of this build into a fresh prefix, the
// layout it leaves, and the installed launchers started from a folder of the user's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>

#include "tests/support/captured_frames.h"
#include "tests/support/case_name.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_file.h"

namespace {

namespace fs = std::filesystem;
using test_support::readFileBytes;
using test_support::TempFolder;

// Installs this build under `prefix`; true when cmake says it succeeded. A stray file sits in
// the build's data folder meanwhile, as tests leave them there, and must not be installed.
bool install(const fs::path& prefix, const fs::path& log) {
    const fs::path stray =
        fs::path(DEMO_DATA_DIR) / ("stray-of-install-test-" + std::to_string(getpid()) + ".png");
    std::ofstream(stray) << "left over";
    const std::string command = std::string("'") + DEMO_CMAKE_COMMAND + "' --install '" +
                                DEMO_BUILD_DIR + "' --prefix '" + prefix.string() + "' > '" +
                                log.string() + "' 2>&1";
    const bool installed = std::system(command.c_str()) == 0;
    fs::remove(stray);
    return installed;
}

class Installation : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(install(prefix_, scratch_.file("install.log")))
            << std::ifstream(scratch_.file("install.log")).rdbuf();
    }

    TempFolder scratch_;
    const fs::path prefix_ = scratch_.file("prefix");
};

bool executable(const fs::path& file) {
    return (fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

TEST_F(Installation, HoldsTheLaunchersTheProgramsAndExactlyTheirData) {
    const std::set<std::string> programs = {"bin/varnok",
                                            "bin/tessel0",
                                            "bin/tessel4",
                                            "lib/varnok-tessel/varnok",
                                            "lib/varnok-tessel/tessel0",
                                            "lib/varnok-tessel/tessel4"};
    const std::set<std::string> data = {
        "share/varnok-tessel/mordune.xm",   "share/varnok-tessel/dunmar.raw",
        "share/varnok-tessel/trippage.raw", "share/varnok-tessel/they.pcx",
        "share/varnok-tessel/are.pcx",      "share/varnok-tessel/coming.pcx",
        "share/varnok-tessel/brel.pcx",     "share/varnok-tessel/oskit.pcx"};
    std::set<std::string> expected = programs;
    expected.insert(data.begin(), data.end());
    for (const char* program : {"varnok", "tessel0", "tessel4"}) {
        expected.insert(std::string("share/applications/") + program + ".desktop");
        expected.insert(std::string("share/icons/hicolor/64x64/apps/") + program + ".png");
    }

    std::set<std::string> installed;
    for (const auto& entry : fs::recursive_directory_iterator(prefix_)) {
        if (!entry.is_directory()) {
            installed.insert(fs::relative(entry.path(), prefix_).string());
        }
    }
    EXPECT_EQ(installed, expected);
    for (const std::string& program : programs) {
        EXPECT_TRUE(executable(prefix_ / program)) << program;
    }
    for (const std::string& file : data) {
        EXPECT_TRUE(readFileBytes(prefix_ / file) ==
                    readFileBytes(fs::path(DEMO_DATA_DIR) / fs::path(file).filename()))
            << file;
    }
}

// How the user reaches an installed launcher: where the install put it, in a copy of the
// prefix moved elsewhere (the original gone), or through a link of their own.
enum class Reach { installed, moved, linked };

struct Launch {
    const char* name;
    const char* program;
    const char* keys;  // the intro's menu wants a video mode
    Reach reach;
};

void PrintTo(const Launch& launch, std::ostream* out) {
    *out << launch.name;
}

class Launcher : public Installation, public testing::WithParamInterface<Launch> {
  protected:
    fs::path launcher() const {
        const Launch& launch = GetParam();
        const fs::path elsewhere = scratch_.file("elsewhere");
        if (launch.reach == Reach::moved) {
            fs::copy(prefix_, elsewhere, fs::copy_options::recursive);
            fs::remove_all(prefix_);
            return elsewhere / "bin" / launch.program;
        }
        if (launch.reach == Reach::linked) {
            fs::create_directory(elsewhere);
            fs::create_symlink(prefix_ / "bin" / launch.program, elsewhere / launch.program);
            return elsewhere / launch.program;
        }
        return prefix_ / "bin" / launch.program;
    }
};

TEST_P(Launcher, StartsTheProgramAmongItsDataAndCapturesIntoTheCallersFolder) {
    const fs::path path = launcher();
    const TempFolder caller;
    // A path, not a name, so runProgram starts it where it is and not from the build.
    const test_support::ProgramRun run = test_support::runProgram(
        path.string(),
        {{"DEMO_CAPTURE", "frames"}, {"DEMO_KEYS", GetParam().keys}, {"DEMO_QUIT_AFTER", "1"}},
        caller.path());
    std::cout << run.out;
    EXPECT_EQ(run.status, 0);
    // Each missing picture would be named here.
    EXPECT_EQ(run.err, "");
    const fs::path frames = caller.file("frames");
    EXPECT_GT(test_support::frameCount(frames), 0);
    // The music plays, so the module was found.
    const std::vector<std::int16_t> audio = test_support::readWavSamples(frames / "audio.wav");
    EXPECT_TRUE(std::any_of(audio.begin(), audio.end(), [](std::int16_t s) { return s != 0; }));
}

INSTANTIATE_TEST_SUITE_P(, Launcher,
                         testing::Values(Launch{"tessel4", "tessel4", "", Reach::installed},
                                         Launch{"varnok", "varnok", "1", Reach::installed},
                                         Launch{"tessel4_moved", "tessel4", "", Reach::moved},
                                         Launch{"tessel4_linked", "tessel4", "", Reach::linked}),
                         test_support::caseName<Launch>);

}  // namespace
