// Captured audio read back: the samples of a 16-bit PCM WAV file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

// The interleaved samples of the file's data chunk, as far as the file holds them; empty when
// it has no data chunk.
std::vector<std::int16_t> readWavSamples(const std::filesystem::path& path);

// Whether the file is the canonical 44-byte-header WAV of 16-bit stereo PCM that a capture
// writes, its two sizes agreeing and counting whole frames that the file holds. With
// `exactly`, the file also ends where the data does (a finished capture); without, it may hold
// more (a capture killed between writing samples and the header that counts them).
testing::AssertionResult isCapturedWave(const std::filesystem::path& path, bool exactly);

}  // namespace test_support
