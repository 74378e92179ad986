// Sound building blocks for the module's samples. Only +, -, *, / and sqrt are used on doubles
// (all exactly rounded under IEEE 754) and sines come from sinTurns, so every machine computes
// the same sample frames.
#pragma once

#include <cstdint>
#include <vector>

namespace assets::synth {

// A fixed-seed xorshift generator; uniform() is in [-1, 1).
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double uniform();

  private:
    std::uint32_t state_;
};

// Chamberlin state-variable filter; cutoff as a fraction of the sample rate (below 1/6).
class StateVariableFilter {
  public:
    explicit StateVariableFilter(double damping) : damping_(damping) {}
    void setCutoff(double cutoffPerSample);
    void process(double input);
    double lowPass() const { return low_; }
    double bandPass() const { return band_; }
    double highPass() const { return high_; }

  private:
    double damping_;
    double coefficient_ = 0.0;
    double low_ = 0.0;
    double band_ = 0.0;
    double high_ = 0.0;
};

// One harmonic series inside a seamless loop: `cycles` periods per loop, starting `phase`
// frames into its first period.
struct LoopVoice {
    int cycles = 0;
    double gain = 0.0;
    int phase = 0;
};

// A band-limited loop of `length` frames: each voice sums harmonics 1..maxHarmonic (cut where
// they would pass half the rate) with amplitude harmonicGain(h); all frequencies are whole
// multiples of the loop rate, so the loop has no seam.
std::vector<double> additiveLoop(int length, const std::vector<LoopVoice>& voices, int maxHarmonic,
                                 double (*harmonicGain)(int harmonic));

// A periodic tone of `period` frames whose spectrum changes over `sweepCycles` periods and then
// stays as it ends; the last period repeats exactly and serves as the sustain loop.
// harmonicGain(h, x) gives harmonic h's amplitude at sweep position x (0 to 1).
std::vector<double> sweptTone(int period, int sweepCycles, int maxHarmonic,
                              double (*harmonicGain)(int harmonic, double sweep));

// sum of gains[h] * sin(2 pi h phaseTurns) for h = 1..harmonics (gains[0] unused), by the
// Chebyshev recurrence: two sines per call, however many harmonics.
double harmonicSum(double phaseTurns, int harmonics, const double* gains);

// Peak-normalised to just under full scale and rounded to 16 bits: a note at full volume
// is as loud as the player allows.
std::vector<std::int16_t> toFrames(const std::vector<double>& signal);

// The last `frames` frames fade linearly to zero, so a cut-off tail does not click.
void fadeOut(std::vector<double>& signal, int frames);

// Soft saturation, odd and monotonic, reaching 1 at x = 1.5.
double softClip(double x);

// Scales the signal to a peak of `drive` (at most 1.5) and soft-clips it: denser, louder.
void saturate(std::vector<double>& signal, double drive);

}  // namespace assets::synth
