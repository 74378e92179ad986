// The headers of this folder are the sound kit's own: the programs, the music calls and the
// host reach the kit through platform/sound/sound_kit.h and the interfaces beside it. Only the
// kit itself, and its tests and benchmarks, are built with the definition below.
#pragma once

#ifndef DEMO_SOUND_KIT_INTERNALS
#error "platform/sound/private/ is the sound kit's own; include platform/sound/sound_kit.h"
#endif
