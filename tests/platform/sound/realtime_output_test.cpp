// The real clock: the song follows host time whatever the audio device does. These tests sleep
// for about half a second each and allow generous margins: they check behaviour, not speed.
#include "platform/sound/private/realtime_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sound/private/module_player.h"
#include "platform/sound/private/tick_thread.h"
#include "platform/sound/sound_kit.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_file.h"
#include "tests/support/xm_builder.h"

namespace {

using namespace std::chrono_literals;

constexpr double kRowSeconds = 0.12;  // order 0 of the example song

// A device that calls for periods on its own thread: `periodGap` apart, or never.
class FakeDevice final : public pc::AudioDevice {
  public:
    FakeDevice(pc::AudioFill fill, std::optional<std::chrono::microseconds> periodGap)
        : fill_(std::move(fill)), gap_(periodGap) {}
    ~FakeDevice() override {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    int sampleRate() const override { return 48000; }
    std::int64_t periodFrames() const override { return 512; }
    int queuedPeriods() const override { return 2; }
    void start() override {
        if (!gap_) {
            return;
        }
        thread_ = std::thread([this] {
            std::vector<std::int16_t> buffer(2 * 512);
            while (!stop_) {
                fill_(buffer.data(), 512);
                std::this_thread::sleep_for(*gap_);
            }
        });
    }

  private:
    pc::AudioFill fill_;
    std::optional<std::chrono::microseconds> gap_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

pc::AudioDeviceOpener fakeDevice(std::optional<std::chrono::microseconds> periodGap) {
    return [periodGap](pc::AudioFill fill) {
        return std::make_unique<FakeDevice>(std::move(fill), periodGap);
    };
}

struct Playing {
    std::unique_ptr<pc::ModulePlayer> player =
        pc::ModulePlayer::fromBytes(soundtest::writeXm(soundtest::exampleSong()));
    pc::SoundMixer mixer{48000};
    Playing() { mixer.attach(player.get()); }
};

// The row heard after `seconds` of real time, with the output made by `openDevice`.
int rowHeardAfter(std::chrono::milliseconds wait, const pc::AudioDeviceOpener& openDevice,
                  bool* playsOnDevice = nullptr) {
    Playing playing;
    pc::RealTimeOutput output(playing.mixer, nullptr, openDevice, pc::steadyNanoseconds());
    std::this_thread::sleep_for(wait);
    if (playsOnDevice != nullptr) {
        *playsOnDevice = output.playsOnDevice();
    }
    return playing.mixer.positionHeard(output.framesHeard(pc::steadyNanoseconds())).row;
}

TEST(RealTimeOutput, WithoutDeviceTheSongAdvancesInRealTime) {
    const int row = rowHeardAfter(600ms, nullptr);
    EXPECT_GE(row, 3);  // 0.6 s is row 5
    EXPECT_LE(row, 7);
}

TEST(RealTimeOutput, DeviceThatStopsCallingIsGivenUp) {
    bool onDevice = true;
    const int row = rowHeardAfter(900ms, fakeDevice(std::nullopt), &onDevice);
    EXPECT_FALSE(onDevice);
    EXPECT_GE(row, 5);  // 0.9 s is row 7
    EXPECT_LE(row, 9);
}

TEST(RealTimeOutput, DeviceThatPullsTooFastDoesNotRunTheSongAhead) {
    bool onDevice = false;
    const int row = rowHeardAfter(600ms, fakeDevice(std::chrono::microseconds(50)), &onDevice);
    EXPECT_TRUE(onDevice);
    // At most the margin for a device's own buffering (0.25 s and four periods) ahead.
    EXPECT_GE(row, 3);
    EXPECT_LE(row, static_cast<int>((0.6 + 0.25 + 4 * 512 / 48000.0) / kRowSeconds) + 1);
}

class RealClockKit : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.write("song.xm", soundtest::writeXm(soundtest::exampleSong()));
    }
    void TearDown() override { pc::soundClose(); }

    // Starts the kit on a real-clock PC and plays the example song.
    void play(pc::AudioKind audio, const std::string& captureFolder = "") {
        machine_ = soundtest::realMachine(audio, captureFolder);
        pc::soundStartup();
        pc::soundSetupScreen();  // no terminal: the automatic choice
        initialised_ = pc::soundInitOutput();
        handle_ = pc::soundPlayModule(pc::soundLoadModule("song.xm"), true);
    }

    // After 0.6 s of real time the song is at about row 5.
    void expectRowOfRealTime() {
        std::this_thread::sleep_for(600ms);
        pc::PlayStatus status;
        ASSERT_TRUE(pc::soundGetPlayStatus(handle_, status));
        EXPECT_TRUE(initialised_);
        EXPECT_GE(status.row, 3);
        EXPECT_LE(status.row, 7);
    }

    test_support::TempFolder folder_;
    test_support::CurrentFolder here_{folder_.path()};
    std::unique_ptr<test_support::TestMachine> machine_;
    bool initialised_ = false;
    pc::PlayHandle handle_ = 0;
};

std::atomic<int> realTicks{0};
void countRealTick() {
    ++realTicks;
}

TEST_F(RealClockKit, NoAudioPlaysSilentlyInRealTimeWithTicks) {
    play(pc::AudioKind::none);
    realTicks = 0;
    ASSERT_TRUE(pc::soundSetTickCallbacks(70000, false, countRealTick, nullptr, nullptr));
    expectRowOfRealTime();
    EXPECT_GE(realTicks, 30);  // 42 due
    EXPECT_LE(realTicks, 50);
}

TEST_F(RealClockKit, SdlDummyDriverPlaysInRealTime) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    play(pc::AudioKind::automatic);
    ::unsetenv("SDL_AUDIODRIVER");
    expectRowOfRealTime();
}

TEST_F(RealClockKit, CaptureGetsTheAudioMixed) {
    play(pc::AudioKind::none, "capture");
    expectRowOfRealTime();
    pc::soundClose();
    machine_.reset();
    const std::vector<std::int16_t> captured =
        test_support::readWavSamples(folder_.path() / "capture" / "audio.wav");
    EXPECT_GE(captured.size(), 2u * 48000 * 5 / 10);
    EXPECT_LE(captured.size(), 2u * 48000 * 8 / 10);
    EXPECT_TRUE(
        std::any_of(captured.begin(), captured.end(), [](std::int16_t s) { return s != 0; }));
}

}  // namespace
