// The programs' music calls on a virtual PC: varnok's cues and ticks, tessel4's start at song
// position 4 and its captured audio, and the runs without a playable module.
#include "music/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "platform/host/capture.h"
#include "platform/machine/clock.h"
#include "platform/sound/sound_kit.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_file.h"
#include "tests/support/xm_builder.h"

namespace {

// The count is shared by the tests in this file, so a test that checks it must set it to 0 first.
// It is atomic so that onTick may be called from another thread than the one reading it.
std::atomic<std::uint32_t> tickCount{0};
void onTick() {
    ++tickCount;
}

struct ModuleSource {
    const char* name;
    // Gives the module's bytes, or nothing when the module is not available, in which case
    // MusicTest skips its tests.
    std::function<std::optional<std::vector<std::uint8_t>>()> bytes;
};

const ModuleSource kModules[] = {
    {"ExampleSong", [] { return std::optional(soundtest::writeXm(soundtest::exampleSong())); }},
    {"GeneratedModule", soundtest::realModule},
};

void PrintTo(const ModuleSource& source, std::ostream* out) {
    *out << source.name;
}

class MusicTest : public ::testing::TestWithParam<ModuleSource> {
  protected:
    // The module goes into the test's own folder under the name the programs open. The same bytes
    // stay in `bytes_`, so that the reference player works from exactly what the programs load.
    void SetUp() override {
        const auto bytes = GetParam().bytes();
        if (!bytes) {
            GTEST_SKIP() << "mordune.xm has not been generated";
        }
        bytes_ = *bytes;
        folder_.write("mordune.xm", bytes_);
        tickCount = 0;
    }

    // `folder_` must be declared before `here_`, which takes its path on construction. Destruction
    // runs in reverse, so `here_` goes before the folder does.
    test_support::TempFolder folder_;
    test_support::CurrentFolder here_{folder_.path()};
    std::vector<std::uint8_t> bytes_;
};

// The machine's current time as a count of audio frames at 48000 Hz, the unit in which the
// reference player is asked for its position.
std::int64_t framesAt(pc::Machine& machine) {
    return machine.clock().base().eventsBy(machine.clock().now(), pc::Rate{48000});
}

TEST_P(MusicTest, IntroCuesAreThePositionsHeardAndTicksCountSeventyASecond) {
    auto machine = soundtest::virtualMachine();
    sound::startSoundKit();
    soundtest::runFramesUntil(*machine, 0.5);  // the video menu
    sound::startIntroMusic(onTick);
    // The song begins here and not at time 0, because the menu has already used half a second.
    // Without subtracting this, the reference would run ahead of the song.
    const std::int64_t start = framesAt(*machine);
    test_support::ReferenceMusic reference(bytes_);
    // At seventy frames a second this is ten seconds of song. The position is worked out from the
    // total elapsed frames each time, so no rounding error builds up, and each boundary must bring
    // exactly one tick.
    for (int frame = 0; frame < 700; ++frame) {
        machine->frameBoundary();
        const std::int64_t frames = framesAt(*machine) - start;
        const pc::SongPosition expected = reference.positionAfter(frames);
        ASSERT_EQ(sound::musicPosition(), static_cast<std::uint32_t>(expected.order)) << frame;
        ASSERT_EQ(sound::musicRow(), static_cast<std::uint32_t>(expected.row)) << frame;
    }
    EXPECT_EQ(tickCount, 700u);
    sound::stopIntroMusic();
    EXPECT_EQ(sound::musicPosition(), 0u);
    EXPECT_EQ(sound::musicRow(), 0u);
    // Half a second of menu and ten of music have passed, so running to 12.0 leaves about 1.5
    // seconds in which a tick still arriving after the stop would raise the count.
    soundtest::runFramesUntil(*machine, 12.0);
    EXPECT_EQ(tickCount, 700u);
}

TEST_P(MusicTest, SceneMusicIsCapturedSampleExactFromSongPosition4) {
    constexpr int kSeconds = 3;
    {
        // The inner scope destroys the machine before the captured WAV file is read below.
        auto machine = soundtest::virtualMachine("capture");
        sound::startMusic();
        // The position must be 4 at once, before any frame has run.
        EXPECT_EQ(sound::musicPosition(), 4u);
        soundtest::runFramesUntil(*machine, kSeconds);
        sound::stopMusic();
    }
    // The music, then its 20 ms fade as the kit closes: frame j of it at (960 - j) / 960.
    constexpr std::size_t kFade = 960;
    const std::vector<std::int16_t> captured =
        test_support::readWavSamples(folder_.path() / "capture" / "audio.wav");
    // Two channels are interleaved, so the file holds 2 x (144000 + 960) = 289920 samples.
    ASSERT_EQ(captured.size(), 2u * (kSeconds * 48000 + kFade));
    test_support::ReferenceMusic reference(bytes_);
    reference.setOrder(4);
    std::vector<std::int16_t> expected = reference.render(kSeconds * 48000 + kFade);
    // `i` counts samples and `i / 2` frames, so left and right get the same factor. The fade
    // starts at i = 288000 with j = 0, which leaves the sample whole, and ends at i = 289919 with
    // j = 959, which leaves 1/960 of it. Multiplying before dividing keeps the precision, and the
    // product fits an int.
    for (std::size_t i = 2 * kSeconds * 48000; i < expected.size(); ++i) {
        const auto j = static_cast<int>(i / 2 - kSeconds * 48000);
        expected[i] = static_cast<std::int16_t>(expected[i] * (960 - j) / 960);
    }
    ASSERT_EQ(expected.size(), captured.size());
    // This form of std::mismatch takes its length from `captured` alone, so the sizes must have
    // been found equal first. If all samples match, it stops at the end and the offset equals the
    // size.
    const auto difference = std::mismatch(captured.begin(), captured.end(), expected.begin());
    EXPECT_EQ(difference.first - captured.begin(), static_cast<std::ptrdiff_t>(captured.size()))
        << "first differing sample";
    // Without this check, two silent recordings would pass as a match.
    EXPECT_TRUE(
        std::any_of(captured.begin(), captured.end(), [](std::int16_t s) { return s != 0; }));
}

INSTANTIATE_TEST_SUITE_P(Modules, MusicTest, ::testing::ValuesIn(kModules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MusicWithoutModule, ProgramsRunOnSilentlyAndCloseTheKit) {
    const test_support::TempFolder folder;  // no mordune.xm here
    const test_support::CurrentFolder here(folder.path());
    auto machine = soundtest::virtualMachine();
    // The position can be asked for before the kit is started, and is 0.
    EXPECT_EQ(sound::musicPosition(), 0u);
    sound::startSoundKit();
    sound::startIntroMusic(onTick);
    // Reset after the start, so that only ticks from the run below count, not those of earlier
    // tests.
    tickCount = 0;
    soundtest::runFramesUntil(*machine, 1.0);
    EXPECT_EQ(sound::musicPosition(), 0u);
    EXPECT_EQ(sound::musicRow(), 0u);
    EXPECT_GE(tickCount, 69u);  // the ticks come all the same
    sound::stopIntroMusic();
    // soundClose returns false when there is nothing left to close, which shows that
    // stopIntroMusic closed the kit itself.
    EXPECT_FALSE(pc::soundClose());  // already closed

    // startMusic is called here with the kit closed and no startSoundKit before it, and stopMusic
    // must leave it closed again.
    sound::startMusic();
    soundtest::runFramesUntil(*machine, 2.0);
    sound::stopMusic();
    EXPECT_FALSE(pc::soundClose());
}

// The kit is closed without any music having been started, so closeSoundKit has to do it alone.
TEST(MusicWithoutModule, EarlyExitClosesTheKit) {
    auto machine = soundtest::virtualMachine();
    sound::startSoundKit();
    sound::closeSoundKit();
    EXPECT_FALSE(pc::soundClose());
}

// Damaged module files: each loads or fails cleanly, plays for a while if it loads, and the
// program runs on.
struct Damage {
    const char* name;
    // Changes the bytes of a valid module in place and may also shorten them.
    std::function<void(std::vector<std::uint8_t>&)> apply;
};

// Writes the low 16 bits of `value`, low byte first, as XM files store them: 0x7FFF becomes FF 7F.
// The caller must keep `offset + 1` inside the vector.
void put16(std::vector<std::uint8_t>& bytes, std::size_t offset, int value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

const Damage kDamages[] = {
    {"Empty", [](auto& b) { b.clear(); }},
    {"TruncatedInTheSignature", [](auto& b) { b.resize(10); }},
    {"TruncatedInTheHeader", [](auto& b) { b.resize(70); }},
    {"TruncatedAfterTheHeader", [](auto& b) { b.resize(soundtest::kXmHeaderEnd); }},
    {"TruncatedInAPattern", [](auto& b) { b.resize(soundtest::kXmHeaderEnd + 100); }},
    {"TruncatedInTheSample", [](auto& b) { b.resize(b.size() - 20); }},
    {"ZeroSpeed", [](auto& b) { put16(b, soundtest::kXmSpeedOffset, 0); }},
    {"ZeroTempo", [](auto& b) { put16(b, soundtest::kXmTempoOffset, 0); }},
    {"HugeSpeedAndTempo",
     [](auto& b) {
         put16(b, soundtest::kXmSpeedOffset, 0xFFFF);
         put16(b, soundtest::kXmTempoOffset, 0xFFFF);
     }},
    {"NoOrders", [](auto& b) { put16(b, soundtest::kXmSongLengthOffset, 0); }},
    {"TooManyOrders", [](auto& b) { put16(b, soundtest::kXmSongLengthOffset, 0xFFFF); }},
    {"OrdersBeyondThePatterns", [](auto& b) { b[80] = 200; }},
    {"NoChannels", [](auto& b) { put16(b, soundtest::kXmChannelsOffset, 0); }},
    {"TooManyChannels", [](auto& b) { put16(b, soundtest::kXmChannelsOffset, 0xFFFF); }},
    {"TooManyPatterns", [](auto& b) { put16(b, soundtest::kXmPatternsOffset, 0xFFFF); }},
    {"TooManyInstruments", [](auto& b) { put16(b, soundtest::kXmInstrumentsOffset, 0xFFFF); }},
    {"HeaderSizeBeyondTheFile",
     [](auto& b) {
         // The two halves form one 32-bit little-endian value, 0x7FFFFFFF, the largest that is
         // still positive as a signed number.
         put16(b, 60, 0xFFFF);
         put16(b, 62, 0x7FFF);
     }},
    {"Garbage",
     [](auto& b) {
         // The fixed seed gives the same garbage on every run, so a failure can be repeated. Bits
         // 16 to 23 are used because the low bits of such a generator repeat after short periods.
         // The first byte is 0xDC.
         std::uint32_t x = 12345;
         for (auto& byte : b) {
             x = x * 1103515245u + 12345u;
             byte = static_cast<std::uint8_t>(x >> 16);
         }
     }},
    {"GarbageAfterTheSignature",
     [](auto& b) {
         // The first 38 bytes stay intact, so the loader gets past the signature and meets the
         // garbage in the fields after it. The byte at 38 becomes 38 x 37 = 1406, cut to 126.
         for (std::size_t i = 38; i < b.size(); ++i) {
             b[i] = static_cast<std::uint8_t>(i * 37);
         }
     }},
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedModuleTest : public ::testing::TestWithParam<Damage> {};

// No position is compared, because whether a damaged module loads is left open. The test asks that
// every call returns and that the kit ends up closed.
TEST_P(DamagedModuleTest, LoadsOrFailsCleanlyAndTheProgramRunsOn) {
    const test_support::TempFolder folder;
    const test_support::CurrentFolder here(folder.path());
    std::vector<std::uint8_t> bytes = soundtest::writeXm(soundtest::exampleSong());
    GetParam().apply(bytes);
    folder.write("mordune.xm", bytes);
    auto machine = soundtest::virtualMachine();
    sound::startSoundKit();
    sound::startIntroMusic(onTick);
    for (int frame = 0; frame < 140; ++frame) {
        machine->frameBoundary();
        // The results are dropped on purpose: the calls are made only to run the cue code over
        // whatever was loaded.
        sound::musicPosition();
        sound::musicRow();
    }
    sound::stopIntroMusic();
    // The same damaged file now goes through the other program's start, which begins at song
    // position 4, a position a damaged song may not have.
    sound::startMusic();
    soundtest::runFramesUntil(*machine, 4.0);
    sound::stopMusic();
    EXPECT_FALSE(pc::soundClose());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedModuleTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
