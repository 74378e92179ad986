// The real window, on a private X server: what the X screen shows (taken by the server itself,
// as a person at that screen would see it), and the keys typed into the window as the machine
// receives them. First the whole road a program takes, then the host's own behaviour.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/program_runner.h"
#include "platform/machine/dos.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "tests/platform/host/x_display.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_dos_calls.h"
#include "tests/support/test_machine.h"

namespace pc {
namespace {

constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;
constexpr auto kPatience = std::chrono::seconds(5);

// 8 x 5 cells, each of its own colour, none black.
std::uint32_t cellColor(int column, int row) {
    return static_cast<std::uint32_t>((column * 30 + 20) << 16 | (row * 50 + 30) << 8 |
                                      ((column + row) * 20 + 10));
}

std::uint32_t cellPixel(int x, int y, int width, int height) {
    return cellColor(x * 8 / width, y * 5 / height);
}

Picture cellPattern(int width, int height) {
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.pixels.push_back(cellPixel(x, y, width, height));
        }
    }
    return picture;
}

struct KeyEvent {
    std::uint8_t scanCode;
    bool pressed;
    std::uint8_t character;
    bool operator==(const KeyEvent&) const = default;
};

void PrintTo(const KeyEvent& key, std::ostream* out) {
    *out << "{" << int(key.scanCode) << (key.pressed ? " down " : " up ") << int(key.character)
         << "}";
}

class RecordingInput : public InputSink {
  public:
    void keyEvent(std::uint8_t xtScanCode, bool pressed, std::uint8_t character) override {
        keys.push_back({xtScanCode, pressed, character});
    }
    void characterTyped(std::uint8_t) override {}
    void quitRequested() override {}

    std::vector<KeyEvent> keys;
};

// One frame of whoever drives the window: a program's keyboard poll, or a test presenting.
using Frame = std::function<void()>;

class WindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        display_ = std::make_unique<XDisplay>(kDesktopWidth, kDesktopHeight);
    }
    static void TearDownTestSuite() { display_.reset(); }

    void SetUp() override {
        if (!display_->running()) {
            GTEST_SKIP() << "no Xvfb";
        }
        setenv("DISPLAY", display_->name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }

    static Settings windowSettings(int scale = 0) {
        Settings settings;
        settings.display = DisplayKind::window;
        settings.clock = ClockKind::virtual_;
        settings.windowScale = scale;
        return settings;
    }

    // Presents `picture` and pumps the window's events into input_, as the machine does.
    Frame presenting(Host& host, const Picture& picture) {
        return [this, &host, picture] {
            host.present(picture);
            host.pumpEvents(input_);
        };
    }

    // Runs frames until `done` holds or patience runs out.
    static bool framesUntil(const Frame& frame, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (true) {
            frame();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Runs frames until the X screen shows a picture of `width` x `height` (or patience runs
    // out); the screen as it is then.
    static Picture screenShowing(const Frame& frame, int width, int height) {
        Picture screen;
        framesUntil(frame, [&] {
            screen = display_->screenshot().value_or(Picture());
            const Bounds lit = litBounds(screen);
            return lit.width == width && lit.height == height;
        });
        return screen;
    }

    static Bounds shownAt(const Frame& frame, int width, int height) {
        return litBounds(screenShowing(frame, width, height));
    }

    static void expectCells(const Picture& screen) {
        const Bounds shown = litBounds(screen);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 8; ++column) {
                const int x = shown.x + (2 * column + 1) * shown.width / 16;
                const int y = shown.y + (2 * row + 1) * shown.height / 10;
                EXPECT_EQ(screen.at(x, y), cellColor(column, row))
                    << "cell " << column << "," << row;
            }
        }
    }

    RecordingInput input_;
    static std::unique_ptr<XDisplay> display_;
};

std::unique_ptr<XDisplay> WindowTest::display_;

struct LinearMode {
    std::uint16_t number = 0;
    std::uint32_t physBasePtr = 0;
    int bytesPerScanLine = 0;
};

// The VBE mode search of a program: the controller block, then each mode of its list.
std::optional<LinearMode> findLinearMode(int width, int height, int bitsPerPixel) {
    const DosMemoryBlock block = dosBlock(512);
    const std::uint32_t buffer = block.segment * 16u;
    std::memcpy(flatPointer(buffer, 4), "VBE2", 4);
    realModeVideo(0x4F00, 0, 0, 0, block.segment);
    std::vector<std::uint16_t> modes;
    for (std::uint32_t at = flatOfFarPointer(read32(buffer + 14)); read16(at) != 0xFFFF; at += 2) {
        modes.push_back(read16(at));
    }
    for (const std::uint16_t number : modes) {
        realModeVideo(0x4F01, 0, number, 0, block.segment);
        const std::uint8_t* info = flatPointer(buffer, 256);
        const bool linear = (read16(buffer) & 0x80) != 0;
        if (linear && read16(buffer + 18) == width && read16(buffer + 20) == height &&
            info[25] == bitsPerPixel) {
            return LinearMode{number, read32(buffer + 40), read16(buffer + 16)};
        }
    }
    return std::nullopt;
}

// The whole road: a program sets 320 x 200 x 32 through the VBE BIOS, draws into the linear
// frame buffer and polls port 60h once a frame. The window shows the decoded screen at 4:3,
// sharp; Esc held in the window reads at port 60h; text mode closes the window.
TEST_F(WindowTest, AProgramsVbeModeIsShownAt4By3AndItsKeysReadAtPort60h) {
    Machine machine(windowSettings(), makeHost(windowSettings()));
    ASSERT_TRUE(machine.host().showsPictures());
    const std::optional<LinearMode> mode = findLinearMode(320, 200, 32);
    ASSERT_TRUE(mode.has_value());
    EXPECT_EQ(realModeVideo(0x4F02, 0x4000 | mode->number).eax & 0xFFFF, 0x004Fu);
    std::uint32_t linear = 0;
    ASSERT_TRUE(dpmiMapPhysicalAddress(mode->physBasePtr, 4 * 1024 * 1024, linear));
    for (int y = 0; y < 200; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(
            flatPointer(linear + static_cast<std::uint32_t>(y * mode->bytesPerScanLine), 320 * 4));
        for (int x = 0; x < 320; ++x) {
            row[x] = cellPixel(x, y, 320, 200);
        }
    }

    std::uint8_t port60 = 0;
    const Frame poll = [&] { port60 = inPort(0x60); };
    const Picture screen = screenShowing(poll, 960, 720);
    const Bounds shown = litBounds(screen);
    EXPECT_EQ(shown.width, 960);  // three times 320 on a 1280 x 1024 desktop
    EXPECT_EQ(shown.height, 720);
    EXPECT_NEAR(shown.width * 3, shown.height * 4, 8) << "4:3 within two pixels";
    expectCells(screen);

    // Held over the polls, as a hand does: a tap between two polls would not be seen.
    ASSERT_TRUE(display_->xdotool("mousemove 640 512 keydown Escape"));
    EXPECT_TRUE(framesUntil(poll, [&] { return port60 == 0x01; })) << "Esc make code";
    ASSERT_TRUE(display_->xdotool("keyup Escape"));
    EXPECT_TRUE(framesUntil(poll, [&] { return port60 == 0x81; })) << "Esc break code";

    Registers textMode;
    textMode.eax = 0x0003;
    interrupt10(textMode);
    EXPECT_EQ(shownAt(poll, 0, 0).width, 0) << "the window is closed";
}

// Closed by its close button (a window manager's WM_DELETE_WINDOW), or destroyed by another
// client, which Xlib's own error handler would have taken as the end of the process.
TEST_F(WindowTest, ClosingOrDestroyingTheWindowAsksTheProgramToQuit) {
    const std::pair<const char*, std::function<bool()>> endings[] = {
        {"closed", [] { return display_->closeWindows(); }},
        {"destroyed",
         [] { return display_->xdotool("search --onlyvisible --name . windowclose"); }},
    };
    for (const auto& [how, end] : endings) {
        SCOPED_TRACE(how);
        Machine machine(windowSettings(), makeHost(windowSettings()));
        Registers vgaMode;
        vgaMode.eax = 0x0013;
        interrupt10(vgaMode);
        std::memset(flatPointer(0xA0000, 320 * 200), 15, 320 * 200);  // white in the BIOS palette
        std::uint8_t port60 = 0;
        const Frame poll = [&] { port60 = inPort(0x60); };
        ASSERT_EQ(shownAt(poll, 960, 720).width, 960);
        EXPECT_FALSE(machine.quitRequested());
        ASSERT_TRUE(end());
        EXPECT_TRUE(framesUntil(poll, [&] { return machine.quitRequested(); }));
        EXPECT_EQ(inPort(0x60), 0x01) << "Esc, from now on";
        Registers textMode;
        textMode.eax = 0x0003;
        interrupt10(textMode);
        poll();  // closes what is left of the window
    }
}

struct ShownSize {
    int width, height;            // the mode
    int shownWidth, shownHeight;  // on a 1280 x 1024 desktop, fitted to 80% of it
};

TEST_F(WindowTest, SixteenByTenModesAreShownAt4By3OthersAsTheyAre) {
    const ShownSize cases[] = {{320, 200, 960, 720},
                               {640, 400, 640, 480},
                               {640, 480, 640, 480},
                               {400, 100, 800, 200},
                               {1280, 800, 1280, 960}};
    for (const ShownSize& size : cases) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const std::unique_ptr<Host> host = makeHost(windowSettings());
        ASSERT_TRUE(host->showsPictures());
        const Picture screen =
            screenShowing(presenting(*host, cellPattern(size.width, size.height)), size.shownWidth,
                          size.shownHeight);
        EXPECT_EQ(litBounds(screen).width, size.shownWidth);
        EXPECT_EQ(litBounds(screen).height, size.shownHeight);
        expectCells(screen);
    }
}

// Every pixel of the screen becomes a block of whole window pixels: one-pixel stripes of a
// 320-wide mode shown 960 wide are three window pixels each, with no blend between them.
TEST_F(WindowTest, PixelsStaySharp) {
    constexpr std::uint32_t kStripes[] = {0xFF2000, 0x00E040};
    Picture stripes{320, 200, {}};
    for (int i = 0; i < 320 * 200; ++i) {
        stripes.pixels.push_back(kStripes[i % 2]);
    }
    const std::unique_ptr<Host> host = makeHost(windowSettings());
    const Picture screen = screenShowing(presenting(*host, stripes), 960, 720);
    const Bounds shown = litBounds(screen);
    ASSERT_EQ(shown.width, 960);
    for (const int y : {shown.y, shown.y + 357, shown.y + shown.height - 1}) {
        for (int x = 0; x < shown.width; ++x) {
            ASSERT_EQ(screen.at(shown.x + x, y), kStripes[x / 3 % 2]) << x << "," << y;
        }
    }
}

TEST_F(WindowTest, TextModeClosesTheWindowAndGraphicsOpenItAgain) {
    const std::unique_ptr<Host> host = makeHost(windowSettings());
    EXPECT_EQ(shownAt(presenting(*host, cellPattern(320, 200)), 960, 720).width, 960);
    EXPECT_EQ(shownAt(presenting(*host, Picture()), 0, 0).width, 0);
    EXPECT_EQ(shownAt(presenting(*host, cellPattern(640, 480)), 640, 480).width, 640);
}

TEST_F(WindowTest, DemoScaleSetsTheWindowSize) {
    const std::unique_ptr<Host> host = makeHost(windowSettings(2));
    const Bounds shown = shownAt(presenting(*host, cellPattern(320, 200)), 640, 480);
    EXPECT_EQ(shown.width, 640);
    EXPECT_EQ(shown.height, 480);
}

TEST_F(WindowTest, ADemoScaleLargerThanTheDesktopIsBoundedByItWithOneLine) {
    testing::internal::CaptureStderr();
    const std::unique_ptr<Host> host = makeHost(windowSettings(64));
    const Bounds shown = shownAt(presenting(*host, cellPattern(320, 200)), 1280, 960);
    EXPECT_EQ(shown.width, 1280);
    EXPECT_EQ(shown.height, 960);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "DEMO_SCALE: 64 would make a window of 20480x15360 on a desktop of 1280x1024; the "
              "window is made at scale 4\n");
}

struct Letterbox {
    int windowWidth, windowHeight;
    Bounds shown;
};

TEST_F(WindowTest, AWindowOfAnotherShapeShowsThePictureCentredAt4By3) {
    const Letterbox cases[] = {{1200, 500, {267, 0, 666, 500}}, {900, 1000, {0, 162, 900, 675}}};
    const std::unique_ptr<Host> host = makeHost(windowSettings());
    const Frame frame = presenting(*host, cellPattern(320, 200));
    ASSERT_EQ(shownAt(frame, 960, 720).width, 960);
    for (const Letterbox& box : cases) {
        SCOPED_TRACE(testing::Message() << box.windowWidth << "x" << box.windowHeight);
        // No window manager here: the window is moved to the corner and resized directly.
        ASSERT_TRUE(display_->xdotool("search --onlyvisible --name . windowmove 0 0 windowsize " +
                                      std::to_string(box.windowWidth) + " " +
                                      std::to_string(box.windowHeight)));
        const Picture screen = screenShowing(frame, box.shown.width, box.shown.height);
        const Bounds shown = litBounds(screen);
        EXPECT_EQ(shown.x, box.shown.x);
        EXPECT_EQ(shown.y, box.shown.y);
        EXPECT_EQ(shown.width, box.shown.width);
        EXPECT_EQ(shown.height, box.shown.height);
        expectCells(screen);
    }
}

// No window manager here: the host makes the window cover the screen by itself, the picture at
// 4:3 in the middle of the 1280 x 1024 desktop.
TEST_F(WindowTest, AltEnterCoversTheScreenAndGivesItBack) {
    const std::unique_ptr<Host> host = makeHost(windowSettings());
    const Frame frame = presenting(*host, cellPattern(320, 200));
    ASSERT_EQ(shownAt(frame, 960, 720).width, 960);
    ASSERT_TRUE(display_->xdotool("mousemove 640 512 key alt+Return"));
    const Bounds full = shownAt(frame, 1280, 960);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 32);
    EXPECT_EQ(full.width, 1280);
    ASSERT_TRUE(display_->xdotool("mousemove 640 512 key alt+Return"));
    EXPECT_EQ(shownAt(frame, 960, 720).width, 960);
}

TEST_F(WindowTest, DemoFullscreenStartsCoveringTheScreen) {
    Settings settings = windowSettings();
    settings.fullscreen = true;
    const std::unique_ptr<Host> host = makeHost(settings);
    EXPECT_EQ(shownAt(presenting(*host, cellPattern(320, 200)), 1280, 960).width, 1280);
}

struct Typing {
    const char* keys;  // as xdotool names them
    std::vector<KeyEvent> received;
};

TEST_F(WindowTest, KeysTypedIntoTheWindowArriveAsXtScanCodesAndCharacters) {
    const Typing cases[] = {
        {"a Escape Return 5 Up space",
         {{0x1E, true, 'a'},
          {0x1E, false, 0},
          {0x01, true, 27},
          {0x01, false, 0},
          {0x1C, true, 13},
          {0x1C, false, 0},
          {0x06, true, '5'},
          {0x06, false, 0},
          {0x48, true, 0},
          {0x48, false, 0},
          {0x39, true, ' '},
          {0x39, false, 0}}},
        // (xdotool lets go of Shift first.)
        {"shift+q F1",
         {{0x2A, true, 0},
          {0x10, true, 'Q'},
          {0x2A, false, 0},
          {0x10, false, 0},
          {0x3B, true, 0},
          {0x3B, false, 0}}},
        // Alt+Enter is the host's (fullscreen, tested above). Alt itself reaches the program, as
        // it did on DOS.
        {"alt+Return Return",
         {{0x38, true, 0}, {0x38, false, 0}, {0x1C, true, 13}, {0x1C, false, 0}}},
    };
    const std::unique_ptr<Host> host = makeHost(windowSettings());
    const Frame frame = presenting(*host, cellPattern(320, 200));
    ASSERT_EQ(shownAt(frame, 960, 720).width, 960);
    for (const Typing& typing : cases) {
        input_.keys.clear();
        ASSERT_TRUE(display_->xdotool(std::string("mousemove 640 512 key ") + typing.keys));
        framesUntil(frame, [&] { return input_.keys.size() >= typing.received.size(); });
        EXPECT_THAT(input_.keys, testing::ElementsAreArray(typing.received)) << typing.keys;
    }
}

struct Screenshot {
    Picture picture;
    int shownWidth, shownHeight;
    const char* file;  // where F12 saves it
};

TEST_F(WindowTest, F12SavesTheDecodedScreenWithoutOverwriting) {
    const test_support::TempFolder folder;
    const Screenshot shots[] = {{cellPattern(320, 200), 960, 720, "screenshot-0002.png"},
                                {cellPattern(640, 480), 640, 480, "screenshot-0003.png"}};
    {
        // Screenshots land in the current folder: the test's own, for as long as it lasts.
        const test_support::CurrentFolder inFolder(folder.path());
        std::fclose(std::fopen("screenshot-0000.png", "w"));  // someone else's, kept
        // A link that leads nowhere is a name taken too, and nothing is written through it.
        std::filesystem::create_symlink("elsewhere.png", "screenshot-0001.png");
        const std::unique_ptr<Host> host = makeHost(windowSettings());
        for (const Screenshot& shot : shots) {
            const Frame frame = presenting(*host, shot.picture);
            ASSERT_EQ(shownAt(frame, shot.shownWidth, shot.shownHeight).width, shot.shownWidth);
            ASSERT_TRUE(display_->xdotool("mousemove 640 512 key F12"));
            framesUntil(frame, [&] { return std::filesystem::exists(shot.file); });
        }
    }
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "screenshot-0000.png"), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere.png"));
    for (const Screenshot& shot : shots) {
        const std::optional<Picture> saved = test_support::readPng(folder.path() / shot.file);
        ASSERT_TRUE(saved.has_value()) << shot.file;
        EXPECT_EQ(saved->pixels, shot.picture.pixels) << "the mode's own pixels, not the window's";
    }
    EXPECT_TRUE(input_.keys.empty()) << "F12 is the host's";
}

TEST_F(WindowTest, F12WhereNoScreenshotCanBeSavedSaysSoInOneLine) {
    const test_support::TempFolder folder;
    const std::filesystem::path gone = folder.path() / "gone";
    std::filesystem::create_directory(gone);
    const test_support::CurrentFolder inFolder(gone);
    std::filesystem::remove(gone);
    const std::unique_ptr<Host> host = makeHost(windowSettings());
    const Frame frame = presenting(*host, cellPattern(320, 200));
    ASSERT_EQ(shownAt(frame, 960, 720).width, 960);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(display_->xdotool("mousemove 640 512 key F12"));
    std::string said;
    framesUntil(frame, [&] {
        said += testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        return !said.empty();
    });
    said += testing::internal::GetCapturedStderr();
    // What came before it is the shell's that runs xdotool in the same folder.
    EXPECT_THAT(said, testing::EndsWith("\nF12: cannot save 'screenshot-0000.png' in the working "
                                        "folder, which cannot be found: No such file or "
                                        "directory\n"));
}

}  // namespace
}  // namespace pc
