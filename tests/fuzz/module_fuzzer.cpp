// Any file as "mordune.xm", loaded and played through the sound kit the way tessel4 and varnok
// do it, on a virtual PC: each program's calls from starting the kit to closing it, with a tenth
// of a second of music mixed (and varnok's ticks called) in between.
#include <cstddef>
#include <cstdint>

#include "clock.h"
#include "fuzz_input.h"
#include "machine.h"
#include "music.h"
#include "temp_folder.h"

namespace {

constexpr std::int64_t kPlayNanoseconds = 100'000'000;

void onTick() {}

void playAMoment(pc::Machine& machine) {
    pc::Clock& clock = machine.clock();
    clock.advanceTo(clock.nowNanoseconds() + kPlayNanoseconds);
    sound::musicPosition();
    sound::musicRow();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Read from the current folder, as the programs read their files.
    const test_support::CurrentFolder here(fuzz::writeInput("mordune.xm", data, size));
    // A machine of its own for each input, as for each program run: on the virtual clock the kit
    // mixes from time 0, and time would pile up over a long run.
    pc::Settings settings;
    settings.clock = pc::ClockKind::virtual_;
    settings.audio = pc::AudioKind::none;
    pc::Machine machine(settings, pc::makeHeadlessHost(), pc::Machine::TerminalInput::never);

    sound::startMusic();
    playAMoment(machine);
    sound::stopMusic();

    sound::startSoundKit();
    sound::startIntroMusic(onTick);
    playAMoment(machine);
    sound::stopIntroMusic();
    return 0;
}
