// An Extended Module (XM, version 0104h) in memory and its file image. One sample per
// instrument is all the song needs; patterns are stored packed as trackers write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// Note values of the pattern data: 1 is C-0, 97 releases the key.
inline constexpr std::uint8_t kKeyOff = 97;

// Effect numbers of the effect column.
inline constexpr std::uint8_t kFxArpeggio = 0x0;
inline constexpr std::uint8_t kFxPanning = 0x8;
inline constexpr std::uint8_t kFxVolumeSlide = 0xA;
inline constexpr std::uint8_t kFxExtended = 0xE;    // parameter xy: sub-effect x, value y
inline constexpr std::uint8_t kFxSpeedTempo = 0xF;  // below 20h ticks a row, else BPM

// Sub-effects of kFxExtended, each taking a count of ticks as its value.
inline constexpr std::uint8_t kExRetrigger = 0x90;
inline constexpr std::uint8_t kExNoteCut = 0xC0;
inline constexpr std::uint8_t kExNoteDelay = 0xD0;

// Volume column: 10h-50h set the volume 0-64.
inline constexpr std::uint8_t kVolumeSet = 0x10;

struct XmCell {
    std::uint8_t note = 0;
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0;
    std::uint8_t effect = 0;
    std::uint8_t param = 0;
};

class XmPattern {
  public:
    XmPattern(int rows, int channels);

    int rows() const { return rows_; }
    int channels() const { return channels_; }
    XmCell& at(int row, int channel);
    const XmCell& at(int row, int channel) const;

  private:
    int rows_;
    int channels_;
    std::vector<XmCell> cells_;
};

struct XmEnvelopePoint {
    std::uint16_t tick = 0;
    std::uint16_t value = 0;  // 0-64
};

// Off when it has no points.
struct XmEnvelope {
    std::vector<XmEnvelopePoint> points;
    int sustainPoint = -1;  // -1: no sustain
};

enum class XmLoop : std::uint8_t { kNone = 0, kForward = 1 };

struct XmSample {
    std::string name;
    std::vector<std::int16_t> frames;  // full 16-bit scale even when stored in 8 bits
    bool sixteenBit = true;
    XmLoop loop = XmLoop::kNone;
    std::uint32_t loopStart = 0;   // in frames
    std::uint32_t loopLength = 0;  // in frames
    std::uint8_t volume = 64;
    std::int8_t finetune = 0;
    std::uint8_t panning = 128;
    std::int8_t relativeNote = 0;
};

struct XmAutoVibrato {
    std::uint8_t type = 0;  // 0 sine
    std::uint8_t sweep = 0;
    std::uint8_t depth = 0;
    std::uint8_t rate = 0;
};

struct XmInstrument {
    std::string name;
    XmSample sample;
    XmEnvelope volumeEnvelope;
    std::uint16_t fadeout = 0;
    XmAutoVibrato vibrato;
};

struct XmModule {
    std::string name;
    std::string trackerName;
    int channels = 0;
    int defaultSpeed = 6;
    int defaultBpm = 125;
    int restartPosition = 0;
    std::vector<std::uint8_t> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// The file image: header, packed patterns, then each instrument with its delta-coded sample.
std::vector<std::uint8_t> writeXm(const XmModule& module);

}  // namespace assets
