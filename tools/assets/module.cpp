// The module "mordune.xm": the song's sections in playing order, with our instruments.
#include <cstdint>
#include <iterator>
#include <vector>

#include "asset_list.h"
#include "instruments.h"
#include "pattern_writer.h"
#include "sections.h"
#include "xm_writer.h"

namespace assets {

namespace {

// Pattern numbers in the order they are listed.
enum Section : std::uint8_t {
    kIntro,
    kTunnel,
    kVerse,
    kVerseMelody,
    kChorusRise,
    kChorusAnswer,
    kChorusRiseVaried,
    kChorusAnswerVaried,
    kBreakdown,
    kBuild,
};

// tessel4 starts at the first chorus and plays them all in its 35 seconds.
constexpr Section kChoruses[] = {kChorusRise, kChorusAnswer, kChorusRiseVaried,
                                 kChorusAnswerVaried};

// The still pictures sit on the verses; the song loops back there, not to the intro.
constexpr int kRestartPosition = 2;

std::vector<std::uint8_t> songOrder() {
    std::vector<std::uint8_t> orders = {kIntro, kTunnel, kVerse, kVerseMelody};
    const auto choruses = [&orders] {
        orders.insert(orders.end(), std::begin(kChoruses), std::end(kChoruses));
    };
    choruses();
    orders.insert(orders.end(), {kBreakdown, kBuild});
    choruses();
    return orders;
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
    module.patterns = {sections::intro(),           sections::tunnel(),
                       sections::verse(false),      sections::verse(true),
                       sections::chorusRise(false), sections::chorusAnswer(false),
                       sections::chorusRise(true),  sections::chorusAnswer(true),
                       sections::breakdown(),       sections::build()};
    module.orders = songOrder();
    module.instruments = buildInstruments();
    return writeXm(module);
}

}  // namespace assets
