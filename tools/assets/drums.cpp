#include "tools/assets/drums.h"

#include <cstddef>

#include "tools/assets/stable_math.h"
#include "tools/assets/synth.h"

namespace assets::drums {

namespace {

using synth::Noise;

constexpr double kSecondsPerFrame = 1.0 / kDrumRate;

int framesOf(double seconds) {
    return static_cast<int>(seconds * kDrumRate);
}

// Multiplier per frame that makes a level fall to 1/e in `seconds`, from the series of exp.
double decayPerFrame(double seconds) {
    const double x = kSecondsPerFrame / seconds;
    return 1.0 - x + x * x / 2.0 - x * x * x / 6.0;
}

// First-order high pass; `keep` near 1 passes lower frequencies.
class HighPass {
  public:
    explicit HighPass(double keep) : keep_(keep) {}
    double process(double input) {
        output_ = keep_ * (output_ + input - previous_);
        previous_ = input;
        return output_;
    }

  private:
    double keep_;
    double previous_ = 0.0;
    double output_ = 0.0;
};

// Six detuned square waves, the metallic core of hats and cymbals.
class MetalOscillators {
  public:
    double next() {
        static constexpr double kHertz[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
        double sum = 0.0;
        for (int i = 0; i < 6; ++i) {
            phases_[i] += kHertz[i] * 1.71 * kSecondsPerFrame;
            phases_[i] -= static_cast<double>(static_cast<int>(phases_[i]));
            sum += phases_[i] < 0.5 ? 1.0 : -1.0;
        }
        return sum / 6.0;
    }

  private:
    double phases_[6] = {0.0, 0.13, 0.41, 0.27, 0.66, 0.85};
};

// Metal and noise, high-passed twice, under an exponential decay.
std::vector<double> cymbal(double seconds, double decaySeconds, double metalShare,
                           std::uint32_t seed) {
    Noise noise(seed);
    MetalOscillators metal;
    HighPass first(0.45);
    HighPass second(0.55);
    const double decay = decayPerFrame(decaySeconds);
    double level = 1.0;
    std::vector<double> signal(static_cast<std::size_t>(framesOf(seconds)));
    for (double& frame : signal) {
        const double source = metalShare * metal.next() + (1.0 - metalShare) * noise.uniform();
        frame = second.process(first.process(source)) * level;
        level *= decay;
    }
    return signal;
}

// The cymbal with its last tenth faded out, saturated by `drive` unless that is 0.
std::vector<std::int16_t> cymbalFrames(double seconds, double decaySeconds, double metalShare,
                                       std::uint32_t seed, double drive = 0.0) {
    std::vector<double> signal = cymbal(seconds, decaySeconds, metalShare, seed);
    synth::fadeOut(signal, static_cast<int>(signal.size() / 10));
    if (drive > 0.0) {
        synth::saturate(signal, drive);
    }
    return synth::toFrames(signal);
}

}  // namespace

std::vector<std::int16_t> kick() {
    Noise noise(0x6b1c7u);
    std::vector<double> signal(static_cast<std::size_t>(framesOf(0.3)));
    const double sweepDecay = decayPerFrame(0.045);
    const double clickDecay = decayPerFrame(0.004);
    double sweep = 1.0;
    double click = 1.0;
    double phase = 0.0;
    const int length = static_cast<int>(signal.size());
    for (int n = 0; n < length; ++n) {
        const double hertz = 44.0 + 125.0 * sweep;
        phase += hertz * kSecondsPerFrame;
        const double remaining = 1.0 - static_cast<double>(n) / length;
        const double body = sinTurns(phase) * remaining * remaining;
        signal[static_cast<std::size_t>(n)] =
            synth::softClip(1.5 * body + 0.25 * click * noise.uniform());
        sweep *= sweepDecay;
        click *= clickDecay;
    }
    synth::fadeOut(signal, 64);
    return synth::toFrames(signal);
}

std::vector<std::int16_t> snare() {
    Noise noise(0x5a3e1u);
    HighPass airy(0.80);
    std::vector<double> signal(static_cast<std::size_t>(framesOf(0.34)));
    const double toneDecay = decayPerFrame(0.045);
    const double noiseDecay = decayPerFrame(0.10);
    double toneLevel = 1.0;
    double noiseLevel = 1.0;
    double phase = 0.0;
    for (double& frame : signal) {
        phase += 182.0 * kSecondsPerFrame;
        const double tone = sinTurns(phase) + 0.5 * sinTurns(1.63 * phase);
        frame = 0.55 * tone * toneLevel + 0.9 * airy.process(noise.uniform()) * noiseLevel;
        toneLevel *= toneDecay;
        noiseLevel *= noiseDecay;
    }
    synth::fadeOut(signal, 256);
    // Driven, so that the backbeat carries without a higher peak.
    synth::saturate(signal, 1.4);
    return synth::toFrames(signal);
}

std::vector<std::int16_t> closedHat() {
    // Driven hard: denser and brighter, so it carries at the same peak.
    return cymbalFrames(0.09, 0.028, 0.5, 0x3c4d5u, 1.5);
}

std::vector<std::int16_t> openHat() {
    return cymbalFrames(0.5, 0.15, 0.55, 0x7e1f3u);
}

std::vector<std::int16_t> crash() {
    // Driven a little: the hits sound longer without a sharper peak.
    return cymbalFrames(2.2, 0.6, 0.35, 0x2d9a4u, 1.4);
}

std::vector<std::int16_t> riser() {
    Noise noise(0x19f3bu);
    synth::StateVariableFilter filter(0.35);
    const int length = framesOf(4.0);
    std::vector<double> signal(static_cast<std::size_t>(length));
    for (int n = 0; n < length; ++n) {
        const double x = static_cast<double>(n) / length;
        // The band climbs from 150 Hz to 5 kHz, slowly at first.
        filter.setCutoff((150.0 + 4850.0 * x * x) * kSecondsPerFrame);
        filter.process(noise.uniform());
        signal[static_cast<std::size_t>(n)] = filter.bandPass() * (0.1 + 0.9 * x * x);
    }
    synth::fadeOut(signal, 512);
    return synth::toFrames(signal);
}

}  // namespace assets::drums
