// Captured audio read back: the samples of a 16-bit PCM WAV file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

// The interleaved samples of the file's data chunk, as far as the file holds them; empty when
// it has no data chunk.
std::vector<std::int16_t> readWavSamples(const std::filesystem::path& path);

}  // namespace test_support
