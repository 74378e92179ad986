// Capture under faults, through the real programs: a folder that cannot be written stops the
// program before its first frame; a disk that fills up ends the capture with one line and keeps
// what was complete; a program killed or told to go at any moment leaves only whole frames and
// a valid audio.wav; a folder's frames of an earlier run do not pass for this run's; a link
// planted under one of the capture's names is never written through; a folder removed or
// replaced under the capture, or taken by a second one, is told and never passes for success.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/captured_frames.h"
#include "tests/support/case_name.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_file.h"

namespace {

namespace fs = std::filesystem;
using test_support::framePath;
using test_support::StartedProgram;
using test_support::TempFolder;

bool hasPartialFrames(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".part") {
            return true;
        }
    }
    return false;
}

// ---- A folder that cannot be written --------------------------------------------------------

struct Unwritable {
    const char* name;
    std::string folder;  // under the test's temporary folder when relative
    const char* reason;
};

void PrintTo(const Unwritable& unwritable, std::ostream* out) {
    *out << unwritable.name;
}

class UnwritableFolder : public testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableFolder, StopsTheProgramBeforeItsFirstFrameWithOneLine) {
    const TempFolder temp;
    std::ofstream(temp.file("file")) << "not a folder";
    // A name of an earlier run's frame held by something that cannot be removed.
    fs::create_directories(temp.path() / "held" / "frame-000007.png" / "inside");
    fs::create_symlink(temp.path() / "nowhere", temp.path() / "dangling");
    const fs::path folder = temp.path() / GetParam().folder;
    const test_support::ProgramRun run = test_support::runProgram(
        "tessel0", {{"DEMO_CAPTURE", folder.string()}, {"DEMO_KEYS", "esc"}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::string shown =
        folder.string().size() > 256 ? folder.string().substr(0, 256) + "..." : folder.string();
    EXPECT_EQ(run.err,
              "DEMO_CAPTURE: cannot write into '" + shown + "': " + GetParam().reason + "\n");
    std::error_code noFolder;
    EXPECT_FALSE(fs::exists(framePath(folder, 0), noFolder));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnwritableFolder,
    testing::Values(Unwritable{"AFile", "file", "Not a directory"},
                    Unwritable{"UnderAFile", "file/frames", "Not a directory"},
                    Unwritable{"NameTooLong", std::string(300, 'n'), "File name too long"},
                    Unwritable{"InProc", "/proc/frames", "No such file or directory"},
                    Unwritable{"ADanglingLink", "dangling", "it is a symbolic link to nothing"},
                    Unwritable{"AnEarlierFrameHeld", "held",
                               "'frame-000007.png' of an earlier run cannot be removed "
                               "(Directory not empty)"}),
    test_support::caseName<Unwritable>);

// ---- Small, full and read-only filesystems ----------------------------------------------------

// A tmpfs of its own, mounted in a mount namespace of the test's own, so that nothing of it
// outlives the test. Only where the test may mount (root, or a user namespace that allows it).
class SmallFilesystem : public testing::Test {
  protected:
    void mount(const std::string& options, unsigned long flags = 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk_.path().c_str(), "tmpfs", flags, options.c_str()) != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                         << "): the file-size limit test injects the write failure instead";
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            umount2(disk_.path().c_str(), MNT_DETACH);
        }
    }

    TempFolder disk_;

  private:
    bool mounted_ = false;
};

TEST_F(SmallFilesystem, ReadOnlyStopsTheProgramBeforeItsFirstFrame) {
    mount("size=1m", MS_RDONLY);
    const test_support::ProgramRun run = test_support::runProgram(
        "tessel0", {{"DEMO_CAPTURE", (disk_.path() / "frames").string()}, {"DEMO_KEYS", "esc"}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "DEMO_CAPTURE: cannot write into '" + (disk_.path() / "frames").string() +
                           "': Read-only file system\n");
}

// The line a capture gives when a write fails on the way, with the file it was writing.
const char* const kWriteFailure =
    R"(DEMO_CAPTURE: cannot write '.*/(frame-[0-9]{6}\.png|audio\.wav)': %s; the capture stops here
)";

void expectCaptureEndedCleanly(const test_support::ProgramRun& run, const fs::path& folder,
                               const std::string& reason) {
    EXPECT_EQ(run.status, 1) << run.err;
    char pattern[256];
    std::snprintf(pattern, sizeof pattern, kWriteFailure, reason.c_str());
    EXPECT_THAT(run.err, testing::MatchesRegex(pattern));
    EXPECT_TRUE(test_support::framesAreComplete(folder));
    EXPECT_GT(test_support::frameCount(folder), 0);
    EXPECT_FALSE(hasPartialFrames(folder));
    EXPECT_TRUE(test_support::isCapturedWave(folder / "audio.wav", true));
}

TEST_F(SmallFilesystem, AFullDiskEndsTheCaptureWithOneLineAndKeepsWhatWasComplete) {
    mount("size=1m");
    const fs::path folder = disk_.path() / "frames";
    const test_support::ProgramRun run = test_support::runProgram(
        "tessel4", {{"DEMO_CAPTURE", folder.string()}, {"DEMO_QUIT_AFTER", "3"}});
    expectCaptureEndedCleanly(run, folder, "No space left on device");
}

// Full from the start, audio.wav's first header cannot be written: what is left is no audio.wav
// rather than an empty one.
TEST_F(SmallFilesystem, FullFromTheStartStopsTheProgramBeforeItsFirstFrame) {
    mount("size=64k");
    {
        std::ofstream filler(disk_.file("filler"), std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    const fs::path folder = disk_.path() / "frames";
    const test_support::ProgramRun run = test_support::runProgram(
        "tessel0", {{"DEMO_CAPTURE", folder.string()}, {"DEMO_KEYS", "esc"}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "DEMO_CAPTURE: cannot write into '" + folder.string() +
                           "': No space left on device\n");
    EXPECT_FALSE(fs::exists(folder / "audio.wav"));
    EXPECT_FALSE(hasPartialFrames(folder));
}

// Without a filesystem of its own, a file-size limit makes the write fail all the same.
TEST(FileSizeLimit, EndsTheCaptureWithOneLineAndKeepsWhatWasComplete) {
    const TempFolder temp;
    const fs::path folder = temp.path() / "frames";
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    limit.rlim_cur = 300 * 1024;  // a second and a half of audio
    setrlimit(RLIMIT_FSIZE, &limit);
    StartedProgram program("tessel4",
                           {{"DEMO_CAPTURE", folder.string()}, {"DEMO_QUIT_AFTER", "3"}});
    setrlimit(RLIMIT_FSIZE, &before);
    expectCaptureEndedCleanly(program.finish(), folder, "File too large");
}

// ---- Frames of an earlier run ---------------------------------------------------------------

TEST(EarlierRun, ItsFramesAreClearedAndOtherFilesKept) {
    const TempFolder folder;
    for (int frame = 0; frame < 500; ++frame) {
        std::ofstream(framePath(folder.path(), frame)) << "an earlier run's";
    }
    std::ofstream(folder.file(".frame-000500.png.part")) << "cut";
    std::ofstream(folder.file("notes.txt")) << "mine";
    const test_support::ProgramRun run = test_support::runProgram(
        "tessel0", {{"DEMO_CAPTURE", folder.path().string()}, {"DEMO_QUIT_AFTER", "0.5"}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(test_support::framesAreComplete(folder.path()));
    EXPECT_LT(test_support::frameCount(folder.path()), 500);
    EXPECT_FALSE(hasPartialFrames(folder.path()));
    EXPECT_TRUE(fs::exists(folder.file("notes.txt")));
}

// ---- Links planted in the folder, the folder changed under the capture -----------------------

// Waits for the capture to have written `frame`.
void waitForFrame(const fs::path& folder, int frame) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(framePath(folder, frame)) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

struct Planted {
    const char* name;
    const char* entry;  // a link to a file outside the folder, under this name
    int atFrame;        // planted once this frame is there; -1 before the run
    int status;
    const char* said;  // a part of the one line, or "" for none
};

void PrintTo(const Planted& planted, std::ostream* out) {
    *out << planted.name;
}

class PlantedLink : public testing::TestWithParam<Planted> {};

TEST_P(PlantedLink, IsNeverWrittenThrough) {
    const Planted& planted = GetParam();
    const TempFolder temp;
    const fs::path folder = temp.path() / "frames";
    fs::create_directory(folder);
    temp.write("target", {'k', 'e', 'p', 't'});
    if (planted.atFrame < 0) {
        fs::create_symlink(temp.file("target"), folder / planted.entry);
    }
    StartedProgram program("tessel4",
                           {{"DEMO_CAPTURE", folder.string()}, {"DEMO_QUIT_AFTER", "20"}});
    if (planted.atFrame >= 0) {
        waitForFrame(folder, planted.atFrame);
        fs::create_symlink(temp.file("target"), folder / planted.entry);
    }
    const test_support::ProgramRun run = program.finish();
    EXPECT_EQ(run.status, planted.status) << run.err;
    if (*planted.said == '\0') {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_THAT(run.err, testing::HasSubstr(planted.said));
    }
    EXPECT_EQ(test_support::readFileBytes(temp.file("target")),
              (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_TRUE(test_support::framesAreComplete(folder));
    EXPECT_TRUE(test_support::isCapturedWave(folder / "audio.wav", true));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, PlantedLink,
    testing::Values(
        // Left before the run: cleared with the earlier run's frames, or replaced by the frame.
        Planted{"AudioPartBefore", ".audio.wav.part", -1, 0, ""},
        Planted{"AudioBefore", "audio.wav", -1, 0, ""},
        Planted{"FramePartBefore", ".frame-000003.png.part", -1, 0, ""},
        Planted{"FrameBefore", "frame-000003.png", -1, 0, ""},
        // Planted while the capture runs: a temporary name taken stops the capture.
        Planted{"FramePartDuring", ".frame-001000.png.part", 20, 1,
                "frames/.frame-001000.png.part': File exists; the capture stops here\n"},
        Planted{"FrameDuring", "frame-001000.png", 20, 0, ""}),
    test_support::caseName<Planted>);

enum class Change { removed, movedAway, replaced, audioRemoved };

// Taken from under its name first: a program writing into it meanwhile cannot hold up the rest.
void removeWhileWritten(const fs::path& folder) {
    const fs::path taken = folder.parent_path() / "taken";
    fs::rename(folder, taken);
    std::error_code error;
    for (int attempt = 0; attempt < 100 && fs::exists(taken); ++attempt) {
        fs::remove_all(taken, error);
    }
}

struct Changed {
    const char* name;
    Change change;
};

void PrintTo(const Changed& changed, std::ostream* out) {
    *out << changed.name;
}

class ChangedFolder : public testing::TestWithParam<Changed> {};

TEST_P(ChangedFolder, FailsTheCaptureWithOneLine) {
    const TempFolder temp;
    const fs::path folder = temp.path() / "frames";
    StartedProgram program("tessel4",
                           {{"DEMO_CAPTURE", folder.string()}, {"DEMO_QUIT_AFTER", "3"}});
    waitForFrame(folder, 20);
    switch (GetParam().change) {
        case Change::removed:
            removeWhileWritten(folder);
            break;
        case Change::movedAway:
            fs::rename(folder, temp.path() / "elsewhere");
            break;
        case Change::replaced:
            removeWhileWritten(folder);
            fs::create_directory(folder);
            break;
        case Change::audioRemoved:
            fs::remove(folder / "audio.wav");
            break;
    }
    const test_support::ProgramRun run = program.finish();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "DEMO_CAPTURE: '" + folder.string() +
                           "' or what it held was removed or replaced during the capture; the "
                           "capture stops here\n");
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedFolder,
                         testing::Values(Changed{"Removed", Change::removed},
                                         Changed{"MovedAway", Change::movedAway},
                                         Changed{"Replaced", Change::replaced},
                                         Changed{"AudioRemoved", Change::audioRemoved}),
                         test_support::caseName<Changed>);

TEST(SecondCapture, IntoAFolderInUseIsRefusedAndTheFirstGoesOn) {
    const TempFolder folder;
    StartedProgram first("tessel4",
                         {{"DEMO_CAPTURE", folder.path().string()}, {"DEMO_QUIT_AFTER", "3"}});
    waitForFrame(folder.path(), 5);
    const test_support::ProgramRun second = test_support::runProgram(
        "tessel0", {{"DEMO_CAPTURE", folder.path().string()}, {"DEMO_KEYS", "esc"}});
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err, "DEMO_CAPTURE: cannot write into '" + folder.path().string() +
                              "': another capture is writing into it\n");
    const test_support::ProgramRun run = first.finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(test_support::framesAreComplete(folder.path()));
    EXPECT_GE(test_support::frameCount(folder.path()), 3 * 70);
    EXPECT_TRUE(test_support::isCapturedWave(folder.file("audio.wav"), true));
}

// Started in a folder that was then removed, a relative name leads nowhere that can be told.
TEST(RelativeCapture, FromAWorkingFolderThatIsGoneIsRefused) {
    const test_support::ProgramRun run = test_support::runInRemovedFolder(
        "tessel0", {{"DEMO_CAPTURE", "frames"}, {"DEMO_KEYS", "esc"}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "DEMO_CAPTURE: cannot write into 'frames': the working folder it is relative to "
              "cannot be found (No such file or directory)\n");
    EXPECT_FALSE(fs::exists("/frames"));
}

// ---- Signals at any moment -------------------------------------------------------------------

struct Ending {
    int signal;
    int atFrame;  // the signal is sent once this frame is there
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << strsignal(ending.signal) << " at frame " << ending.atFrame;
}

class SignalledCapture : public testing::TestWithParam<Ending> {};

TEST_P(SignalledCapture, LeavesOnlyWholeFramesAndAValidAudioFile) {
    const Ending& ending = GetParam();
    const TempFolder folder;
    StartedProgram program("tessel4", {{"DEMO_CAPTURE", folder.path().string()}});
    waitForFrame(folder.path(), ending.atFrame);
    program.signal(ending.signal);
    const test_support::ProgramRun run = program.finish(std::chrono::seconds(30));
    EXPECT_EQ(run.status, 128 + ending.signal) << run.err;
    EXPECT_TRUE(test_support::framesAreComplete(folder.path()));
    EXPECT_GT(test_support::frameCount(folder.path()), ending.atFrame);
    // Told to go, the program shuts down and finishes its files; killed, it may leave a
    // temporary frame and samples the header has not counted yet.
    const bool shutDown = ending.signal != SIGKILL;
    EXPECT_TRUE(test_support::isCapturedWave(folder.file("audio.wav"), shutDown));
    if (shutDown) {
        EXPECT_EQ(run.killedBy, 0) << "it should shut down by itself";
        EXPECT_FALSE(hasPartialFrames(folder.path()));
        EXPECT_EQ(run.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, SignalledCapture,
                         testing::Values(Ending{SIGTERM, 0}, Ending{SIGTERM, 20},
                                         Ending{SIGTERM, 100}, Ending{SIGHUP, 0},
                                         Ending{SIGHUP, 20}, Ending{SIGHUP, 100},
                                         Ending{SIGKILL, 0}, Ending{SIGKILL, 20},
                                         Ending{SIGKILL, 100}),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return std::string(sigabbrev_np(info.param.signal)) + "AtFrame" +
                                    std::to_string(info.param.atFrame);
                         });

}  // namespace
