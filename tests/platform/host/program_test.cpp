// Whole programs on the virtual PC: the same settings give the same run byte for byte, and
// runProgram turns the environment into a machine and the program's status into the result.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/host/program_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_dos_calls.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

// A scene-program-like loop: mode 13h, calibrate against the timer, then draw a frame that
// depends on the time and the keys, until port 60h reads Esc. Returns what it saw.
std::vector<std::uint64_t> drawUntilEsc() {
    std::vector<std::uint64_t> seen;
    Registers mode13;
    mode13.eax = 0x0013;
    interrupt10(mode13);
    outPort(0x21, 0xFE);
    halt();
    seen.push_back(readTimeStampCounter());
    std::uint8_t key = 0;
    for (int frame = 0; key != 0x01; ++frame) {
        std::uint8_t* screen = flatPointer(0xA0000, 64000);
        for (int i = 0; i < 64000; ++i) {
            screen[i] = static_cast<std::uint8_t>(i / 320 + frame + key);
        }
        key = inPort(0x60);
        seen.push_back(key);
        seen.push_back(readTimeStampCounter());
    }
    return seen;
}

std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

TEST(Determinism, SameSettingsGiveTheSameRunAndTheSameCapture) {
    test_support::TempFolder first, second;
    std::vector<std::uint64_t> seen[2];
    for (int run = 0; run < 2; ++run) {
        Settings settings = test_support::virtualSettings();
        settings.keys = {{'a', 0.05}, {27, 0.2}};
        settings.captureFolder = (run == 0 ? first : second).path().string();
        test_support::TestMachine pc(settings);
        seen[run] = drawUntilEsc();
    }
    EXPECT_EQ(seen[0], seen[1]);
    const auto files = filesIn(first.path());
    EXPECT_EQ(files, filesIn(second.path()));
    // The tick ends at 54.9 ms; then one frame each 1/70 s until the poll at or after 0.2 s,
    // the eleventh, whose end passes at 212.1 ms: a captured frame for each of the 14 whole
    // 1/70 s by then; and the audio file.
    EXPECT_EQ(files.size(), 14u + 1u);
    EXPECT_TRUE(files.count("frame-000000.png"));
    EXPECT_TRUE(files.count("audio.wav"));
}

class Environment : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            unsetenv(name);
        }
        setenv("DEMO_DISPLAY", "headless", 1);
        setenv("DEMO_CLOCK", "virtual", 1);
    }
    void TearDown() override {
        for (const char* name : kVariables) {
            unsetenv(name);
        }
    }
    static constexpr const char* kVariables[] = {"DEMO_DISPLAY", "DEMO_CLOCK",   "DEMO_CARD",
                                                 "DEMO_KEYS",    "DEMO_CAPTURE", "DEMO_QUIT_AFTER"};
};

TEST_F(Environment, RunProgramReturnsTheProgramsStatus) {
    setenv("DEMO_CARD", "vbe-555", 1);
    setenv("DEMO_KEYS", "x@1", 1);
    EXPECT_EQ(runProgram([] {
                  // The machine follows the environment: the card and the scripted key.
                  EXPECT_EQ(Machine::current().settings().card, CardProfile::vbe555);
                  return dosReadKey() == 'x' ? 7 : 0;
              }),
              7);
}

TEST_F(Environment, BadSettingIsOneLineAndStatusTwo) {
    setenv("DEMO_CARD", "cga", 1);
    ::testing::internal::CaptureStderr();
    const int status = runProgram([] {
        ADD_FAILURE() << "the program must not run";
        return 0;
    });
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(message.find("DEMO_CARD"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line";
}

}  // namespace
}  // namespace pc
