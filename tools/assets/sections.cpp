#include "sections.h"

#include <array>
#include <string_view>

#include "pattern_writer.h"

namespace assets::sections {

namespace {

constexpr int kBpm = 97;
constexpr int kSixteenths = 6;  // ticks a row
constexpr int kEighths = 12;
constexpr int kBar = 16;  // rows of sixteenths
constexpr int kEchoRows = 3;

constexpr std::uint8_t kC4 = noteNumber("C-4");  // drums and stabs play as recorded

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

using Progression = std::array<Chord, 4>;
constexpr Progression kVerseChords = {kDm, kBb, kGm, kA};
constexpr Progression kRiseChords = {kDm, kBb, kF, kC};
constexpr Progression kAnswerChords = {kGm, kBb, kA, kA};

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

// Snare in sixteenths rising into the next pattern, the last two rows in thirty-seconds.
void snareFill(PatternWriter& writer, int row, int count) {
    writer.roll(row, Channel::kSnare, Instrument::kSnare, count - 2, 24, 50, 0);
    writer.roll(row + count - 2, Channel::kSnare, Instrument::kSnare, 2, 56, 64, kSixteenths / 2);
}

XmPattern chorus(const Progression& chords, std::string_view phrase, std::string_view arpeggio,
                 bool fillAtEnd) {
    PatternWriter writer(4 * kBar);
    writer.tempo(0, kSixteenths, kBpm);
    crash(writer, 0, 60);
    crash(writer, 2 * kBar, 44);
    writeBars(writer, chords,
              {"X...x...X...x.x.", "....X.......X...", "xoOoxoOoxoOoxoOo", "RrorRrorRrorRrfo", 40,
               arpeggio, 20});
    writer.melody(0, Channel::kLead, Instrument::kLead, phrase, 60, kEchoRows);
    if (fillAtEnd) {
        snareFill(writer, 3 * kBar + 8, 8);
    }
    return writer.pattern();
}

}  // namespace

XmPattern intro() {
    constexpr int kDrop = 13;
    constexpr int kFlash = kDrop + 24;
    PatternWriter writer(kFlash + kBar);
    writer.tempo(0, kEighths, kBpm);

    // Build-up in eighths: a drone and a pad swelling under the riser, a heartbeat, three hits.
    writer.play(0, Channel::kCrash, kC4, Instrument::kRiser, 48);
    writer.play(0, Channel::kBass, kDm.bass, Instrument::kBass, 36);
    writer.padChord(0, kDm, 8);
    for (int row = 1; row < kDrop; ++row) {
        for (Channel pad : {Channel::kPad1, Channel::kPad2, Channel::kPad3}) {
            writer.setVolume(row, pad, Instrument::kPad, 8 + 3 * row);
        }
    }
    writer.drums(0, Channel::kKick, Instrument::kKick, "o...o..X.XX..");
    stab(writer, 7, 52);
    stab(writer, 9, 52);
    stab(writer, 10, 60);
    writer.roll(11, Channel::kSnare, Instrument::kSnare, 2, 28, 44, 3);

    // The drop: sixteenths from here, six beats to the flash.
    writer.tempo(kDrop, kSixteenths, kBpm);
    crash(writer, kDrop, 56);
    stab(writer, kDrop, 64);
    writer.padChord(kDrop, kDm, 44);
    writer.drums(kDrop, Channel::kKick, Instrument::kKick, "X...x...x...x...x...x...");
    writer.drums(kDrop, Channel::kSnare, Instrument::kSnare, "....x.......x...");
    snareFill(writer, kFlash - 8, 8);
    writer.drums(kDrop, Channel::kHats, Instrument::kClosedHat, "..x...x...x...x...x...x.");
    writer.bassLine(kDrop, kDm, "R.ro.r.rR.ro.r.rR.ro.r.r");
    writer.arpeggio(kDrop + 8, kDm, "0.1.2.1.0.1.2.3.", 26, kEchoRows);

    // The flash: crash and stab, then one bar of the full groove turning back to D minor.
    crash(writer, kFlash, 64);
    stab(writer, kFlash, 60);
    writer.drums(kFlash, Channel::kKick, Instrument::kKick, "X...x...X...x.x.");
    writer.drums(kFlash, Channel::kSnare, Instrument::kSnare, "....X.......X..x");
    writer.drums(kFlash, Channel::kHats, Instrument::kClosedHat, "xoOoxoOoxoOoxoOo");
    constexpr struct {
        int offset;
        Chord chord;
        std::string_view bass;
    } kTurnaround[] = {{0, kDm, "RrorRror"}, {8, kBb, "Rror"}, {12, kA, "RroO"}};
    for (const auto& part : kTurnaround) {
        writer.bassLine(kFlash + part.offset, part.chord, part.bass);
        writer.padChord(kFlash + part.offset, part.chord, 40);
        writer.arpeggio(kFlash + part.offset, part.chord,
                        std::string_view("01230123").substr(0, part.bass.size()), 26, kEchoRows);
    }
    return writer.pattern();
}

XmPattern tunnel() {
    constexpr int kBarOfEighths = 8;
    PatternWriter writer(4 * kBarOfEighths);
    writer.tempo(0, kEighths, kBpm);
    crash(writer, 0, 52);
    for (int bar = 0; bar < 4; ++bar) {
        const int row = bar * kBarOfEighths;
        const Chord& chord = kVerseChords[static_cast<std::size_t>(bar)];
        writer.drums(row, Channel::kKick, Instrument::kKick, "X..x..x.");
        writer.drums(row, Channel::kSnare, Instrument::kSnare, "....X...");
        writer.drums(row, Channel::kHats, Instrument::kClosedHat, "xoxoxoxo");
        writer.bassLine(row, chord, "R..o..r.");
        writer.padChord(row, chord, 40);
        for (int i = 0; i < kBarOfEighths; ++i) {
            // Hats twice a row; the pluck runs the chord on every tick.
            writer.effect(row + i, Channel::kHats, kFxExtended, 0x90 + kSixteenths);
            writer.play(row + i, Channel::kArp, static_cast<std::uint8_t>(chord.pad[0] + 12),
                        Instrument::kPluck, i % 2 == 0 ? 30 : 22);
            writer.effect(row + i, Channel::kArp, kFxArpeggio, chord.arpeggio);
        }
    }
    writer.melody(0, Channel::kLead, Instrument::kLead, "A4:6 G4:2 F4:4 A#4:4 D5:6 C5:2 C#5:8", 54,
                  kEchoRows);
    writer.roll(3 * kBarOfEighths + 4, Channel::kSnare, Instrument::kSnare, 4, 30, 58, kSixteenths);
    return writer.pattern();
}

XmPattern verse(bool withMelody) {
    PatternWriter writer(4 * kBar);
    writer.tempo(0, kSixteenths, kBpm);
    crash(writer, 0, 40);
    const BarParts parts = {"X.....x.X.x.....",
                            "....X.......X...",
                            "x.xox.xox.xox.xO",
                            "R.rr.ro.R.rr.rof",
                            36,
                            withMelody ? "0123212301232123" : "0.1.2.1.3.2.1.2.",
                            withMelody ? 22 : 28};
    writeBars(writer, kVerseChords, parts);
    if (withMelody) {
        writer.melody(0, Channel::kLead, Instrument::kLead,
                      "A4:4 r:2 A4:2 C5:4 D5:4 D5:6 C5:2 A#4:8 "
                      "A#4:4 r:2 A#4:2 D5:4 A#4:2 G4:2 A4:12 r:4",
                      50, 0);
        snareFill(writer, 3 * kBar + 12, 4);
    }
    return writer.pattern();
}

XmPattern chorusRise(bool variation) {
    return variation ? chorus(kRiseChords,
                              "D5:2 D5:2 C5:2 D5:2 F5:4 E5:2 D5:2 F5:6 D5:2 A#4:4 A4:2 A#4:2 "
                              "C5:6 A4:2 F4:4 A4:2 C5:2 E5:8 G5:4 E5:4",
                              "0213021302130213", false)
                     : chorus(kRiseChords,
                              "D5:6 C5:2 A4:4 F4:4 G4:2 A4:2 A#4:4 D5:4 F5:4 "
                              "E5:2 F5:2 C5:4 A4:4 C5:4 G4:6 A4:2 A#4:4 C5:4",
                              "0123012301230123", false);
}

XmPattern chorusAnswer(bool variation) {
    return variation ? chorus(kAnswerChords,
                              "D5:6 A#4:2 G4:4 A#4:4 F5:6 D5:2 A#4:4 D5:2 F5:2 "
                              "E5:6 C#5:2 A4:4 E5:4 A4:12 r:4",
                              "0213021302130213", true)
                     : chorus(kAnswerChords,
                              "D5:6 A#4:2 G4:4 A#4:4 F5:6 D5:2 A#4:4 D5:2 F5:2 "
                              "E5:6 C#5:2 A4:4 C#5:2 E5:2 A5:8 G5:2 F5:2 E5:4",
                              "0123012301230123", false);
}

XmPattern breakdown() {
    PatternWriter writer(4 * kBar);
    writer.tempo(0, kSixteenths, kBpm);
    crash(writer, 0, 50);
    stab(writer, 0, 48);
    writeBars(writer, kVerseChords,
              {"", "", "..o...o...o...o.", "R.......r.......", 48, "0123212301232123", 26});
    writer.melody(0, Channel::kLead, Instrument::kLead, "A4:12 G4:4 F4:8 A#4:8 D5:12 C5:4 C#5:16",
                  50, 0);
    return writer.pattern();
}

XmPattern build() {
    PatternWriter writer(4 * kBar);
    writer.tempo(0, kSixteenths, kBpm);
    constexpr std::string_view kKicks[4] = {"x...x...x...x...", "X...x...X...x...",
                                            "X...x...X...x...", "X...X...X...X.X."};
    constexpr std::string_view kSnares[4] = {"", "....x.......x...", "x.x.x.x.x.x.x.x.", ""};
    constexpr std::string_view kHats[4] = {"x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.",
                                           "xoxoxoxoxoxoxoxo", "xoxoxoxoxoxoxoxo"};
    for (int bar = 0; bar < 4; ++bar) {
        const auto index = static_cast<std::size_t>(bar);
        writeBar(writer, bar * kBar, kVerseChords[index],
                 {kKicks[index], kSnares[index], kHats[index], "R.r.R.r.R.r.R.r.", 40,
                  "0123012301230123", 24});
    }
    snareFill(writer, 3 * kBar, kBar);
    // The riser's four seconds end on the next pattern's first beat.
    writer.play(38, Channel::kCrash, kC4, Instrument::kRiser, 48);
    return writer.pattern();
}

}  // namespace assets::sections
