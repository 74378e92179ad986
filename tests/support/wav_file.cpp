/*
 * Reads WAV files back for tests, in a lenient way and a strict one. The lenient reader walks the
 * chunk list, so it finds the samples wherever they start and accepts a cut-off file. The strict
 * check expects each header field at its fixed offset and says which file failed. Both load the
 * whole file first and decode its numbers with littleEndian.
 */
#include "tests/support/wav_file.h"

#include <algorithm>
#include <string>

#include "tests/support/file_bytes.h"

namespace test_support {

namespace {

// Goes from the highest byte down, so 34h 12h gives 12h, then 1234h. Nothing here checks bounds:
// the caller must make sure that at + size lies within bytes.
std::uint32_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

}  // namespace

std::vector<std::int16_t> readWavSamples(const std::filesystem::path& path) {
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    // The chunks after the RIFF header: 4-byte name, 32-bit size, the data.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = littleEndian(bytes, at + 4, 4);
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), "data")) {
            // A size larger than the rest of the file is cut to what is there, so a truncated
            // capture still yields its samples.
            const std::size_t end = at + 8 + std::min<std::size_t>(size, bytes.size() - at - 8);
            std::vector<std::int16_t> samples;
            // An odd last byte is dropped: 5 data bytes give two samples.
            for (std::size_t sample = at + 8; sample + 1 < end; sample += 2) {
                samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, sample, 2)));
            }
            return samples;
        }
        // Chunks are padded to even length and the size leaves the pad byte out: size 5 advances 8
        // + 5 + 1 = 14.
        at += 8 + std::size_t{size} + (size & 1);
    }
    return {};
}

testing::AssertionResult isCapturedWave(const std::filesystem::path& path, bool exactly) {
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    // The reads below reach up to offset 43, so shorter files have to be turned away first.
    if (bytes.size() < 44) {
        return testing::AssertionFailure() << path << " holds " << bytes.size() << " bytes";
    }
    const auto text = [&](std::size_t at) {
        return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
    };
    const std::uint32_t data = littleEndian(bytes, 40, 4);
    const std::size_t held = bytes.size() - 44;
    if (text(0) != "RIFF" || text(8) != "WAVE" || text(12) != "fmt " || text(36) != "data" ||
        littleEndian(bytes, 16, 4) != 16 || littleEndian(bytes, 20, 2) != 1 ||
        littleEndian(bytes, 22, 2) != 2 || littleEndian(bytes, 34, 2) != 16) {
        return testing::AssertionFailure() << path << " is not a 16-bit stereo PCM WAV";
    }
    // The RIFF size counts everything after its own 8 bytes, which is 36 header bytes plus the
    // data. A stereo frame takes 4 bytes.
    if (littleEndian(bytes, 4, 4) != data + 36 || data % 4 != 0 || data > held ||
        (exactly && data != held)) {
        return testing::AssertionFailure()
               << path << ": RIFF size " << littleEndian(bytes, 4, 4) << ", data size " << data
               << ", " << held << " bytes after the header";
    }
    return testing::AssertionSuccess();
}

}  // namespace test_support
