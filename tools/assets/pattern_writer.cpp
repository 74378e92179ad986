/*
 * Turns strings of drum, bass, arpeggio and melody steps into the cells of one XM pattern. The
 * line writers walk a string from left to right and hand each note to play, which transposes and
 * scales it; echo sends a quieter copy down the same path. Cells are written in place, so where
 * two calls meet, the later one wins in the columns it touches. Besides the cells, the only memory
 * between calls is the notes the pad voices last started.
 */
#include "tools/assets/pattern_writer.h"

#include <stdexcept>
#include <string>

namespace assets {

namespace {

constexpr std::uint8_t kEchoPanning = 0x30;  // answering the pluck on the right
constexpr std::array<std::uint8_t, 3> kPadPanning = {0x40, 0x80, 0xC0};

// The volume column for a note of `instrument` at `volume` (0-64) before its mix level.
std::uint8_t volumeColumn(Instrument instrument, int volume) {
    if (volume < 0 || volume > 64) {
        throw std::invalid_argument("volumes run from 0 to 64");
    }
    // Adding 32 before dividing by 64 rounds to the nearest step: volume 46 at a mix level of 48
    // gives (2208 + 32) / 64 = 35.
    return static_cast<std::uint8_t>(kVolumeSet + (volume * mixLevel(instrument) + 32) / 64);
}

// Rests never get here, as drums skips '.' first; a character outside the four steps throws.
int drumVolume(char step) {
    switch (step) {
        case 'X':
            return 64;
        case 'x':
            return 46;
        case 'o':
            return 26;
        case 'O':
            return 40;
        default:
            throw std::invalid_argument(std::string("unknown drum step ") + step);
    }
}

// Two fifths, rounded down: a lead at 62 echoes at 24.
int echoVolume(int volume) {
    return volume * 2 / 5;
}

}  // namespace

// Leaves the effect column alone, so an effect set earlier on the cell still applies to the new
// note.
void PatternWriter::play(int row, Channel channel, std::uint8_t note, Instrument instrument,
                         int volume) {
    XmCell& cell = pattern_.at(row, static_cast<int>(channel));
    cell.note = isPitched(instrument) ? static_cast<std::uint8_t>(note + transposition_) : note;
    cell.instrument = static_cast<std::uint8_t>(instrument);
    cell.volume = volumeColumn(instrument, volume);
}

void PatternWriter::effect(int row, Channel channel, std::uint8_t effect, std::uint8_t param) {
    XmCell& cell = pattern_.at(row, static_cast<int>(channel));
    cell.effect = effect;
    cell.param = param;
}

// Writes no note, so the one already sounding goes on; the instrument serves only to look up the
// mix level.
void PatternWriter::setVolume(int row, Channel channel, Instrument instrument, int volume) {
    pattern_.at(row, static_cast<int>(channel)).volume = volumeColumn(instrument, volume);
}

void PatternWriter::release(int row, Channel channel) {
    pattern_.at(row, static_cast<int>(channel)).note = kKeyOff;
}

void PatternWriter::clear(int row, Channel channel) {
    pattern_.at(row, static_cast<int>(channel)) = XmCell{};
}

// A cell holds one effect, so the two settings need two channels. Both use the same command, which
// players read as ticks a row below 32 and as BPM from 32 up; keep `speed` under 32 and `bpm`
// between 32 and 255.
void PatternWriter::tempo(int row, int speed, int bpm) {
    effect(row, Channel::kKick, kFxSpeedTempo, static_cast<std::uint8_t>(speed));
    effect(row, Channel::kSnare, kFxSpeedTempo, static_cast<std::uint8_t>(bpm));
}

void PatternWriter::silence(int row, int tick) {
    for (int channel = 0; channel < kChannels; ++channel) {
        if (channel == static_cast<int>(Channel::kEcho)) {
            continue;
        }
        // Tick 0 overwrites the volume column, muting even a note already placed on this row. A
        // later tick lets the row's note start, but its cut replaces whatever effect the cell
        // held.
        if (tick == 0) {
            pattern_.at(row, channel).volume = kVolumeSet;
        } else {
            effect(row, static_cast<Channel>(channel), kFxExtended,
                   static_cast<std::uint8_t>(kExNoteCut + tick));
        }
    }
}

void PatternWriter::drums(int row, Channel channel, Instrument instrument, std::string_view steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const char step = steps[i];
        if (step == '.') {
            continue;
        }
        const int at = row + static_cast<int>(i);
        play(at, channel, noteNumber("C-4"), step == 'O' ? Instrument::kOpenHat : instrument,
             drumVolume(step));
    }
}

void PatternWriter::roll(int row, Channel channel, Instrument instrument, int count, int fromVolume,
                         int toVolume, int retrigTicks) {
    for (int i = 0; i < count; ++i) {
        // Both ends are reached exactly: 4 rows from 24 to 50 give 24, 32, 41, 50. A single row
        // divides by 1 instead of 0 and plays at `fromVolume`.
        const int volume = fromVolume + (toVolume - fromVolume) * i / (count > 1 ? count - 1 : 1);
        play(row + i, channel, noteNumber("C-4"), instrument, volume);
        if (retrigTicks > 0) {
            effect(row + i, channel, kFxExtended,
                   static_cast<std::uint8_t>(kExRetrigger + retrigTicks));
        }
    }
}

void PatternWriter::bassLine(int row, const Chord& chord, std::string_view steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int at = row + static_cast<int>(i);
        const char step = steps[i];
        switch (step) {
            case '.':
                break;
            case '=':
                release(at, Channel::kBass);
                break;
            case 'r':
            case 'R':
            case 'f':
            case 'F':
            case 'o':
            case 'O': {
                const bool accent = step == 'R' || step == 'F' || step == 'O';
                const char lower = accent ? static_cast<char>(step - 'A' + 'a') : step;
                // Semitones above the chord's bass note: with D-2 (27), 'F' becomes 'f' and plays
                // 34, which is A-2, accented.
                const int offset = lower == 'r' ? 0 : (lower == 'f' ? 7 : 12);
                play(at, Channel::kBass, static_cast<std::uint8_t>(chord.bass + offset),
                     Instrument::kBass, accent ? 60 : 44);
                break;
            }
            default:
                throw std::invalid_argument(std::string("unknown bass step ") + step);
        }
    }
}

void PatternWriter::padChord(int row, const Chord& chord, int volume) {
    constexpr Channel kVoices[3] = {Channel::kPad1, Channel::kPad2, Channel::kPad3};
    for (std::size_t voice = 0; voice < 3; ++voice) {
        // Voices are compared one by one: from D-4 F-4 A-4 to D-4 F-4 A#4 only the third starts
        // again. The array begins at 0, below C-0, so a first chord always plays. It follows the
        // order of calls, not of rows, and clear or release does not reset it.
        if (heldPad_[voice] == chord.pad[voice]) {
            setVolume(row, kVoices[voice], Instrument::kPad, volume);
            continue;
        }
        play(row, kVoices[voice], chord.pad[voice], Instrument::kPad, volume);
        effect(row, kVoices[voice], kFxPanning, kPadPanning[voice]);
        heldPad_[voice] = chord.pad[voice];
    }
}

void PatternWriter::arpeggio(int row, const Chord& chord, std::string_view steps, int volume,
                             int echoDelay) {
    // The tones come from the pad voicing, not from the bass: for pads D-4 F-4 A#4, digits 0 to 3
    // give D-5, F-5, A#5 and D-6.
    const std::array<std::uint8_t, 4> tones = {
        static_cast<std::uint8_t>(chord.pad[0] + 12), static_cast<std::uint8_t>(chord.pad[1] + 12),
        static_cast<std::uint8_t>(chord.pad[2] + 12), static_cast<std::uint8_t>(chord.pad[0] + 24)};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == '.') {
            continue;
        }
        const int index = steps[i] - '0';
        if (index < 0 || index > 3) {
            throw std::invalid_argument("arpeggio steps are 0 to 3 or '.'");
        }
        const int at = row + static_cast<int>(i);
        const std::uint8_t note = tones[static_cast<std::size_t>(index)];
        play(at, Channel::kArp, note, Instrument::kPluck, volume);
        // The echo gets the written note and full volume, because it transposes and softens them
        // itself.
        echo(at, note, Instrument::kPluck, volume, echoDelay);
    }
}

void PatternWriter::melody(int row, Channel channel, Instrument instrument, std::string_view phrase,
                           int volume, int echoDelay) {
    int at = row;
    while (!phrase.empty()) {
        const std::size_t end = phrase.find(' ');
        const std::string_view token = phrase.substr(0, end);
        phrase = end == std::string_view::npos ? std::string_view() : phrase.substr(end + 1);
        const std::size_t colon = token.find(':');
        if (colon == std::string_view::npos) {
            throw std::invalid_argument("melody tokens are NOTE:ROWS");
        }
        const std::string_view pitch = token.substr(0, colon);
        const int length = std::stoi(std::string(token.substr(colon + 1)));
        if (pitch == "r") {
            release(at, channel);
            // The echo has to be let go as well, just as late as it started, unless that row lies
            // past the pattern's end.
            if (echoDelay > 0 && at + echoDelay < rows()) {
                release(at + echoDelay, Channel::kEcho);
            }
        } else {
            // "D5" and "D#5" both become the pattern's "D-5" / "D#5".
            const std::string name =
                pitch.size() == 2 ? std::string{pitch[0], '-', pitch[1]} : std::string(pitch);
            const std::uint8_t note = noteNumber(name);
            play(at, channel, note, instrument, volume);
            echo(at, note, instrument, volume, echoDelay);
        }
        // The length only moves the cursor; a note rings until something else ends it. "D5:6 C5:2"
        // from row 0 starts D-5 on row 0 and C-5 on row 6.
        at += length;
    }
}

void PatternWriter::echo(int row, std::uint8_t note, Instrument instrument, int volume,
                         int echoDelay) {
    const int at = row + echoDelay;
    // Echoes do not carry into the next pattern: with 64 rows and a delay of 3, a note on row 61
    // gets none.
    if (echoDelay <= 0 || at >= rows()) {
        return;
    }
    play(at, Channel::kEcho, note, instrument, echoVolume(volume));
    effect(at, Channel::kEcho, kFxPanning, kEchoPanning);
}

}  // namespace assets
