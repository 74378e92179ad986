// Loudness of rendered music as broadcasters measure it: ITU-R BS.1770 K-weighting and gating
// for the integrated loudness, EBU Tech 3342 for the loudness range.
#pragma once

#include <cstdint>
#include <vector>

namespace test_assets {

class Loudness {
  public:
    // Interleaved 16-bit stereo at `rate` frames a second.
    Loudness(const std::vector<std::int16_t>& stereo, int rate);

    // Gated over 400 ms blocks, in LUFS.
    double integrated() const;
    // The spread of the 3 s loudness from its 10th to its 95th percentile, in LU.
    double range() const;
    // The K-weighted loudness of the stretch from `fromSeconds` to `toSeconds`, ungated, in LUFS.
    double between(double fromSeconds, double toSeconds) const;

  private:
    // The loudness of every block of `seconds`, one starting every 100 ms.
    std::vector<double> blocks(double seconds) const;
    double loudnessOf(std::size_t firstFrame, std::size_t frames) const;

    int rate_;
    std::vector<double> energy_;  // running sum of the K-weighted power, one entry a frame
};

// How much louder the 100 ms from `seconds` on are than the 200 ms before them: the mean square
// of both channels, unweighted, in dB.
double energyRise(const std::vector<std::int16_t>& stereo, int rate, double seconds);

}  // namespace test_assets
