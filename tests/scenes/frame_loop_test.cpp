// The frame loop in-process on a virtual PC: start-up, the camera hand-over, the render grid,
// the render and present paths, the time steps and the exit tests.
#include "scenes/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/keyboard.h"
#include "platform/video/video_card.h"
#include "raytracer/frame_render.h"
#include "raytracer/world.h"
#include "scenes/tessel0_scene.h"
#include "scenes/tessel4_scene.h"
#include "tests/display/display_fixture.h"
#include "tests/scenes/scene_fixture.h"
#include "tests/support/case_name.h"

namespace scenes {
namespace {

using raytracer::Vec3;

// tessel4 without its music, which these tests do not listen to.
SceneProgram silentTessel4() {
    // Changes a copy, so tessel4::program keeps its music callbacks for other users.
    SceneProgram program = tessel4::program;
    program.startMusic = nullptr;
    program.stopMusic = nullptr;
    return program;
}

// The machine is declared before the program state, so it exists when the state is constructed and
// is still there when the state is destroyed. Tests call start themselves because the program
// differs from test to test.
class FrameLoop : public ::testing::Test {
  protected:
    explicit FrameLoop(pc::CardProfile card = pc::CardProfile::vbe)
        : pc_(display::test::virtualSettings(card)) {}

    void start(const SceneProgram& program) { startUp(program, state_); }
    // Renders one frame without calling advance, so the camera stays where it was until the test
    // moves it. The grid is set first because updateFrame renders at the size it finds in the
    // world.
    void frame(int gridColumns = kDefaultGridColumns) {
        setRenderGrid(state_, gridColumns);
        updateFrame(state_);
    }
    // Also true for an empty vector, so a buffer that was never allocated counts as unused.
    static bool allZero(const std::vector<std::uint8_t>& bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
    }

    test_support::TestMachine pc_;
    ProgramState state_;
};

TEST_F(FrameLoop, FirstFrameIsSeenFromZeroZeroMinusTwoThenThePathTakesOver) {
    start(tessel0::program);
    EXPECT_EQ(state_.cameraEye, (Vec3{0.0f, 0.0f, -2.0f}));
    EXPECT_EQ(state_.cameraTarget, (Vec3{0.0f, 0.0f, 0.0f}));
    frame();
    EXPECT_EQ(state_.world->eye, (Vec3{0.0f, 0.0f, -2.0f}));
    test::expectNear(state_.world->right, {1.0f, 0.0f, 0.0f}, "right");
    // handOverCamera puts the look point one unit ahead of the eye; by the end of the frame it
    // lies two units ahead, at the screen centre.
    test::expectNear(state_.world->lookPoint, {0.0f, 0.0f, 0.0f}, "screen centre");
    EXPECT_TRUE(advance(tessel0::program, state_));
    EXPECT_EQ(state_.cameraEye, (Vec3{-0.5f, 0.0f, -1.0f})) << "the path at t = 0";
}

TEST_F(FrameLoop, Tessel4StartsItsOrbitWithTheSecondFrame) {
    const SceneProgram program = silentTessel4();
    start(program);
    frame();
    EXPECT_EQ(state_.world->eye, (Vec3{0.0f, 0.0f, -2.0f}));
    EXPECT_TRUE(advance(program, state_));
    // The orbit's x is 5 sin(t) - 1, which gives exactly -1 at t = 0, so the second frame starts
    // the orbit at its beginning.
    EXPECT_EQ(state_.cameraEye, (Vec3{-1.0f, 0.5f, -5.0f}));
}

struct GridCase {
    int columns;
    int rows;
};

class RenderGrid : public FrameLoop, public ::testing::WithParamInterface<GridCase> {};

// The world starts at 320 x 200 in each case. For 33 columns the rows are 200 x 33 / 320 = 20.6,
// cut to 20; for one column 0.6 would be cut to 0 and is raised to 1. Once updateFrame has lowered
// the flag, asking for the same grid again must not raise it.
TEST_P(RenderGrid, ChangesTheWorldOnTheFirstFrameOnly) {
    start(tessel0::program);
    raytracer::World& world = *state_.world;
    EXPECT_EQ(world.width, 320);
    EXPECT_EQ(world.height, 200);
    setRenderGrid(state_, GetParam().columns);
    EXPECT_EQ(world.width, GetParam().columns);
    EXPECT_EQ(world.height, GetParam().rows);
    EXPECT_EQ(world.sizeChanged, 1) << "raised by the new grid or still by the construction";
    updateFrame(state_);
    EXPECT_EQ(world.sizeChanged, 0);
    frame(GetParam().columns);
    EXPECT_EQ(world.sizeChanged, 0);
    setRenderGrid(state_, GetParam().columns);
    EXPECT_EQ(world.sizeChanged, 0);
    EXPECT_EQ(world.width, GetParam().columns);
    EXPECT_EQ(world.height, GetParam().rows);
}

// Rows = 200 x columns / 320, truncated; one column would give none, and a grid needs a row.
INSTANTIATE_TEST_SUITE_P(Columns, RenderGrid,
                         ::testing::Values(GridCase{80, 50}, GridCase{320, 200}, GridCase{33, 20},
                                           GridCase{1, 1}),
                         [](const auto& info) { return std::to_string(info.param.columns); });

// The z coordinate is -1 - 0.3 floor(t), so it holds still within a second and then jumps. 250
// frames at 70 Hz last about 3.6 s, which gives the four values -1, -1.3, -1.6 and -1.9.
TEST_F(FrameLoop, Tessel0MovesTheEyeOncePerWholeSecond) {
    start(tessel0::program);
    std::set<float> eyes;
    for (int n = 0; n < 250; ++n) {
        frame();
        // Read after the frame and before advance, which must place the eye by this same reading.
        const double t = state_.clock.elapsedSeconds();
        ASSERT_TRUE(advance(tessel0::program, state_));
        ASSERT_EQ(state_.cameraEye.z, static_cast<float>(-1.0 - 0.3 * std::floor(t))) << t;
        eyes.insert(state_.cameraEye.z);
    }
    EXPECT_EQ(eyes.size(), 4u) << "250 frames at 70 Hz: t from 0 to 3";
}

// The 40 frames last about 0.6 s. Had the time been cut to whole seconds, as in tessel0, t would
// stay 0 and x would stay at -1, so the later frames tell the two apart.
TEST_F(FrameLoop, Tessel4HandsTheTimeOverUnchanged) {
    const SceneProgram program = silentTessel4();
    start(program);
    for (int n = 0; n < 40; ++n) {
        frame();
        const double t = state_.clock.elapsedSeconds();
        ASSERT_TRUE(advance(program, state_));
        ASSERT_EQ(state_.cameraEye.x, static_cast<float>(5.0 * std::sin(t) - 1.0)) << t;
    }
}

struct SideCase {
    const char* name;
    Vec3 eye;
    Vec3 halfSide;  // sidePoint - lookPoint: half the side direction up x forward
};

// The side is not normalised, so it shrinks as the view tilts towards the up axis. From (0, 2, -2)
// forward is (0, -0.707, 0.707), and up x forward is (0.707, 0, 0). Straight above or below, the
// product is zero and (1, 0, 0) takes its place.
const SideCase kSides[] = {
    {"from_behind", {0.0f, 0.0f, -2.0f}, {0.5f, 0.0f, 0.0f}},
    {"from_front", {0.0f, 0.0f, 2.0f}, {-0.5f, 0.0f, 0.0f}},
    {"from_the_right", {3.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.5f}},
    {"from_below", {0.0f, -3.0f, 0.0f}, {0.5f, 0.0f, 0.0f}},  // along the up axis
    {"from_above", {0.0f, 3.0f, 0.0f}, {0.5f, 0.0f, 0.0f}},
    {"from_high_up", {0.0f, 2.0f, -2.0f}, {0.5f * 0.70710677f, 0.0f, 0.0f}},  // sine 45 degrees
};

class SideDirection : public FrameLoop, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideDirection, IsUpCrossForwardOrOneZeroZero) {
    start(tessel0::program);
    state_.cameraEye = GetParam().eye;
    handOverCamera(state_);
    const raytracer::World& world = *state_.world;
    EXPECT_EQ(world.eye, GetParam().eye);
    EXPECT_EQ(world.cameraChanged, 1);
    // The target is still the origin set at start-up, and the look point lies one unit from the
    // eye towards it: an eye at (3, 0, 0) gives (2, 0, 0).
    const Vec3 forward = world.lookPoint - world.eye;
    EXPECT_NEAR(dot(forward, forward), 1.0f, 1e-4f);
    test::expectNear(world.sidePoint - world.lookPoint, GetParam().halfSide, "side");
    // Renders a frame so that the world derives its axes from the points handed over; the eyes on
    // the up axis are the critical ones, since their cross product vanishes.
    updateFrame(state_);
    EXPECT_FALSE(std::isnan(state_.world->right.x));
}

INSTANTIATE_TEST_SUITE_P(Eyes, SideDirection, ::testing::ValuesIn(kSides),
                         [](const auto& info) { return std::string(info.param.name); });

// Views whose screen axes come out NaN: a World whose look point is its side point, and the
// program's own hand-over a hair (4e-8 rad) off vertical, where the side point rounds onto the
// look point. The tracer's inverse square roots then meet NaNs with their sign set; the picture
// is whatever the rule makes of them, the same every time, with no read past a table (which
// the sanitizer build would report).
struct NanViewCase {
    const char* name;
    Vec3 eye;
    Vec3 target;
    bool sideOnLook;  // the World's side point set to its look point
};

const NanViewCase kNanViews[] = {
    {"look_point_is_side_point", {0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 0.0f}, true},
    {"hair_off_vertical", {1.0000001f, 3.0f, 1.0f}, {1.0f, 0.0f, 1.0f}, false},
};

class NanView : public FrameLoop, public ::testing::WithParamInterface<NanViewCase> {
  protected:
    std::vector<std::uint8_t> render() {
        state_.cameraEye = GetParam().eye;
        state_.cameraTarget = GetParam().target;
        setRenderGrid(state_, kDefaultGridColumns);
        handOverCamera(state_);
        raytracer::World& world = *state_.world;
        if (GetParam().sideOnLook) {
            world.sidePoint = world.lookPoint;
        }
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(world.width) * world.height * 4);
        raytracer::renderFrame(world, pixels.data());
        EXPECT_TRUE(std::isnan(world.right.x) || std::isnan(world.up.x)) << "a NaN view";
        return pixels;
    }
};

TEST_P(NanView, RendersTheSamePictureEveryTime) {
    start(tessel0::program);
    const std::vector<std::uint8_t> first = render();
    EXPECT_EQ(render(), first);
}

INSTANTIATE_TEST_SUITE_P(Views, NanView, ::testing::ValuesIn(kNanViews),
                         test_support::caseName<NanViewCase>);

struct PathCase {
    const char* name;
    pc::CardProfile card;
    int gridColumns;
    bool throughGridBuffer;   // else rendered straight into the destination
    bool throughFrameBuffer;  // else made in the back page and flipped
};

// The two flags vary independently. A grid of 80 columns has to be enlarged and needs the grid
// buffer, while 320 columns already match the display. The frame buffer depends on the card: the
// vbe profile flips pages, and the vbe16 and vga profiles go through the buffer.
const PathCase kPaths[] = {
    {"flipped_enlarged", pc::CardProfile::vbe, 80, true, false},
    {"flipped_direct", pc::CardProfile::vbe, 320, false, false},
    {"converted_enlarged", pc::CardProfile::vbe16, 80, true, true},
    {"converted_direct", pc::CardProfile::vbe16, 320, false, true},
    {"indexed_direct", pc::CardProfile::vga, 320, false, true},
};

class RenderPath : public FrameLoop, public ::testing::WithParamInterface<PathCase> {
  protected:
    // GoogleTest sets the parameter before it constructs the fixture, so the card can be chosen
    // here, in time for the machine's construction.
    RenderPath() : FrameLoop(GetParam().card) {}
};

TEST_P(RenderPath, GoesThroughTheBuffersItNeedsOnly) {
    const PathCase& path = GetParam();
    start(tessel0::program);
    frame(path.gridColumns);
    EXPECT_EQ(allZero(state_.gridBuffer), !path.throughGridBuffer);
    EXPECT_EQ(allZero(state_.frameBuffer), !path.throughFrameBuffer);
    if (!path.throughFrameBuffer) {
        EXPECT_EQ(display::test::displayStartLine(), 200) << "the back page was flipped in";
    }
    const pc::Picture screen = pc_.screen();
    ASSERT_EQ(screen.width, 320);
    std::set<std::uint32_t> colors(screen.pixels.begin(), screen.pixels.end());
    EXPECT_GT(colors.size(), 32u) << "a picture on the screen";
}

INSTANTIATE_TEST_SUITE_P(Paths, RenderPath, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
    const char* name;
    std::uint8_t makeCode;
    bool pressed;
    bool continues;
};

const KeyCase kKeys[] = {
    {"esc_pressed", pc::Keyboard::kEscMakeCode, true, false},
    {"esc_released", pc::Keyboard::kEscMakeCode, false, true},
    {"space_pressed", 0x39, true, true},
};

class KeyboardPort : public FrameLoop, public ::testing::WithParamInterface<KeyCase> {};

// The first advance shows that the loop goes on without a key, so a later false can be put down to
// the key event. The release case uses the same key as the press, which shows that the key alone
// is not enough.
TEST_P(KeyboardPort, OnlyTheEscMakeCodeEndsTheLoop) {
    start(tessel0::program);
    frame();
    EXPECT_TRUE(advance(tessel0::program, state_)) << "no key yet";
    pc_.keyboard().keyEvent(GetParam().makeCode, GetParam().pressed);
    EXPECT_EQ(advance(tessel0::program, state_), GetParam().continues);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardPort, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// The readings of the clock after each of `frames` frames, or until the loop ends.
std::vector<double> runFrames(const SceneProgram& program, double skipToSeconds, int frames) {
    // Each call builds its own machine and state, so two runs in one test start alike and give the
    // same readings.
    test_support::TestMachine pc(display::test::virtualSettings());
    ProgramState state;
    startUp(program, state);
    // Moves the virtual clock forward after start-up, so a test can come close to a time limit
    // without rendering the thousands of frames before it.
    pc.clock().advanceTo(
        pc.clock().base().fromNanoseconds(static_cast<std::int64_t>(skipToSeconds * 1e9)));
    std::vector<double> readings;
    bool running = true;
    while (running && static_cast<int>(readings.size()) < frames) {
        setRenderGrid(state, kDefaultGridColumns);
        updateFrame(state);
        // Stored before advance decides, so the reading that ends the loop is the last element.
        readings.push_back(state.clock.elapsedSeconds());
        running = advance(program, state);
    }
    return readings;
}

// 100 frames at 70 Hz cover about 1.4 s, so a run that skips to 34.8 s crosses the limit well
// before the frame count stops it. The last reading must lie beyond the limit and the one before
// it must not.
TEST(RunningTime, Tessel4EndsAfterTheFirstFrameBeyond35Seconds) {
    const std::vector<double> readings = runFrames(silentTessel4(), 34.8, 100);
    ASSERT_GE(readings.size(), 2u);
    ASSERT_LT(readings.size(), 100u) << "the loop ended by itself";
    EXPECT_GT(readings.back(), tessel4::kRunningSeconds);
    EXPECT_LE(readings[readings.size() - 2], tessel4::kRunningSeconds);
}

// The first run has no time limit and supplies the readings. The second takes reading 5 as its
// limit: frame 5 equals it and goes on, frame 6 exceeds it and ends the loop, which makes 7
// readings. Ending on equality would give 6.
TEST(RunningTime, AReadingEqualToTheLimitDoesNotEndTheLoop) {
    SceneProgram program = silentTessel4();
    program.runningTimeLimit = std::nullopt;
    const std::vector<double> free = runFrames(program, 0.0, 8);
    program.runningTimeLimit = free[5];
    const std::vector<double> limited = runFrames(program, 0.0, 8);
    EXPECT_EQ(limited.size(), 7u) << "ends after the frame reading more than frame 5's";
}

// Where the music calls fall: after the scene is built, after the display is closed.
std::vector<std::string> musicEvents;
// The music callbacks take no arguments, so they reach the program state through this pointer,
// which must be set before start.
const ProgramState* observedState = nullptr;

void recordMusicStart() {
    musicEvents.push_back(observedState->world ? "start after the scene" : "start too early");
}
// The card being back in text mode is the sign that the display has been closed.
void recordMusicStop() {
    const bool text = pc::Machine::current().card().display() == pc::VideoCard::Display::text;
    musicEvents.push_back(text ? "stop after the display" : "stop too early");
}

TEST_F(FrameLoop, MusicStartsAfterTheSceneAndStopsAfterTheDisplay) {
    SceneProgram program = silentTessel4();
    program.startMusic = recordMusicStart;
    program.stopMusic = recordMusicStop;
    // The list is global and would still hold the events of an earlier run in the same process.
    musicEvents.clear();
    observedState = &state_;
    start(program);
    frame();
    shutDown(program, state_);
    EXPECT_EQ(musicEvents,
              (std::vector<std::string>{"start after the scene", "stop after the display"}));
    EXPECT_EQ(pc_.card().display(), pc::VideoCard::Display::text);
}

// Uses no fixture, since runSceneProgram carries out the whole sequence with a state of its own,
// from start-up to shut-down.
TEST(SceneProgram, RunsUntilEscAndEndsWithStatus0InTextMode) {
    pc::Settings settings =
        display::test::virtualSettings(pc::CardProfile::vbe, pc::Settings{}.counterHz);
    // 27 is the ASCII code of Esc, pressed half a second into the machine's time.
    settings.keys.push_back({27, 0.5});
    test_support::TestMachine machine(settings);
    EXPECT_EQ(runSceneProgram(tessel0::program, kDefaultGridColumns), 0);
    EXPECT_EQ(machine.card().display(), pc::VideoCard::Display::text);
    // Half a second at 70 Hz is 35 frames; the 0.11 s of calibration costs about 7 of them,
    // leaving 28, give or take 2.
    EXPECT_NEAR(static_cast<double>(machine.framesPresented()), 0.5 * 70 - 7, 2.0)
        << "Esc at 0.5 s; the calibration took the first 0.11 s";
}

}  // namespace
}  // namespace scenes
