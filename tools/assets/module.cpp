// The module "mordune.xm": the song's sections in playing order, with our instruments.
#include <cstdint>
#include <numeric>
#include <vector>

#include "tools/assets/asset_list.h"
#include "tools/assets/instruments.h"
#include "tools/assets/pattern_writer.h"
#include "tools/assets/sections.h"
#include "tools/assets/xm_writer.h"

namespace assets {

namespace {

// tessel4 starts at the first chorus (song position 4) and plays the four choruses in its 35
// seconds. The still pictures sit on the verses; the song loops back there, not to the intro.
constexpr int kRestartPosition = 2;

// The sections in playing order, each played once.
std::vector<XmPattern> sectionsInOrder() {
    using sections::ChorusPass;
    return {sections::intro(),
            sections::tunnel(),
            sections::verse(false),
            sections::verse(true),
            sections::chorusRise(ChorusPass::kFirst),
            sections::chorusAnswer(ChorusPass::kFirst),
            sections::chorusRise(ChorusPass::kSecond),
            sections::chorusAnswer(ChorusPass::kSecond),
            sections::breakdown(),
            sections::build(),
            sections::chorusRise(ChorusPass::kLifted),
            sections::chorusAnswer(ChorusPass::kLifted),
            sections::chorusRise(ChorusPass::kLiftedSecond),
            sections::chorusAnswer(ChorusPass::kLiftedSecond)};
}

}  // namespace

std::vector<std::uint8_t> composeModule() {
    XmModule module;
    module.name = "mordune";
    module.trackerName = "make_assets";
    module.channels = kChannels;
    module.defaultSpeed = 12;
    module.defaultBpm = 97;
    module.restartPosition = kRestartPosition;
    module.patterns = sectionsInOrder();
    module.orders.resize(module.patterns.size());
    std::iota(module.orders.begin(), module.orders.end(), std::uint8_t{0});
    module.instruments = buildInstruments();
    return writeXm(module);
}

}  // namespace assets
