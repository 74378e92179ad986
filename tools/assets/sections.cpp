#include "tools/assets/sections.h"

#include <array>
#include <string_view>

#include "tools/assets/pattern_writer.h"

namespace assets::sections {

namespace {

constexpr int kBpm = 97;
constexpr int kSixteenths = 6;  // ticks a row
constexpr int kEighths = 12;
constexpr int kQuarters = 24;
constexpr int kBar = 16;  // rows of sixteenths
constexpr int kBarOfEighths = 8;
constexpr int kEchoRows = 3;
constexpr int kLift = 2;  // semitones: the last choruses are in E minor

constexpr std::uint8_t kC4 = noteNumber("C-4");  // drums and the stab play as recorded

constexpr Chord chord(const char* bass, const char* low, const char* middle, const char* high,
                      std::uint8_t arpeggio) {
    return {noteNumber(bass), {noteNumber(low), noteNumber(middle), noteNumber(high)}, arpeggio};
}

constexpr std::uint8_t kMinor = 0x37;
constexpr std::uint8_t kMajor = 0x47;
constexpr Chord kDm = chord("D-2", "D-4", "F-4", "A-4", kMinor);
constexpr Chord kBb = chord("A#1", "D-4", "F-4", "A#4", kMajor);
constexpr Chord kGm = chord("G-1", "D-4", "G-4", "A#4", kMinor);
constexpr Chord kA = chord("A-1", "C#4", "E-4", "A-4", kMajor);
constexpr Chord kF = chord("F-1", "C-4", "F-4", "A-4", kMajor);
constexpr Chord kC = chord("C-2", "C-4", "E-4", "G-4", kMajor);
constexpr Chord kG = chord("G-1", "D-4", "G-4", "B-4", kMajor);

using Progression = std::array<Chord, 4>;
constexpr Progression kVerseChords = {kDm, kBb, kGm, kA};
constexpr Progression kRiseChords = {kDm, kBb, kF, kC};
constexpr Progression kAnswerChords = {kGm, kBb, kA, kA};
// Lifted a tone, the last bar is A major: the dominant of D minor, where the song loops back.
constexpr Progression kClosingChords = {kGm, kBb, kA, kG};

// One bar of a four-bar groove; every part is optional.
struct BarParts {
    std::string_view kick;
    std::string_view snare;
    std::string_view hats;
    std::string_view bass;
    int padVolume = 0;
    std::string_view arpeggio;
    int arpeggioVolume = 0;
};

void writeBar(PatternWriter& writer, int row, const Chord& chord, const BarParts& parts) {
    writer.drums(row, Channel::kKick, Instrument::kKick, parts.kick);
    writer.drums(row, Channel::kSnare, Instrument::kSnare, parts.snare);
    writer.drums(row, Channel::kHats, Instrument::kClosedHat, parts.hats);
    writer.bassLine(row, chord, parts.bass);
    if (parts.padVolume > 0) {
        writer.padChord(row, chord, parts.padVolume);
    }
    writer.arpeggio(row, chord, parts.arpeggio, parts.arpeggioVolume, kEchoRows);
}

void writeBars(PatternWriter& writer, const Progression& chords, const BarParts& parts) {
    for (int bar = 0; bar < 4; ++bar) {
        writeBar(writer, bar * kBar, chords[static_cast<std::size_t>(bar)], parts);
    }
}

void crash(PatternWriter& writer, int row, int volume) {
    writer.play(row, Channel::kCrash, kC4, Instrument::kCrash, volume);
}

void stab(PatternWriter& writer, int row, int volume) {
    writer.play(row, Channel::kStab, kC4, Instrument::kStab, volume);
}

// Everything at once: crash, the chord stab, kick and bass accented, the pads full; the hats
// and the pluck wait for the next row. The stab is a D minor chord, so every such hit is on
// D minor.
void downbeat(PatternWriter& writer, int row) {
    writer.clear(row, Channel::kHats);
    writer.clear(row, Channel::kArp);
    crash(writer, row, 56);
    stab(writer, row, 56);
    writer.drums(row, Channel::kKick, Instrument::kKick, "X");
    writer.bassLine(row, kDm, "R");
    writer.padChord(row, kDm, 40);
}

// Snare in sixteenths rising into the next pattern, the last two rows in thirty-seconds.
void snareFill(PatternWriter& writer, int row, int count) {
    writer.roll(row, Channel::kSnare, Instrument::kSnare, count - 2, 24, 50, 0);
    writer.roll(row + count - 2, Channel::kSnare, Instrument::kSnare, 2, 56, 64, kSixteenths / 2);
}

// Half a bar of toms, the kick tuned up and falling through the chord, with snares between
// them and the last two rows in thirty-seconds.
void tomFill(PatternWriter& writer, int row) {
    constexpr std::string_view kToms[8] = {"D-5", "A-4", "A-4", "F-4", "F-4", "D-4", "A-3", "A-3"};
    for (int i = 0; i < 8; ++i) {
        writer.play(row + i, Channel::kKick, noteNumber(kToms[i]), Instrument::kKick, 40 + 3 * i);
    }
    writer.drums(row, Channel::kSnare, Instrument::kSnare, "..x..x.X");
    writer.effect(row + 6, Channel::kKick, kFxExtended, kExRetrigger + kSixteenths / 2);
    writer.effect(row + 7, Channel::kSnare, kFxExtended, kExRetrigger + kSixteenths / 2);
}

// The pads duck under every beat's kick and swell back within it, as a compressor keyed by the
// kick would pump them: the beat stands out, and kick and pads never peak together.
void pumpPads(PatternWriter& writer, int volume) {
    constexpr int kShare[4] = {2, 3, 4, 4};  // quarters of the volume, row by row of a beat
    for (int row = 0; row < writer.rows(); ++row) {
        for (Channel pad : {Channel::kPad1, Channel::kPad2, Channel::kPad3}) {
            writer.setVolume(row, pad, Instrument::kPad, volume * kShare[row % 4] / 4);
        }
    }
}

// The lead and its echo let go of the note the section before left sounding.
void releaseLead(PatternWriter& writer, int row) {
    writer.release(row, Channel::kLead);
    writer.release(row, Channel::kEcho);
}

// The pluck runs the chord on every tick, one note a row.
void pluckRun(PatternWriter& writer, int row, int count, const Chord& chord) {
    for (int i = 0; i < count; ++i) {
        writer.play(row + i, Channel::kArp, static_cast<std::uint8_t>(chord.pad[0] + 12),
                    Instrument::kPluck, i % 2 == 0 ? 30 : 22);
        writer.effect(row + i, Channel::kArp, kFxArpeggio, chord.arpeggio);
    }
}

PatternWriter chorus(ChorusPass pass, const Progression& chords, std::string_view phrase,
                     std::string_view arpeggio) {
    const bool lifted = pass == ChorusPass::kLifted || pass == ChorusPass::kLiftedSecond;
    PatternWriter writer(4 * kBar, lifted ? kLift : 0);
    writer.tempo(0, kSixteenths, kBpm);
    crash(writer, 0, 52);
    crash(writer, 2 * kBar, 40);
    const int padVolume = lifted ? 52 : 54;
    writeBars(writer, chords,
              {"X...x...X...x.x.", "....X.......X...", "oxOxoxOxoxOxoxOx", ".rRr.rRr.rRr.rRo",
               padVolume, arpeggio, lifted ? 24 : 22});
    pumpPads(writer, padVolume);
    writer.melody(0, Channel::kLead, Instrument::kLead, phrase, 62, kEchoRows);
    return writer;
}

}  // namespace

XmPattern intro() {
    constexpr int kDrop = 13;
    constexpr int kFlash = kDrop + 24;
    PatternWriter writer(kDrop + 2 * kBar);
    writer.tempo(0, kEighths, kBpm);

    // Build-up in eighths out of near silence: the riser, on the lead's channel until the lead
    // comes in, and a pad swelling over a soft drone and a heartbeat. The three hits stand out
    // of that bed alone: each falls silent before the next, the third has the crash.
    writer.play(0, Channel::kLead, kC4, Instrument::kRiser, 30);
    writer.play(0, Channel::kBass, kDm.bass, Instrument::kBass, 12);
    writer.padChord(0, kDm, 2);
    for (int row = 1; row < kDrop; ++row) {
        for (Channel pad : {Channel::kPad1, Channel::kPad2, Channel::kPad3}) {
            writer.setVolume(row, pad, Instrument::kPad, 2 + row);
        }
    }
    writer.drums(0, Channel::kKick, Instrument::kKick, "o...o..X.xX..");
    stab(writer, 7, 52);
    writer.effect(8, Channel::kStab, kFxExtended, kExNoteCut + kSixteenths);
    stab(writer, 9, 56);
    writer.effect(9, Channel::kStab, kFxExtended, kExNoteCut + 4);
    writer.effect(9, Channel::kKick, kFxExtended, kExNoteCut + kSixteenths);
    stab(writer, 10, 64);
    crash(writer, 10, 48);
    writer.drums(10, Channel::kSnare, Instrument::kSnare, "X");
    writer.roll(11, Channel::kSnare, Instrument::kSnare, 2, 28, 44, 3);
    writer.effect(kDrop - 1, Channel::kLead, kFxExtended, kExNoteCut + kSixteenths);  // the riser

    // The drop: sixteenths from here, a bar of D minor and half a bar of Bb; then a breath,
    // the hit on the flash, a roll and a breath into the tunnel's first beat.
    writer.tempo(kDrop, kSixteenths, kBpm);
    downbeat(writer, kDrop);
    writer.drums(kDrop, Channel::kKick, Instrument::kKick, "X...x...x...x...X...x..");
    writer.drums(kDrop, Channel::kSnare, Instrument::kSnare, "....x.......x.......x..");
    writer.drums(kDrop, Channel::kHats, Instrument::kClosedHat, "..x.o.x.o.x.o.x.o.x.");
    writer.bassLine(kDrop, kDm, "R.ro.r.rR.ro.r.r");
    writer.bassLine(kDrop + kBar, kBb, "R.ro...");
    writer.padChord(kDrop + kBar, kBb, 44);
    writer.arpeggio(kDrop + 8, kDm, "0.1.2.1.", 26, kEchoRows);
    writer.arpeggio(kDrop + kBar, kBb, "0.1.2", 26, kEchoRows);
    writer.silence(kFlash - 2, 0);
    downbeat(writer, kFlash);
    writer.bassLine(kFlash, kDm, "R.r.r.r");
    snareFill(writer, kFlash + 1, 6);
    writer.silence(kFlash + 7, 0);
    return writer.pattern();
}

XmPattern tunnel() {
    constexpr int kQuarterRows = 4;
    constexpr int kCredits = kQuarterRows + 2 * kBarOfEighths;
    PatternWriter writer(kQuarterRows + 3 * kBarOfEighths);

    // Bar 1 in quarter notes: four on the floor, the hats half a row late on the off-beats.
    writer.tempo(0, kQuarters, kBpm);
    writer.drums(0, Channel::kKick, Instrument::kKick, "Xxxx");
    writer.drums(0, Channel::kSnare, Instrument::kSnare, ".x.x");
    writer.drums(0, Channel::kHats, Instrument::kClosedHat, "xxxx");
    for (int row = 0; row < kQuarterRows; ++row) {
        writer.effect(row, Channel::kHats, kFxExtended, kExNoteDelay + kEighths);
    }
    writer.bassLine(0, kDm, "RoRo");
    pluckRun(writer, 0, kQuarterRows, kDm);
    downbeat(writer, 0);

    // Bars 2 to 4 in eighths, a half-time groove: Bb, Gm A, Dm A.
    writer.tempo(kQuarterRows, kEighths, kBpm);
    constexpr std::array<std::array<Chord, 2>, 3> kHalves = {{{kBb, kBb}, {kGm, kA}, {kDm, kA}}};
    for (int bar = 0; bar < 3; ++bar) {
        const int row = kQuarterRows + bar * kBarOfEighths;
        writer.drums(row, Channel::kKick, Instrument::kKick, "X..x..x.");
        writer.drums(row, Channel::kSnare, Instrument::kSnare, "....X...");
        writer.drums(row, Channel::kHats, Instrument::kClosedHat, "oxoxoxox");
        for (int half = 0; half < 2; ++half) {
            const Chord& chord =
                kHalves[static_cast<std::size_t>(bar)][static_cast<std::size_t>(half)];
            const int at = row + half * kBarOfEighths / 2;
            writer.bassLine(at, chord, half == 0 ? "R..o" : "..r.");
            writer.padChord(at, chord, 40);
            pluckRun(writer, at, kBarOfEighths / 2, chord);
        }
        for (int i = 0; i < kBarOfEighths; ++i) {
            writer.effect(row + i, Channel::kHats, kFxExtended, kExRetrigger + kSixteenths);
        }
    }
    writer.melody(0, Channel::kLead, Instrument::kLead,
                  "A4:2 D5:1 F5:1 D5:6 C5:2 A#4:4 C#5:4 D5:2 F5:2 E5:4", 48, kEchoRows);

    // The credits: a roll, a breath of an eighth, and the hit.
    writer.roll(kCredits - 4, Channel::kSnare, Instrument::kSnare, 2, 30, 44, kSixteenths);
    writer.roll(kCredits - 2, Channel::kSnare, Instrument::kSnare, 1, 52, 52, kSixteenths / 2);
    writer.silence(kCredits - 1, 0);
    downbeat(writer, kCredits);
    return writer.pattern();
}

XmPattern verse(bool withMelody) {
    PatternWriter writer(4 * kBar);
    writer.tempo(0, kSixteenths, kBpm);
    crash(writer, 0, 40);
    // The first is held back, without accents or snare; the second opens up.
    const BarParts parts = {withMelody ? "X.....x.X.x....." : "x.......o.......",
                            withMelody ? "....X.......X..." : "",
                            withMelody ? "x.xox.xox.xox.xO" : "o.o.o.o.o.o.o.o.",
                            withMelody ? "R.rr.ro.R.rr.rof" : "r.......r...o...",
                            withMelody ? 36 : 20,
                            withMelody ? "0123212301232123" : "0.1.2.1.3.2.1.2.",
                            24};
    writeBars(writer, kVerseChords, parts);
    if (!withMelody) {
        releaseLead(writer, 0);
    } else {
        writer.melody(0, Channel::kLead, Instrument::kLead,
                      "A4:4 r:2 A4:2 C5:4 D5:4 D5:6 C5:2 A#4:8 "
                      "A#4:4 r:2 A#4:2 D5:4 A#4:2 G4:2 A4:12 r:4",
                      52, 0);
        snareFill(writer, 3 * kBar + 12, 4);
    }
    return writer.pattern();
}

XmPattern chorusRise(ChorusPass pass) {
    switch (pass) {
        case ChorusPass::kFirst:
            return chorus(pass, kRiseChords,
                          "D5:6 C5:2 A4:4 F4:4 G4:2 A4:2 A#4:4 D5:4 F5:4 "
                          "E5:2 F5:2 C5:4 A4:4 C5:4 G4:6 A4:2 A#4:4 C5:4",
                          "0123012301230123")
                .pattern();
        case ChorusPass::kSecond:
            return chorus(pass, kRiseChords,
                          "D5:2 D5:2 C5:2 D5:2 F5:4 E5:2 D5:2 F5:6 D5:2 A#4:4 A4:2 A#4:2 "
                          "C5:6 A4:2 F4:4 A4:2 C5:2 E5:8 G5:4 E5:4",
                          "0213021302130213")
                .pattern();
        case ChorusPass::kLifted: {
            PatternWriter writer = chorus(pass, kRiseChords,
                                          "A5:6 G5:2 F5:4 E5:2 F5:2 D5:6 F5:2 A#5:8 "
                                          "A5:4 C6:4 A5:4 F5:4 G5:6 E5:2 C5:4 E5:2 G5:2",
                                          "0123212301232123");
            stab(writer, 0, 60);
            return writer.pattern();
        }
        case ChorusPass::kLiftedSecond:
            break;
    }
    return chorus(pass, kRiseChords,
                  "F5:2 A5:2 D6:4 C6:2 A5:2 F5:4 D6:6 C6:2 A#5:4 F5:4 "
                  "C6:6 A5:2 F5:4 A5:4 G5:4 E5:4 G5:4 C6:4",
                  "0213021302130213")
        .pattern();
}

XmPattern chorusAnswer(ChorusPass pass) {
    switch (pass) {
        case ChorusPass::kFirst:
            return chorus(pass, kAnswerChords,
                          "D5:6 A#4:2 G4:4 A#4:4 F5:6 D5:2 A#4:4 D5:2 F5:2 "
                          "E5:6 C#5:2 A4:4 C#5:2 E5:2 A5:8 G5:2 F5:2 E5:4",
                          "0123012301230123")
                .pattern();
        case ChorusPass::kSecond:
            return chorus(pass, kAnswerChords,
                          "D5:6 A#4:2 G4:4 A#4:4 F5:6 D5:2 A#4:4 D5:2 F5:2 "
                          "E5:6 C#5:2 A4:4 E5:4 A4:12 r:4",
                          "0213021302130213")
                .pattern();
        case ChorusPass::kLifted: {
            PatternWriter writer = chorus(pass, kAnswerChords,
                                          "D6:6 A#5:2 G5:4 A#5:4 A#5:6 A5:2 F5:4 D5:4 "
                                          "E5:4 A5:4 C#6:6 A5:2 C#6:8 E5:2 A5:2 C#6:4",
                                          "0123212301232123");
            tomFill(writer, 3 * kBar + 8);
            return writer.pattern();
        }
        case ChorusPass::kLiftedSecond:
            break;
    }
    PatternWriter writer = chorus(pass, kClosingChords,
                                  "D6:4 C6:2 A#5:2 G5:8 F5:2 G5:2 A#5:4 D6:4 C6:4 "
                                  "C#6:6 A5:2 E5:4 C#5:4 D5:6 B4:2 G4:8",
                                  "0213021302130213");
    snareFill(writer, 3 * kBar + 8, 8);
    return writer.pattern();
}

XmPattern breakdown() {
    PatternWriter writer(4 * kBar);
    writer.tempo(0, kSixteenths, kBpm);
    writer.silence(0, 0);  // the chorus's drums and bass stop dead
    for (int bar = 0; bar < 4; ++bar) {
        writer.padChord(bar * kBar, kVerseChords[static_cast<std::size_t>(bar)], 20);
    }
    writer.melody(0, Channel::kLead, Instrument::kLead, "A4:12 G4:4 F4:8 A#4:8 D5:12 C5:4 C#5:16",
                  32, kEchoRows);
    return writer.pattern();
}

XmPattern build() {
    PatternWriter writer(4 * kBar);
    writer.tempo(0, kSixteenths, kBpm);
    releaseLead(writer, 0);
    constexpr std::string_view kKicks[4] = {"", "x...x...x...x...", "X...x...X...x...",
                                            "X...X...X...X.X."};
    constexpr std::string_view kSnares[4] = {"", "....x.......x...", "x.x.x.x.x.x.x.x.", ""};
    constexpr std::string_view kHats[4] = {"o.o.o.o.o.o.o.o.", "o.x.o.x.o.x.o.x.",
                                           "xoxoxoxoxoxoxoxo", "xoxoxoxoxoxoxoxo"};
    constexpr std::string_view kBass[4] = {"", "R.r.R.r.R.r.R.r.", "R.r.R.r.R.r.R.r.",
                                           "R.r.R.r.R.r.R.r."};
    for (int bar = 0; bar < 4; ++bar) {
        const auto index = static_cast<std::size_t>(bar);
        writeBar(writer, bar * kBar, kVerseChords[index],
                 {kKicks[index], kSnares[index], kHats[index], kBass[index], 18 + 8 * bar,
                  "0123012301230123", 16 + 3 * bar});
    }
    snareFill(writer, 3 * kBar, kBar);
    // The riser's four seconds end on the next pattern's first beat.
    writer.play(38, Channel::kCrash, kC4, Instrument::kRiser, 48);
    return writer.pattern();
}

}  // namespace assets::sections
