#include "intro/timeline.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "intro/effects.h"
#include "intro/frame_buffer.h"
#include "intro/image_loaders.h"
#include "intro/video.h"
#include "music/music.h"
#include "platform/machine/dos.h"

namespace intro {

std::atomic<std::uint32_t> tickCount{0};

void onTick() {
    tickCount.fetch_add(1);
}

namespace {

constexpr std::uint8_t kEscape = 27;
constexpr int kWordWidth = 320;
constexpr int kWordHeight = 80;
constexpr int kBannerWidth = 640;

// Every picture and work buffer of one run of the timeline, zero-filled so that a picture whose
// file is missing stays black.
struct Show {
    std::vector<Pixel> background = std::vector<Pixel>(kScreenPixels);
    std::vector<Pixel> finalPicture = std::vector<Pixel>(kScreenPixels);
    std::vector<std::uint8_t> firstWord = std::vector<std::uint8_t>(kWordWidth * kWordHeight);
    std::vector<std::uint8_t> secondWord = std::vector<std::uint8_t>(kWordWidth * kWordHeight);
    std::vector<std::uint8_t> thirdWord = std::vector<std::uint8_t>(kWordWidth * kWordHeight);
    std::vector<std::uint8_t> banner = std::vector<std::uint8_t>(kBannerWidth * kWordHeight);
    std::vector<std::uint8_t> fullGrey = std::vector<std::uint8_t>(kScreenPixels);
    std::unique_ptr<TunnelTable> tunnelTable = std::make_unique<TunnelTable>();
    // Only partly written before its first smoothing: it starts from zeros.
    std::unique_ptr<StreakTexture> streakTexture = std::make_unique<StreakTexture>();
    Streaks streaks;
};

void loadPictures(Show& show) {
    loadRawImage("dunmar.raw", show.background);
    loadRawImage("trippage.raw", show.finalPicture);
    loadPcxImage("they.pcx", show.firstWord);
    loadPcxImage("are.pcx", show.secondWord);
    loadPcxImage("coming.pcx", show.thirdWord);
    loadPcxImage("brel.pcx", show.banner);
    loadPcxImage("oskit.pcx", show.fullGrey);
}

void clearFrame() {
    std::ranges::fill(frameBuffer(), Pixel{0});
}

// True when a key was waiting and it was Esc; any other key is read and ignored.
bool escapeRead(const TimelineInputs& inputs) {
    return inputs.keyWaiting() && inputs.readKey() == kEscape;
}

// The words come in on rows 7, 9 and 10. Returns whether an Esc ended the phase. Here alone the
// keyboard is polled before the frame is shown, as designed.
bool runTitlePhase(const TimelineInputs& inputs, Show& show) {
    bool escape = false;
    while (inputs.musicRow() < 13 && !escape) {
        clearFrame();
        drawColorImage(0, 0, kScreenWidth, kScreenHeight, show.background);
        if (inputs.musicRow() >= 7) {
            drawGreyImage(0, 0, kWordWidth, kWordHeight, show.firstWord);
        }
        if (inputs.musicRow() >= 9) {
            drawGreyImage(0, 40, kWordWidth, kWordHeight, show.secondWord);
        }
        if (inputs.musicRow() >= 10) {
            drawGreyImage(0, 120, kWordWidth, kWordHeight, show.thirdWord);
        }
        swellGreen(show.background, tickCount.load());
        escape = escapeRead(inputs);
        presentFrame();
    }
    return escape;
}

// The banner moves left 3 pixels a tick and has left the screen from tick 214 on; from tick
// 260 the third word stands in its place, under 30 ticks of white. An Esc of the title phase
// skips this phase.
void runBannerPhase(const TimelineInputs& inputs, Show& show, bool escapeInTitle) {
    bool escape = escapeInTitle;
    while (inputs.musicPosition() == 0 && !escape) {
        clearFrame();
        if (const std::uint32_t t = tickCount.load(); t < 260) {
            drawGreyImage(-3 * static_cast<int>(t), 60, kBannerWidth, kWordHeight, show.banner);
        } else {
            drawGreyImage(0, 60, kWordWidth, kWordHeight, show.thirdWord);
        }
        if (const std::uint32_t t = tickCount.load(); t >= 260 && t < 290) {
            std::ranges::fill(frameBuffer(), Pixel{0xFFFFFFFF});
        }
        presentFrame();
        escape = escapeRead(inputs);
    }
}

void runTunnelPhase(const TimelineInputs& inputs, Show& show) {
    bool escape = false;
    while (inputs.musicPosition() == 1 && inputs.musicRow() < 20 && !escape) {
        clearFrame();
        animateStreaks(*show.streakTexture, show.streaks, 1);
        addTunnel(*show.tunnelTable, *show.streakTexture);
        presentFrame();
        escape = escapeRead(inputs);
    }
}

// The full grey picture is drawn over whatever the frame held: its zeros let the last tunnel
// frame show through.
void runGreyPicturePhase(const TimelineInputs& inputs, Show& show) {
    do {
        drawGreyImage(0, 0, kScreenWidth, kScreenHeight, show.fullGrey);
        presentFrame();
    } while (!escapeRead(inputs));
}

void runFinalPicturePhase(const TimelineInputs& inputs, Show& show) {
    do {
        clearFrame();
        drawColorImage(0, 0, kScreenWidth, kScreenHeight, show.finalPicture);
        presentFrame();
    } while (!escapeRead(inputs));
}

}  // namespace

TimelineInputs musicAndConsole() {
    return {.musicPosition = sound::musicPosition,
            .musicRow = sound::musicRow,
            .keyWaiting = pc::dosKeyWaiting,
            .readKey = pc::dosReadKey};
}

void runTimeline(const TimelineInputs& inputs) {
    Show show;
    loadPictures(show);
    show.streaks = makeStreaks();
    buildTunnelTable(*show.tunnelTable, 160.0f, 100.0f);

    tickCount.store(0);
    const bool escapeInTitle = runTitlePhase(inputs, show);
    tickCount.store(0);
    runBannerPhase(inputs, show, escapeInTitle);
    tickCount.store(0);
    runTunnelPhase(inputs, show);
    runGreyPicturePhase(inputs, show);
    runFinalPicturePhase(inputs, show);
}

int main() {
    sound::startSoundKit();
    if (!setupVideoMode(chooseVideoMode())) {
        pc::dosPrint("say what?\n");
        sound::closeSoundKit();
        return 1;
    }
    sound::startIntroMusic(onTick);
    runTimeline(musicAndConsole());
    restoreTextMode();
    releaseVideoMemory();
    freeFrameBuffer();
    sound::stopIntroMusic();
    return 0;
}

}  // namespace intro
