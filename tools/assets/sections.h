// The patterns of the song, D minor at 97 BPM, one per section. Rows are sixteenth notes
// (6 ticks) except where a section says otherwise; each pattern sets its own speed and tempo
// on its first row, so playback started at any song position keeps time.
#pragma once

#include "xm_writer.h"

namespace assets::sections {

// Song position 0, 53 rows. Rows 0-12 are eighths: a swelling build-up with hits on rows 7,
// 9 and 10; row 13 drops into sixteenths and six beats later, on row 37, a crash falls with
// the intro's white flash (3.71 s after row 13).
XmPattern intro();
// Song position 1, 32 rows of eighths in half time, under the tunnel (row 20 at 6.2 s).
XmPattern tunnel();
// Dm Bb Gm A grooves under the still pictures; the second adds the first melody.
XmPattern verse(bool withMelody);
// The choruses, strongest part of the song: Dm Bb F C, then Gm Bb A A, twice with variations.
XmPattern chorusRise(bool variation);
XmPattern chorusAnswer(bool variation);
// Drums drop out, then build back towards the chorus.
XmPattern breakdown();
XmPattern build();

}  // namespace assets::sections
