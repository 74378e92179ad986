/*
 * Builds signals as doubles and finishes them as 16-bit frames. The two tone generators read sines
 * from a one-period table by whole-number index, so no phase error builds up, while the harmonic
 * sum takes a free phase for tones whose pitch fits no table. Levels may exceed 1 along the way,
 * because the final conversion rescales to the peak; saturation and fades therefore belong before
 * it.
 */
#include "tools/assets/synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tools/assets/stable_math.h"

namespace assets::synth {

double Noise::uniform() {
    // The seed must not be zero: these shifts map zero to itself, and every value would be -1.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

void StateVariableFilter::setCutoff(double cutoffPerSample) {
    // Half the fraction in turns is pi times the fraction in radians; at the limit of 1/6 the
    // coefficient reaches 1.
    coefficient_ = 2.0 * sinTurns(0.5 * cutoffPerSample);
}

void StateVariableFilter::process(double input) {
    // The order matters: the low pass uses the band value of the previous sample, the high pass
    // the new low, and the band the new high. Call once per sample, then read the outputs.
    low_ += coefficient_ * band_;
    high_ = input - low_ - damping_ * band_;
    band_ += coefficient_ * high_;
}

std::vector<double> additiveLoop(int length, const std::vector<LoopVoice>& voices, int maxHarmonic,
                                 double (*harmonicGain)(int harmonic)) {
    std::vector<double> table(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        table[static_cast<std::size_t>(i)] = sinTurns(static_cast<double>(i) / length);
    }
    std::vector<double> signal(static_cast<std::size_t>(length), 0.0);
    for (const LoopVoice& voice : voices) {
        for (int h = 1; h <= maxHarmonic && 2 * h * voice.cycles < length; ++h) {
            const double gain = voice.gain * harmonicGain(h);
            const std::int64_t step = static_cast<std::int64_t>(h) * voice.cycles;
            // Each harmonic is advanced by its own step times `phase`, so the whole wave shifts in
            // time and keeps its shape.
            std::int64_t index = (step * voice.phase) % length;
            for (int n = 0; n < length; ++n) {
                signal[static_cast<std::size_t>(n)] +=
                    gain * table[static_cast<std::size_t>(index)];
                index = (index + step) % length;
            }
        }
    }
    return signal;
}

std::vector<double> sweptTone(int period, int sweepCycles, int maxHarmonic,
                              double (*harmonicGain)(int harmonic, double sweep)) {
    std::vector<double> table(static_cast<std::size_t>(period));
    for (int i = 0; i < period; ++i) {
        table[static_cast<std::size_t>(i)] = sinTurns(static_cast<double>(i) / period);
    }
    // Stays below half the rate: a period of 128 allows 63 harmonics.
    const int harmonics = std::min(maxHarmonic, period / 2 - 1);
    // The extra period is the one that loops. Its gains are constant only if period * sweepCycles
    // is a multiple of 16, so that a refresh falls on its first frame.
    const int total = period * (sweepCycles + 1);
    std::vector<double> signal(static_cast<std::size_t>(total), 0.0);
    std::vector<double> gains(static_cast<std::size_t>(harmonics + 1));
    for (int n = 0; n < total; ++n) {
        const double sweep = std::min(1.0, static_cast<double>(n) / (period * sweepCycles));
        // The spectrum is refreshed every 16 frames; steps that small are inaudible.
        if (n % 16 == 0) {
            for (int h = 1; h <= harmonics; ++h) {
                gains[static_cast<std::size_t>(h)] = harmonicGain(h, sweep);
            }
        }
        double sum = 0.0;
        const int position = n % period;
        for (int h = 1; h <= harmonics; ++h) {
            sum += gains[static_cast<std::size_t>(h)] *
                   table[static_cast<std::size_t>((h * position) % period)];
        }
        signal[static_cast<std::size_t>(n)] = sum;
    }
    return signal;
}

double harmonicSum(double phaseTurns, int harmonics, const double* gains) {
    const double first = sinTurns(phaseTurns);
    const double twiceCosine = 2.0 * sinTurns(phaseTurns + 0.25);
    double previous = 0.0;
    double current = first;
    double sum = 0.0;
    for (int h = 1; h <= harmonics; ++h) {
        sum += gains[h] * current;
        // sin((h+1)a) = 2 cos(a) sin(ha) - sin((h-1)a), starting from sin(0) = 0.
        const double next = twiceCosine * current - previous;
        previous = current;
        current = next;
    }
    return sum;
}

namespace {

double peakOf(const std::vector<double>& signal) {
    double largest = 0.0;
    for (double value : signal) {
        largest = std::max(largest, std::fabs(value));
    }
    return largest;
}

}  // namespace

std::vector<std::int16_t> toFrames(const std::vector<double>& signal) {
    constexpr double kPeak = 0.99;
    const double largest = peakOf(signal);
    // A silent signal gets scale 0 and stays silent instead of dividing by zero.
    const double scale = largest > 0.0 ? kPeak * 32767.0 / largest : 0.0;
    std::vector<std::int16_t> frames;
    frames.reserve(signal.size());
    for (double value : signal) {
        const double scaled = std::clamp(std::floor(value * scale + 0.5), -32768.0, 32767.0);
        frames.push_back(static_cast<std::int16_t>(scaled));
    }
    return frames;
}

void fadeOut(std::vector<double>& signal, int frames) {
    const int size = static_cast<int>(signal.size());
    for (int i = 0; i < frames && i < size; ++i) {
        // Counts back from the end: the last frame is multiplied by 0, the one before by 1 /
        // frames.
        signal[static_cast<std::size_t>(size - 1 - i)] *= static_cast<double>(i) / frames;
    }
}

double softClip(double x) {
    const double limited = std::clamp(x, -1.5, 1.5);
    // At 1.5 the cubic gives 1.5 - 0.5 = 1 with slope 0, so it meets the clamped part without a
    // kink.
    return limited - limited * limited * limited * (4.0 / 27.0);
}

void saturate(std::vector<double>& signal, double drive) {
    const double largest = peakOf(signal);
    if (largest <= 0.0) {
        return;
    }
    for (double& value : signal) {
        // The peak lands exactly on `drive`; with 1.3 it comes out at about 0.97, while quiet
        // parts are raised almost in proportion.
        value = softClip(value * drive / largest);
    }
}

}  // namespace assets::synth
