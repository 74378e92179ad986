// The patterns of the song, D minor at 97 BPM, one per section. Rows are sixteenth notes
// (6 ticks) except where a section says otherwise; each pattern sets its own speed and tempo
// on its first row, so playback started at any song position keeps time. Every pattern spans
// whole bars, so each song position begins on a downbeat.
#pragma once

#include "tools/assets/xm_writer.h"

namespace assets::sections {

// Song position 0, 45 rows. Rows 0-12 are eighths: out of near silence a riser and a pad
// swell under three hits on rows 7, 9 and 10; row 13 drops into two bars of sixteenths, and
// six beats later, on row 37, a crash falls with the intro's white flash (3.71 s after row 13).
XmPattern intro();
// Song position 1, four bars under the tunnel: one of quarter-note rows opening on a full
// downbeat, then eighths; row 20, the first beat of the last bar, is the credits' hit.
XmPattern tunnel();
// Dm Bb Gm A grooves under the still pictures; the second adds the snare and the first melody.
XmPattern verse(bool withMelody);

// The four passes through the chorus: twice in D minor, then twice a tone higher with a new
// lead line in a higher register.
enum class ChorusPass { kFirst, kSecond, kLifted, kLiftedSecond };
// The choruses, strongest part of the song: Dm Bb F C, then Gm Bb A A.
XmPattern chorusRise(ChorusPass pass);
XmPattern chorusAnswer(ChorusPass pass);
// Pads and lead alone, well below the choruses; then the drums and bass build back.
XmPattern breakdown();
XmPattern build();

}  // namespace assets::sections
