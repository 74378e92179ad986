// Keys as the programs see them: scripted, typed into the window, at the console and at port
// 60h, and the quit request that every program leaves by.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/terminal.h"
#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "tests/support/test_dos_calls.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

Settings withKeys(std::vector<ScriptedKey> keys) {
    Settings settings = test_support::virtualSettings();
    settings.keys = std::move(keys);
    return settings;
}

// Port 60h over `frames` polls.
std::vector<std::uint8_t> pollPort60(int frames) {
    std::vector<std::uint8_t> codes;
    // On the virtual clock each read of the port ends a frame, so the index of a code is also its
    // time in frames.
    for (int i = 0; i < frames; ++i) {
        codes.push_back(inPort(0x60));
    }
    return codes;
}

TEST(ScriptedKeys, ReachPort60AtTheirTimeAsPressThenRelease) {
    // 0.1 s is the seventh frame at 70 Hz; "x" is key 2Dh, Esc 01h.
    test_support::TestMachine pc(withKeys({{'x', 0.1}, {27, 0.1}}));
    // Poll n ends at n/70 s, so six polls find nothing and the seventh, at 0.1 s, finds the press.
    // One event follows per poll, a release being the press code plus 80h. The eleventh poll has
    // no new event and repeats the last code.
    const std::vector<std::uint8_t> codes = pollPort60(11);
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x2D, 0xAD, 0x01, 0x81, 0x81}));
}

// A real key's events between two polls collapse into the last one; typed keys queue.
TEST(KeyboardPort, ShowsTheLastRealKeyEventAndEachTypedOne) {
    Keyboard keyboard;
    keyboard.keyEvent(0x01, true);
    keyboard.advance();
    EXPECT_EQ(keyboard.dataPort(), 0x01) << "Esc held over the poll";
    // Three events before one advance(): only the last, the release 01h + 80h = 81h, reaches the
    // port.
    keyboard.keyEvent(0x01, false);
    keyboard.keyEvent(0x01, true);
    keyboard.keyEvent(0x01, false);
    keyboard.advance();
    EXPECT_EQ(keyboard.dataPort(), 0x81) << "a tap between two polls is never seen";
    keyboard.typeCharacter(27);
    keyboard.keyEvent(0x39, true);
    // The typed Esc is queued as a press and a release and comes out first, one event per
    // advance(). The real key's 39h follows, and the fourth step repeats it because nothing newer
    // came.
    const std::vector<std::uint8_t> expected = {0x01, 0x81, 0x39, 0x39};
    for (std::uint8_t code : expected) {
        keyboard.advance();
        EXPECT_EQ(keyboard.dataPort(), code);
    }
}

TEST(ScriptedKeys, KeyAtOnceIsThereAtTheFirstPoll) {
    test_support::TestMachine pc(withKeys({{27, 0.0}}));
    EXPECT_EQ(inPort(0x60), Keyboard::kEscMakeCode);
}

TEST(ScriptedKeys, ReachTheConsoleAtTheirTime) {
    test_support::TestMachine pc(withKeys({{'2', 0.5}, {13, 0.5}}));
    // Starts at 1 because the call that finds the key takes a frame as well: 34 calls fail and the
    // 35th, at 35/70 s, succeeds.
    int frames = 1;
    while (!dosKeyWaiting()) {
        ++frames;
    }
    EXPECT_EQ(frames, 35);
    // The time must be exact. Adding up 35 frames rounded to 14,285,714 ns each would end 10 ns
    // short of the half second.
    EXPECT_EQ(now(), kSecond / 2);
    EXPECT_EQ(dosReadKey(), '2');
    EXPECT_EQ(dosReadKey(), 13);
}

TEST(ScriptedKeys, BlockingReadJumpsToTheNextKeyThenQuitsWhenNoneCanCome) {
    test_support::TestMachine pc(withKeys({{'5', 2.5}}));
    EXPECT_EQ(dosReadKey(), '5');
    // The blocking read moves the virtual clock straight to the key's time.
    EXPECT_EQ(now(), 2'500'000'000);
    EXPECT_FALSE(pc.quitRequested());
    EXPECT_EQ(dosReadKey(), 27) << "headless, no terminal, no key left: quit instead of hanging";
    EXPECT_TRUE(pc.quitRequested());
    EXPECT_EQ(now(), 2'500'000'000) << "the quit costs no time";
}

TEST(ScriptedKeys, KeyboardBufferKeepsSixteenEventsTheConsoleAll) {
    std::vector<ScriptedKey> keys;
    for (char c : std::string("abcdefghij")) {
        keys.push_back({static_cast<std::uint8_t>(c), 0.0});
    }
    test_support::TestMachine pc(withKeys(keys));
    // Ten keys make twenty events and the port keeps sixteen, the press and release of a to h. The
    // two polls beyond that show the last code again.
    const std::vector<std::uint8_t> codes = pollPort60(18);
    EXPECT_EQ(codes[0], 0x1E) << "a";
    EXPECT_EQ(codes[15], 0x23 | 0x80) << "h released: the sixteenth event";
    EXPECT_EQ(codes[16], codes[15]) << "i and j were lost";
    std::string typed;
    // The console has its own queue, so the events lost at the port, and the polls that drained
    // it, take nothing from the text.
    while (dosKeyWaiting()) {
        typed += static_cast<char>(dosReadKey());
    }
    EXPECT_EQ(typed, "abcdefghij");
}

TEST(QuitRequest, QuitAfterEndsAPort60Loop) {
    Settings settings = test_support::virtualSettings();
    settings.quitAfterSeconds = 1.0;
    test_support::TestMachine pc(settings);
    // One second is 70 frames, and the poll that sees Esc is counted too.
    int frames = 1;
    while (inPort(0x60) != Keyboard::kEscMakeCode) {
        ++frames;
    }
    EXPECT_EQ(frames, 70);
    EXPECT_EQ(inPort(0x60), Keyboard::kEscMakeCode) << "from then on";
}

TEST(QuitRequest, QuitAfterEndsAConsoleLoopAndABlockingRead) {
    // The key lies well after the quit time, so getting 27 rather than 'z' shows which came first.
    Settings settings = withKeys({{'z', 9.0}});
    settings.quitAfterSeconds = 0.25;
    test_support::TestMachine pc(settings);
    EXPECT_EQ(dosReadKey(), 27) << "the quit time comes before the key";
    EXPECT_EQ(now(), kSecond / 4);
    // After the quit a key is always reported, so a program that loops until one is waiting gets
    // out as well.
    EXPECT_TRUE(dosKeyWaiting());
    EXPECT_EQ(dosReadKey(), 27);
}

TEST(QuitRequest, CtrlCEndsABlockingReadAtOnceOnTheRealClock) {
    // The key at 10 s bounds the test: a missed interrupt ends in a 'z' and a failure, not in a
    // hang.
    Settings settings = withKeys({{'z', 10.0}});
    settings.clock = ClockKind::real;
    Terminal terminal;
    test_support::TestMachine pc(settings, false, {&terminal});
    std::thread interrupt([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Terminal::interruptRequested().store(true);
    });
    const std::uint8_t key = dosReadKey();
    // Joined before the flag is cleared; otherwise a late thread could set it again after the
    // test.
    interrupt.join();
    // The flag is static and outlives this test, so leaving it set would make later tests quit.
    Terminal::interruptRequested().store(false);
    EXPECT_EQ(key, 27);
    EXPECT_LT(now(), 10 * kSecond) << "the read waited for the scripted key";
}

void setMode13() {
    Registers mode13;
    mode13.eax = 0x0013;
    interrupt10(mode13);
}

TEST(WindowKeys, ReachConsoleAndPort60AndClosingQuits) {
    test_support::TestMachine pc(test_support::virtualSettings(), /*window=*/true);
    setMode13();  // the window opens with a graphics mode
    pc.record->keysToPress.push_back('q');
    EXPECT_EQ(inPort(0x60), test_support::RecordingHost::kKeyCode | 0x80)
        << "pressed and released between two polls: only the release is seen";
    // The console still gets the character, although the port showed only the release.
    ASSERT_TRUE(dosKeyWaiting());
    EXPECT_EQ(dosReadKey(), 'q');
    pc.record->closeAtNextPump = true;
    EXPECT_EQ(dosReadKey(), 27) << "a blocking read ends when the window closes";
    EXPECT_EQ(inPort(0x60), Keyboard::kEscMakeCode);
}

TEST(WindowKeys, InTextModeThereIsNoWindowToTypeInto) {
    test_support::TestMachine pc(test_support::virtualSettings(), /*window=*/true);
    // No graphics mode was set, so the window was never opened and no key can arrive.
    EXPECT_EQ(dosReadKey(), 27) << "nothing can end the read: quit instead of hanging";
    EXPECT_TRUE(pc.quitRequested());
}

TEST(WindowKeys, EveryFrameIsPresentedToAWindow) {
    test_support::TestMachine pc(test_support::virtualSettings(), /*window=*/true);
    setMode13();
    flatPointer(0xA0000, 1)[0] = 0x0F;  // white in the default palette
    inPort(0x60);
    // A console check ends a frame just as a port poll does, so these two calls present two
    // pictures.
    dosKeyWaiting();
    ASSERT_EQ(pc.record->presented.size(), 2u);
    EXPECT_EQ(pc.record->presented[0].at(0, 0), 0xFFFFFFu);
}

TEST(Characters, TypedKeysHaveTheirXtScanCodes) {
    // Shifted characters give the code of the key they share: '1' and '!' are both 02h, and
    // capital 'P' has the code of its letter key.
    const std::vector<std::pair<char, std::uint8_t>> expected = {
        {27, 0x01},  {'1', 0x02}, {'0', 0x0B}, {'q', 0x10}, {'P', 0x19}, {13, 0x1C},
        {'a', 0x1E}, {'l', 0x26}, {'z', 0x2C}, {'/', 0x35}, {' ', 0x39}, {'!', 0x02}};
    for (const auto& [character, code] : expected) {
        EXPECT_EQ(scanCodeOfCharacter(static_cast<std::uint8_t>(character)), code) << character;
    }
    EXPECT_EQ(scanCodeOfCharacter(0xE9), 0) << "no key types it";
}

}  // namespace
}  // namespace pc
