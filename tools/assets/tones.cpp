/*
 * Renders the instruments' sample frames. Bass and pluck sweep from bright to dull and then hold
 * their last period as a loop; pad and lead are sums of detuned voices that loop as a whole. The
 * stab is computed frame by frame as a decaying chord over a sub-bass sine and faded out at its
 * end. The harmonic functions only shape spectra, and the final conversion sets the level of each
 * sample.
 */
#include "tools/assets/tones.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "tools/assets/stable_math.h"
#include "tools/assets/synth.h"

namespace assets::tones {

namespace {

// Period and relative note must change together: four times the frames per period is two octaves
// lower, made up by 24 more semitones. Both tones then sound at the same pitch for the same note.
constexpr int kBassPeriod = 512;  // relative note 48
constexpr int kTonePeriod = 128;  // relative note 24
constexpr std::int8_t kBassRelativeNote = 48;
constexpr std::int8_t kToneRelativeNote = 24;
constexpr int kLoopCycles = 128;  // pads and leads: 128 periods make one seamless loop

// Low pass of second order around harmonic `cutoff`, as a gain for harmonic h.
double lowPass(int h, double cutoff) {
    const double r = h / cutoff;
    return 1.0 / std::sqrt(1.0 + r * r * r * r);
}

double bassHarmonic(int h, double sweep) {
    const double base = (h % 2 == 1 ? 1.0 : 0.45) / h;  // between square and saw
    const double open = 1.0 - sweep;
    // Falls from harmonic 47.5 to 2.5, quickly at first: halfway through the sweep it is already
    // 8.1.
    const double cutoff = 2.5 + 45.0 * open * open * open;
    const double offset = h / cutoff - 1.0;
    // A peak of 2.5 times at the cutoff that fades towards 1 on both sides, like a resonant
    // filter.
    const double resonance = 1.0 + 1.5 / (1.0 + 8.0 * offset * offset);
    return base * lowPass(h, cutoff) * resonance;
}

double pluckHarmonic(int h, double sweep) {
    // Every fourth harmonic vanishes, as h = 4 gives the sine of half a turn.
    const double base = std::fabs(sinTurns(h / 8.0)) / h;  // pulse of 25% duty
    const double open = 1.0 - sweep;
    return base * lowPass(h, 2.0 + 34.0 * open * open);
}

double padHarmonic(int h) {
    // The sawtooth's 1/h fall is halved at harmonic 16 here, and at 30 for the brighter lead.
    const double r = h / 16.0;
    return 1.0 / (h * (1.0 + r * r));
}

double leadHarmonic(int h) {
    const double r = h / 30.0;
    return 1.0 / (h * (1.0 + r * r));
}

Tone sustainedTone(std::vector<double> signal, int period, std::int8_t relativeNote) {
    Tone tone;
    // The loop must start exactly one period before the end, where the sweep has settled: for the
    // bass, frame 20480 of 20992.
    tone.loopStart = static_cast<std::uint32_t>(signal.size()) - static_cast<std::uint32_t>(period);
    tone.frames = synth::toFrames(signal);
    tone.relativeNote = relativeNote;
    return tone;
}

// Saturated by `drive`, which makes a sum of detuned voices denser at the same peak: louder in
// the mix, and as seamless, since a loop of whole periods stays one after it.
Tone loopedTone(const std::vector<synth::LoopVoice>& voices, double (*harmonicGain)(int),
                double drive) {
    std::vector<double> signal =
        synth::additiveLoop(kTonePeriod * kLoopCycles, voices, 63, harmonicGain);
    synth::saturate(signal, drive);
    Tone tone;
    tone.frames = synth::toFrames(signal);
    tone.relativeNote = kToneRelativeNote;
    return tone;
}

}  // namespace

Tone bass() {
    std::vector<double> signal = synth::sweptTone(kBassPeriod, 40, 200, bassHarmonic);
    // Saturation treats each frame alike, so the last period still repeats exactly.
    synth::saturate(signal, 1.3);
    return sustainedTone(std::move(signal), kBassPeriod, kBassRelativeNote);
}

Tone pluck() {
    // 160 periods of 128 frames last as many frames as the bass's 40 of 512.
    return sustainedTone(synth::sweptTone(kTonePeriod, 160, 60, pluckHarmonic), kTonePeriod,
                         kToneRelativeNote);
}

Tone pad() {
    return loopedTone(
        {{128, 1.0, 0}, {127, 0.85, 41}, {129, 0.85, 93}, {256, 0.3, 17}, {254, 0.25, 60}},
        padHarmonic, 1.4);
}

Tone lead() {
    // The voice with 64 cycles sounds an octave below the main one.
    return loopedTone({{128, 1.0, 0}, {129, 0.75, 55}, {64, 0.45, 0}}, leadHarmonic, 1.4);
}

std::vector<std::int16_t> stab() {
    // D3 A3 D4 F4 A4 as ratios to the module's C-4.
    constexpr double kChord[5] = {0.5612310241546865, 0.8408964152537145, 1.122462048309373,
                                  1.3348398541700344, 1.681792830507429};
    constexpr double kDetune[2] = {0.996, 1.004};
    constexpr double kMiddleC = 8363.0 / 32.0;
    constexpr double kSubRatio = 0.2806155120773433;  // D2
    constexpr int kMaxHarmonics = 48;
    const double secondsPerFrame = 1.0 / drums::kDrumRate;
    const int length = static_cast<int>(1.3 * drums::kDrumRate);
    double phases[5][2] = {};
    double subPhase = 0.0;
    double gains[kMaxHarmonics + 1] = {};
    std::vector<double> signal(static_cast<std::size_t>(length));
    for (int n = 0; n < length; ++n) {
        const double t = n * secondsPerFrame;
        // Envelopes as rational falls; no exp, so every machine agrees.
        const double filterFall = 1.0 / (1.0 + 40.0 * t * t + 8.0 * t);
        const double cutoffHertz = 350.0 + 5200.0 * filterFall;
        // A rise of 2 ms avoids a click at the start.
        const double level = (t < 0.002 ? t / 0.002 : 1.0) / (1.0 + 6.0 * t + 10.0 * t * t);
        double sum = 0.0;
        for (int note = 0; note < 5; ++note) {
            const double hertz = kMiddleC * kChord[note];
            // Keeps partials up to 7000 Hz and within the gains array: 47 for the lowest note, 15
            // for the highest.
            const int harmonics = std::min(kMaxHarmonics, static_cast<int>(7000.0 / hertz));
            for (int h = 1; h <= harmonics; ++h) {
                const double r = h * hertz / cutoffHertz;
                gains[h] = 1.0 / (h * (1.0 + r * r));
            }
            for (int voice = 0; voice < 2; ++voice) {
                // Phases may grow past 1, as the sine drops whole turns. The two voices of a note
                // share its gains and beat slowly, being 0.8% apart.
                phases[note][voice] += hertz * kDetune[voice] * secondsPerFrame;
                sum += synth::harmonicSum(phases[note][voice], harmonics, gains);
            }
        }
        subPhase += kMiddleC * kSubRatio * secondsPerFrame;
        const double sub = sinTurns(subPhase) / (1.0 + 12.0 * t + 30.0 * t * t);
        // The sub falls faster than the chord, so it mainly weights the attack; clipping the sum
        // binds the two together.
        signal[static_cast<std::size_t>(n)] = synth::softClip(0.22 * sum * level + 0.9 * sub);
    }
    // At 1.3 s the chord's envelope is still near 0.04, so an unfaded end would be an audible
    // step.
    synth::fadeOut(signal, 1024);
    return synth::toFrames(signal);
}

}  // namespace assets::tones
