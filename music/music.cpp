// The programs' side of the music. Results of the kit are not examined, except that no call is
// made with a module or play handle that was not obtained.
#include "music/music.h"

#include "platform/sound/sound_kit.h"

namespace sound {
namespace {

constexpr char kModuleFile[] = "mordune.xm";
constexpr std::uint32_t kIntroTickRateMillihertz = 70000;
constexpr int kSceneStartPosition = 4;

// Kept from the music start to the music stop.
pc::SoundModule* gModule = nullptr;
pc::PlayHandle gPlay = 0;

void loadAndPlay() {
    gModule = pc::soundLoadModule(kModuleFile);
    if (gModule != nullptr) {
        gPlay = pc::soundPlayModule(gModule, true);
    }
}

void stopAndFree() {
    if (gPlay != 0) {
        pc::soundStopModule(gPlay);
        gPlay = 0;
    }
    if (gModule != nullptr) {
        pc::soundFreeModule(gModule);
        gModule = nullptr;
    }
}

// The status of the playing module, or nothing when the query fails.
bool queryStatus(pc::PlayStatus& status) {
    return gPlay != 0 && pc::soundGetPlayStatus(gPlay, status);
}

}  // namespace

void startSoundKit() {
    pc::soundStartup();
    pc::soundSetupScreen();
    pc::soundInitOutput();
}

void startIntroMusic(void (*onTick)()) {
    loadAndPlay();
    pc::soundSetTickCallbacks(kIntroTickRateMillihertz, false, onTick, nullptr, nullptr);
}

void stopIntroMusic() {
    stopAndFree();
    pc::soundRemoveTickCallbacks();
    pc::soundClose();
}

void closeSoundKit() {
    pc::soundClose();
}

std::uint32_t musicPosition() {
    pc::PlayStatus status;
    return queryStatus(status) ? static_cast<std::uint32_t>(status.position) : 0;
}

std::uint32_t musicRow() {
    pc::PlayStatus status;
    return queryStatus(status) ? static_cast<std::uint32_t>(status.row) : 0;
}

void startMusic() {
    pc::soundStartup();
    pc::soundInitOutput();
    loadAndPlay();
    if (gPlay != 0) {
        pc::soundSetPosition(gPlay, kSceneStartPosition);
    }
}

void stopMusic() {
    stopAndFree();
    pc::soundClose();
}

}  // namespace sound
