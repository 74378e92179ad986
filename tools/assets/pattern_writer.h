// Composing one pattern: notes by name, drum lines, bass lines, chords, arpeggios and phrases
// written as short strings, one character (or token) per row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "tools/assets/instruments.h"
#include "tools/assets/xm_writer.h"

namespace assets {

enum class Channel : int {
    kKick,
    kSnare,
    kHats,
    kCrash,
    kBass,
    kPad1,
    kPad2,
    kPad3,
    kLead,
    kArp,
    kEcho,
    kStab,
};
inline constexpr int kChannels = 12;

// "C-4", "A#3": XM note number, C-0 being 1.
constexpr std::uint8_t noteNumber(std::string_view name) {
    constexpr int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const int semitone = kSemitones[name[0] - 'A'] + (name[1] == '#' ? 1 : 0);
    return static_cast<std::uint8_t>(1 + 12 * (name[2] - '0') + semitone);
}

struct Chord {
    std::uint8_t bass;
    std::array<std::uint8_t, 3> pad;  // low to high
    std::uint8_t arpeggio;            // arpeggio effect parameter: 37h minor, 47h major
};

class PatternWriter {
  public:
    // Every note of a pitched instrument sounds `transposition` semitones higher than written.
    explicit PatternWriter(int rows, int transposition = 0)
        : pattern_(rows, kChannels), transposition_(transposition) {}

    const XmPattern& pattern() const { return pattern_; }
    int rows() const { return pattern_.rows(); }

    // Volumes are 0-64, scaled by the instrument's mix level.
    void play(int row, Channel channel, std::uint8_t note, Instrument instrument, int volume);
    void effect(int row, Channel channel, std::uint8_t effect, std::uint8_t param);
    // The volume of the note of `instrument` sounding on the channel.
    void setVolume(int row, Channel channel, Instrument instrument, int volume);
    void release(int row, Channel channel);
    // Takes back whatever the cell held.
    void clear(int row, Channel channel);
    // Ticks a row and BPM, on the kick and snare channels' effect columns.
    void tempo(int row, int speed, int bpm);
    // Every channel but the echo, which rings on, falls silent `tick` ticks into the row: the
    // breath before a hit. A note that sounds on after it needs its volume set again.
    void silence(int row, int tick);

    // One character a row: X accent, x normal, o ghost, O an open hat, '.' nothing.
    void drums(int row, Channel channel, Instrument instrument, std::string_view steps);
    // `count` rows of `instrument`, retriggered every `retrigTicks` ticks (0: not), growing
    // from `fromVolume` to `toVolume`.
    void roll(int row, Channel channel, Instrument instrument, int count, int fromVolume,
              int toVolume, int retrigTicks);
    // r root, f fifth, o octave (upper case accented), '=' key off, '.' nothing.
    void bassLine(int row, const Chord& chord, std::string_view steps);
    // A voice already holding its note in this pattern keeps sounding and only takes the
    // volume: a new note would cut it and start the attack again.
    void padChord(int row, const Chord& chord, int volume);
    // Digits pick the chord tones an octave up (3 is the root two octaves up); each note is
    // repeated `echoDelay` rows later on the echo channel, softer and to the right.
    void arpeggio(int row, const Chord& chord, std::string_view steps, int volume, int echoDelay);
    // Space-separated tokens NOTE:ROWS ("D5:6", "A#4:2") or r:ROWS for a rest; echoed like
    // the arpeggio when echoDelay > 0.
    void melody(int row, Channel channel, Instrument instrument, std::string_view phrase,
                int volume, int echoDelay);

  private:
    void echo(int row, std::uint8_t note, Instrument instrument, int volume, int echoDelay);

    XmPattern pattern_;
    int transposition_;
    std::array<std::uint8_t, 3> heldPad_ = {};
};

}  // namespace assets
