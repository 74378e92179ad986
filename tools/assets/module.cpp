// The module "mordune.xm": the song's sections in playing order, with our instruments.
#include <cstdint>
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

// The still pictures sit on the verses; the song loops back there, not to the intro.
constexpr int kRestartPosition = 2;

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
    module.orders = {kIntro,
                     kTunnel,
                     kVerse,
                     kVerseMelody,
                     kChorusRise,
                     kChorusAnswer,
                     kChorusRiseVaried,
                     kChorusAnswerVaried,
                     kBreakdown,
                     kBuild,
                     kChorusRise,
                     kChorusAnswer,
                     kChorusRiseVaried,
                     kChorusAnswerVaried};
    module.instruments = buildInstruments();
    return writeXm(module);
}

}  // namespace assets
