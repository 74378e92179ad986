// The frame boundary's fixed cost: decoding the screen, per mode the programs use.
#include <benchmark/benchmark.h>

#include "platform/host/headless_host.h"
#include "platform/machine/dos.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/video/screen_decoder.h"
#include "platform/video/video_card.h"

namespace pc {
namespace {

void decodeMode(benchmark::State& state) {
    Settings settings;
    settings.clock = ClockKind::virtual_;
    Machine machine(settings, makeHeadlessHost());
    Registers set;
    set.eax = state.range(0) == 0x13 ? 0x0013 : 0x4F02;
    set.ebx = static_cast<std::uint32_t>(state.range(0));
    interrupt10(set);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeScreen(machine.card()));
    }
    const Picture screen = machine.screen();
    state.SetItemsProcessed(state.iterations() * screen.width * screen.height);
}

// Mode 13h, 320x200 at 16 and 32 bits, 640x400 at 32 bits.
BENCHMARK(decodeMode)->Arg(0x13)->Arg(0x10E)->Arg(0x121)->Arg(0x125);

}  // namespace
}  // namespace pc
