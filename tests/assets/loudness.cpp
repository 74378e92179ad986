/*
 * Measures the loudness of interleaved 16-bit stereo in the manner of BS.1770. The constructor
 * filters both channels once and stores a running sum of their weighted power, so the mean power
 * of a span comes from two entries of that sum. The block measures slide a window over it, drop
 * quiet blocks through an absolute and then a relative gate, and combine the rest. energyRise
 * stands apart: it compares unweighted samples directly.
 */
#include "tests/assets/loudness.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace test_assets {

namespace {

constexpr double kAbsoluteGate = -70.0;  // LUFS
constexpr double kBlockStepSeconds = 0.1;

// Expects a power above zero, summed over both channels; ten times the power adds 10 LU.
double toLoudness(double power) {
    return -0.691 + 10.0 * std::log10(power);
}

double toPower(double loudness) {
    return std::pow(10.0, (loudness + 0.691) / 10.0);
}

// A second-order section in transposed direct form II.
class Biquad {
  public:
    Biquad(double b0, double b1, double b2, double a1, double a2)
        : b0_(b0), b1_(b1), b2_(b2), a1_(a1), a2_(a2) {}
    double process(double x) {
        const double y = b0_ * x + z1_;
        // Uses the previous z2_, so it has to run before the next line overwrites it. The state
        // carries over from sample to sample, hence one filter per channel, fed in time order.
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

  private:
    double b0_, b1_, b2_, a1_, a2_;
    double z1_ = 0.0;
    double z2_ = 0.0;
};

// The two stages of the K-weighting, a high shelf for the head and a high pass, from their
// analogue prototypes at any rate (at 48 kHz they give the coefficients of BS.1770).
Biquad headShelf(int rate) {
    constexpr double kHertz = 1681.974450955533;
    constexpr double kGainDb = 3.999843853973347;
    constexpr double kQ = 0.7071752369554196;
    // The tangent compensates for the frequency warping of the bilinear transform, so the corner
    // stays at kHertz whatever the rate.
    const double k = std::tan(std::numbers::pi * kHertz / rate);
    const double vh = std::pow(10.0, kGainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / kQ + k * k;
    return {(vh + vb * k / kQ + k * k) / a0, 2.0 * (k * k - vh) / a0,
            (vh - vb * k / kQ + k * k) / a0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / kQ + k * k) / a0};
}

Biquad lowCut(int rate) {
    constexpr double kHertz = 38.13547087602444;
    constexpr double kQ = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * kHertz / rate);
    const double a0 = 1.0 + k / kQ + k * k;
    // The numerator is not divided by a0, as in BS.1770. Its coefficients add up to zero, so a
    // constant offset in the signal is removed.
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / kQ + k * k) / a0};
}

double meanSquare(const std::vector<std::int16_t>& stereo, long first, long last) {
    const long frames = static_cast<long>(stereo.size() / 2);
    // Both bounds are frame numbers and may lie outside the recording, even below zero. They are
    // clamped to it, and an empty span gives 0.
    first = std::clamp(first, 0L, frames);
    last = std::clamp(last, first, frames);
    double sum = 0.0;
    for (long i = 2 * first; i < 2 * last; ++i) {
        const double v = stereo[static_cast<std::size_t>(i)] / 32768.0;
        sum += v * v;
    }
    return last > first ? sum / static_cast<double>(2 * (last - first)) : 0.0;
}

// The loudness of the blocks louder than `gate`, as one: the mean of their powers.
double meanAbove(const std::vector<double>& loudness, double gate) {
    // Averages powers, not decibels: blocks at -20 and -30 give about -22.6, not -25. When nothing
    // passes, the absolute gate is returned, which avoids a logarithm of zero.
    double power = 0.0;
    int count = 0;
    for (double l : loudness) {
        if (l > gate) {
            power += toPower(l);
            ++count;
        }
    }
    return count > 0 ? toLoudness(power / count) : kAbsoluteGate;
}

// The gate `below` LU under the loudness of what passes the absolute gate.
double relativeGate(const std::vector<double>& loudness, double below) {
    // The maximum matters for quiet material: at -65 with 10 below, the gate would fall to -75, so
    // -70 holds.
    return std::max(kAbsoluteGate, meanAbove(loudness, kAbsoluteGate) - below);
}

}  // namespace

Loudness::Loudness(const std::vector<std::int16_t>& stereo, int rate) : rate_(rate) {
    Biquad shelves[2] = {headShelf(rate), headShelf(rate)};
    Biquad cuts[2] = {lowCut(rate), lowCut(rate)};
    const std::size_t frames = stereo.size() / 2;
    // Entry i holds the summed power of the first i frames, so there is one entry more than frames
    // and the first is 0.
    energy_.resize(frames + 1, 0.0);
    for (std::size_t i = 0; i < frames; ++i) {
        double power = 0.0;
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const double weighted =
                cuts[channel].process(shelves[channel].process(stereo[2 * i + channel] / 32768.0));
            power += weighted * weighted;
        }
        energy_[i + 1] = energy_[i] + power;
    }
}

double Loudness::loudnessOf(std::size_t firstFrame, std::size_t frames) const {
    const std::size_t last = std::min(firstFrame + frames, energy_.size() - 1);
    if (last <= firstFrame) {
        // One below the absolute gate, so an empty or silent span fails the strict comparison in
        // meanAbove.
        return kAbsoluteGate - 1.0;
    }
    const double power =
        (energy_[last] - energy_[firstFrame]) / static_cast<double>(last - firstFrame);
    return power > 0.0 ? toLoudness(power) : kAbsoluteGate - 1.0;
}

std::vector<double> Loudness::blocks(double seconds) const {
    const auto length = static_cast<std::size_t>(seconds * rate_);
    const auto step = static_cast<std::size_t>(kBlockStepSeconds * rate_);
    std::vector<double> loudness;
    // Only whole blocks count. One second at 48 kHz with 0.4-second blocks has starts from 0 to
    // 28800 in steps of 4800, seven blocks. The rate must be at least 10, or the step would be
    // zero.
    for (std::size_t first = 0; first + length < energy_.size(); first += step) {
        loudness.push_back(loudnessOf(first, length));
    }
    return loudness;
}

double Loudness::integrated() const {
    const std::vector<double> momentary = blocks(0.4);
    // Two passes over the same blocks: the first finds the gate 10 LU under their loudness, the
    // second averages what lies above it.
    return meanAbove(momentary, relativeGate(momentary, 10.0));
}

double Loudness::range() const {
    const std::vector<double> shortTerm = blocks(3.0);
    const double gate = relativeGate(shortTerm, 20.0);
    std::vector<double> kept;
    std::copy_if(shortTerm.begin(), shortTerm.end(), std::back_inserter(kept),
                 [gate](double l) { return l > gate; });
    // Without this exit, size() - 1 below would wrap around.
    if (kept.empty()) {
        return 0.0;
    }
    std::sort(kept.begin(), kept.end());
    const auto percentile = [&](double share) {
        // Picks the nearest kept value without interpolating: of 21 values, 0.95 takes index 19
        // and 0.10 index 2.
        return kept[static_cast<std::size_t>(
            std::lround(share * static_cast<double>(kept.size() - 1)))];
    };
    return percentile(0.95) - percentile(0.10);
}

double Loudness::between(double fromSeconds, double toSeconds) const {
    // Negative times are raised to zero before the conversion to an unsigned type; a reversed span
    // becomes an empty one.
    const auto first = static_cast<std::size_t>(std::max(0.0, fromSeconds) * rate_);
    const auto last = static_cast<std::size_t>(std::max(0.0, toSeconds) * rate_);
    return loudnessOf(first, last > first ? last - first : 0);
}

double energyRise(const std::vector<std::int16_t>& stereo, int rate, double seconds) {
    const auto at = static_cast<long>(seconds * rate);
    // Compares the 0.1 seconds after the moment with the 0.2 seconds before it, in decibels. The
    // floor of 1e-12 keeps the division defined when silence, or the start of the recording, comes
    // before.
    const double after = meanSquare(stereo, at, at + rate / 10);
    const double before = meanSquare(stereo, at - rate / 5, at);
    return 10.0 * std::log10(after / std::max(before, 1e-12));
}

}  // namespace test_assets
