// Where the system cannot give the memory or the threads a run needs (an address-space limit,
// `ulimit -v`), the program ends with one line saying what could not be had and status 4, after
// its capture was finished; threads it cannot start are done without, with one line, and the
// frames are the same. Never an abort, a "terminate called" or a core.
#include <sys/resource.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "tests/support/captured_frames.h"
#include "tests/support/case_name.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_file.h"

#if defined(__SANITIZE_ADDRESS__)
#define DEMO_PROGRAMS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEMO_PROGRAMS_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

struct Limit {
    const char* name;
    const char* program;
    rlim_t kibibytes;
    const char* threads;
    int status;
    const char* line;  // a pattern for the one line, or "" for none
};

void PrintTo(const Limit& limit, std::ostream* out) {
    *out << limit.name;
}

class AddressSpaceLimit : public testing::TestWithParam<Limit> {};

TEST_P(AddressSpaceLimit, EndsWithOneLineAndAFinishedCapture) {
#ifdef DEMO_PROGRAMS_SANITIZED
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than any limit here";
#endif
    const Limit& limit = GetParam();
    const test_support::TempFolder capture;
    const test_support::ProgramRun run = test_support::runPreparedProgram(
        limit.program,
        {{"DEMO_CAPTURE", capture.path().string()},
         {"DEMO_KEYS", "1,esc@1,esc@2,esc@3"},
         {"DEMO_QUIT_AFTER", "4"},
         {"DEMO_THREADS", limit.threads}},
        [&limit](const fs::path&) {
            const rlimit addressSpace{limit.kibibytes * 1024, limit.kibibytes * 1024};
            return chdir(DEMO_DATA_DIR) == 0 && setrlimit(RLIMIT_AS, &addressSpace) == 0;
        });
    EXPECT_EQ(run.status, limit.status) << run.err;
    EXPECT_EQ(run.killedBy, 0);
    EXPECT_THAT(run.err, testing::MatchesRegex(limit.line)) << run.err;
    EXPECT_TRUE(test_support::framesAreComplete(capture.path()));
    EXPECT_TRUE(test_support::isCapturedWave(capture.file("audio.wav"), true));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, AddressSpaceLimit,
    testing::Values(
        Limit{"IntroIn30MB", "varnok", 30000, "1", 4,
              "varnok: out of memory: the memory the run needs could not be had under an "
              "address-space limit of 30000 KiB \\(ulimit -v\\)\n"},
        Limit{"SceneIn30MB", "tessel0", 30000, "1", 4,
              "tessel0: out of memory: the memory the run needs could not be had under an "
              "address-space limit of 30000 KiB \\(ulimit -v\\)\n"},
        Limit{"MusicSceneIn30MB", "tessel4", 30000, "1", 4,
              "tessel4: out of memory: the memory the run needs could not be had under an "
              "address-space limit of 30000 KiB \\(ulimit -v\\)\n"},
        // Enough on one thread, the PNG writer included.
        Limit{"MusicSceneIn60MB", "tessel4", 60000, "1", 0, ""},
        // Not room for the stacks of that many threads.
        Limit{"ManyThreadsIn100MB", "tessel0", 100000, "64", 0,
              "DEMO_THREADS: only [0-9]+ of 64 threads could be started; the frames are the "
              "same on fewer\n"}),
    test_support::caseName<Limit>);

}  // namespace
