// Any file as "mordune.xm", loaded and played through the sound kit the way tessel4 and varnok
// do it, on a virtual PC: each program's calls from starting the kit to closing it, with a tenth
// of a second of music mixed (and varnok's ticks called) in between.
#include <cstddef>
#include <cstdint>

#include "music/music.h"
#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_machine.h"

namespace {

constexpr std::int64_t kPlayNanoseconds = 100'000'000;

void onTick() {}

void playAMoment(pc::Machine& machine) {
    pc::Clock& clock = machine.clock();
    clock.advanceTo(clock.now() + clock.base().fromNanoseconds(kPlayNanoseconds));
    sound::musicPosition();
    sound::musicRow();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Read from the current folder, as the programs read their files.
    const test_support::CurrentFolder here(fuzz::writeInput("mordune.xm", data, size));
    // A machine of its own for each input, as for each program run: on the virtual clock the kit
    // mixes from time 0, and time would pile up over a long run.
    pc::Settings settings = test_support::virtualSettings();
    settings.audio = pc::AudioKind::none;
    test_support::TestMachine machine(settings);

    sound::startMusic();
    playAMoment(machine);
    sound::stopMusic();

    sound::startSoundKit();
    sound::startIntroMusic(onTick);
    playAMoment(machine);
    sound::stopIntroMusic();
    return 0;
}
