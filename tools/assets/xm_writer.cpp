/*
 * Turns an in-memory module into the bytes of an XM file. writeXm appends the header, then the
 * patterns, then the instruments to one growing buffer; nothing goes back to patch earlier bytes,
 * so sizes are fixed constants or worked out before their data. The helpers share that buffer
 * through a ByteWriter, and the order of their calls is the file layout. Input that breaks a
 * checked limit throws, and the partial image is dropped.
 */
#include "tools/assets/xm_writer.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace assets {

namespace {

constexpr std::uint16_t kFormatVersion = 0x0104;
// The size field itself (4), eight 16-bit fields (16) and the order table (256) make 276. This and
// the three sizes below must change with the writes they count, since readers use them to find the
// next block.
constexpr std::uint32_t kHeaderSize = 276;  // counted from the header size field on
constexpr std::uint32_t kPatternHeaderSize = 9;
constexpr std::uint32_t kInstrumentHeaderSize = 263;
constexpr std::uint32_t kSampleHeaderSize = 40;
constexpr int kEnvelopePoints = 12;
constexpr std::uint16_t kLinearFrequencies = 1;

// Appends little-endian values whatever the host's byte order: u16(0x0104) gives 04 01. It holds a
// reference, so the vector must outlive it.
class ByteWriter {
  public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void u8(std::uint8_t value) { out_.push_back(value); }
    void u16(std::uint16_t value) {
        u8(static_cast<std::uint8_t>(value));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    // Fixed-width text field, padded with zero bytes.
    void text(const std::string& value, std::size_t width) {
        // Longer text is cut at the width, and text that fills the field gets no terminating zero.
        for (std::size_t i = 0; i < width; ++i) {
            u8(i < value.size() ? static_cast<std::uint8_t>(value[i]) : 0);
        }
    }
    void zeros(std::size_t count) { out_.insert(out_.end(), count, 0); }

  private:
    std::vector<std::uint8_t>& out_;
};

// A full cell is five bytes with the note first; any other cell starts with a mask byte
// (bit 7 set, bits 0-4 for note, instrument, volume, effect, parameter present).
void packCell(const XmCell& cell, std::vector<std::uint8_t>& out) {
    const std::uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect,
                                    cell.param};
    std::uint8_t mask = 0;
    for (int i = 0; i < 5; ++i) {
        if (fields[i] != 0) {
            mask = static_cast<std::uint8_t>(mask | (1u << i));
        }
    }
    // A mask byte has bit 7 set and a note is at most 97, so a reader can tell the two apart. Note
    // 49 with instrument 1 packs to 83h, 49, 1; an empty cell still takes one byte, 80h, which
    // keeps later cells in their channels.
    if (mask != 0x1F) {
        out.push_back(static_cast<std::uint8_t>(0x80 | mask));
    }
    for (int i = 0; i < 5; ++i) {
        if (fields[i] != 0) {
            out.push_back(fields[i]);
        }
    }
}

void writePattern(ByteWriter& writer, const XmPattern& pattern) {
    // Packed into a buffer of its own first, because the header that precedes the data holds its
    // size.
    std::vector<std::uint8_t> packed;
    for (int row = 0; row < pattern.rows(); ++row) {
        for (int channel = 0; channel < pattern.channels(); ++channel) {
            packCell(pattern.at(row, channel), packed);
        }
    }
    writer.u32(kPatternHeaderSize);
    writer.u8(0);  // packing type
    writer.u16(static_cast<std::uint16_t>(pattern.rows()));
    writer.u16(static_cast<std::uint16_t>(packed.size()));
    for (std::uint8_t byte : packed) {
        writer.u8(byte);
    }
}

void writeEnvelopePoints(ByteWriter& writer, const XmEnvelope& envelope) {
    // Unused points are written as zeros, so the block takes 48 bytes for any envelope and the
    // instrument header keeps its fixed size.
    for (int i = 0; i < kEnvelopePoints; ++i) {
        const bool used = i < static_cast<int>(envelope.points.size());
        writer.u16(used ? envelope.points[static_cast<std::size_t>(i)].tick : 0);
        writer.u16(used ? envelope.points[static_cast<std::size_t>(i)].value : 0);
    }
}

std::uint8_t envelopeFlags(const XmEnvelope& envelope) {
    if (envelope.points.empty()) {
        return 0;
    }
    return envelope.sustainPoint >= 0 ? 3 : 1;  // bit 0 on, bit 1 sustain
}

std::int16_t toEightBit(std::int16_t frame) {
    // Adding 128 rounds to the nearest step: 200 becomes 328 >> 8 = 1. The sum is an int, so it
    // can't overflow, but 32767 would round to 128, hence the cap at 127.
    return static_cast<std::int16_t>(std::min((frame + 128) >> 8, 127));
}

// Stored as differences from the previous frame, which packs far better than the frames.
void writeSampleData(ByteWriter& writer, const XmSample& sample) {
    std::int16_t previous = 0;
    for (std::int16_t frame : sample.frames) {
        const std::int16_t value = sample.sixteenBit ? frame : toEightBit(frame);
        // Differences wrap, and a reader's sum wraps back: from -32768 to 32767 is stored as
        // FFFFh. Since previous holds the value after rounding to 8 bits, rounding errors don't
        // build up.
        const auto delta = static_cast<std::uint16_t>(value - previous);
        previous = value;
        if (sample.sixteenBit) {
            writer.u16(delta);
        } else {
            writer.u8(static_cast<std::uint8_t>(delta));
        }
    }
}

void writeSampleHeader(ByteWriter& writer, const XmSample& sample) {
    const std::uint32_t bytesPerFrame = sample.sixteenBit ? 2 : 1;
    // The file counts length and loop in bytes, the struct in frames: 100 frames of 16 bits are
    // written as 200.
    writer.u32(static_cast<std::uint32_t>(sample.frames.size()) * bytesPerFrame);
    writer.u32(sample.loopStart * bytesPerFrame);
    writer.u32(sample.loopLength * bytesPerFrame);
    writer.u8(sample.volume);
    writer.u8(static_cast<std::uint8_t>(sample.finetune));
    // The low bits hold the loop kind and bit 4 marks 16-bit data, so a looped 16-bit sample gives
    // 11h.
    writer.u8(static_cast<std::uint8_t>(static_cast<std::uint8_t>(sample.loop) |
                                        (sample.sixteenBit ? 0x10 : 0)));
    writer.u8(sample.panning);
    writer.u8(static_cast<std::uint8_t>(sample.relativeNote));
    writer.u8(0);
    writer.text(sample.name, 22);
}

void writeInstrument(ByteWriter& writer, const XmInstrument& instrument) {
    if (instrument.volumeEnvelope.points.size() > kEnvelopePoints) {
        throw std::invalid_argument("an XM envelope holds at most 12 points");
    }
    writer.u32(kInstrumentHeaderSize);
    writer.text(instrument.name, 22);
    writer.u8(0);   // type
    writer.u16(1);  // samples
    writer.u32(kSampleHeaderSize);
    writer.zeros(96);  // every note plays sample 0
    writeEnvelopePoints(writer, instrument.volumeEnvelope);
    // The panning envelope is unused: blank points here, and a zero point count and zero flags
    // below.
    writeEnvelopePoints(writer, XmEnvelope{});
    writer.u8(static_cast<std::uint8_t>(instrument.volumeEnvelope.points.size()));
    writer.u8(0);
    // No sustain is -1, which would be stored as 255; it becomes 0, and the clear sustain bit in
    // the flags tells readers to ignore it.
    writer.u8(static_cast<std::uint8_t>(std::max(instrument.volumeEnvelope.sustainPoint, 0)));
    writer.u8(0);     // volume loop start
    writer.u8(0);     // volume loop end
    writer.zeros(3);  // panning sustain, loop start, loop end
    writer.u8(envelopeFlags(instrument.volumeEnvelope));
    writer.u8(0);
    writer.u8(instrument.vibrato.type);
    writer.u8(instrument.vibrato.sweep);
    writer.u8(instrument.vibrato.depth);
    writer.u8(instrument.vibrato.rate);
    writer.u16(instrument.fadeout);
    writer.zeros(22);
    writeSampleHeader(writer, instrument.sample);
    writeSampleData(writer, instrument.sample);
}

}  // namespace

XmPattern::XmPattern(int rows, int channels)
    : rows_(rows), channels_(channels), cells_(static_cast<std::size_t>(rows * channels)) {
    if (rows < 1 || rows > 256) {
        throw std::invalid_argument("an XM pattern has 1 to 256 rows");
    }
}

XmCell& XmPattern::at(int row, int channel) {
    // Cells lie row by row: with 8 channels, row 2, channel 3 is index 19. An index outside the
    // table throws std::out_of_range.
    return cells_.at(static_cast<std::size_t>(row * channels_ + channel));
}

const XmCell& XmPattern::at(int row, int channel) const {
    return cells_.at(static_cast<std::size_t>(row * channels_ + channel));
}

std::vector<std::uint8_t> writeXm(const XmModule& module) {
    if (module.orders.empty() || module.orders.size() > 256) {
        throw std::invalid_argument("an XM song has 1 to 256 positions");
    }
    std::vector<std::uint8_t> out;
    ByteWriter writer(out);
    writer.text("Extended Module: ", 17);
    writer.text(module.name, 20);
    writer.u8(0x1A);
    writer.text(module.trackerName, 20);
    writer.u16(kFormatVersion);
    writer.u32(kHeaderSize);
    writer.u16(static_cast<std::uint16_t>(module.orders.size()));
    writer.u16(static_cast<std::uint16_t>(module.restartPosition));
    writer.u16(static_cast<std::uint16_t>(module.channels));
    writer.u16(static_cast<std::uint16_t>(module.patterns.size()));
    writer.u16(static_cast<std::uint16_t>(module.instruments.size()));
    writer.u16(kLinearFrequencies);
    writer.u16(static_cast<std::uint16_t>(module.defaultSpeed));
    writer.u16(static_cast<std::uint16_t>(module.defaultBpm));
    for (std::size_t i = 0; i < 256; ++i) {
        // The table is 256 bytes for any song; the song length above says how many entries count.
        writer.u8(i < module.orders.size() ? module.orders[i] : 0);
    }
    for (const XmPattern& pattern : module.patterns) {
        // The header stores one channel count for the whole song, and readers split the packed
        // cells into rows by it, so a pattern of another width would be read out of step.
        if (pattern.channels() != module.channels) {
            throw std::invalid_argument("every pattern has the module's channel count");
        }
        writePattern(writer, pattern);
    }
    for (const XmInstrument& instrument : module.instruments) {
        writeInstrument(writer, instrument);
    }
    return out;
}

}  // namespace assets
