// Prints how long after its row each of the intro's cues is shown, on the virtual clock and on
// the real clock without a sound device, from a capture of the built program in each (the real
// one takes the show's 19 s). The real clock's module starts when the program has reached its
// play call, some milliseconds after power-on: its start is read off the capture's sound, whose
// sample 0 is power-on, against libopenmpt's own rendering of the module.
//
//   build/tests/intro_cue_offsets
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/intro/show_capture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_run.h"
#include "tests/support/reference_music.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_file.h"

namespace {

constexpr int kSampleRate = 48000;

// The first frame (stereo pair) of `samples` that is not silence, or -1.
long firstSound(const std::vector<std::int16_t>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0) {
            return static_cast<long>(i / 2);
        }
    }
    return -1;
}

// Where the module starts in a capture's sound, in seconds from power-on.
double musicStart(const test_support::TempFolder& capture) {
    test_support::ReferenceMusic reference(test_support::readFileBytes("mordune.xm"));
    const long alone = firstSound(reference.render(kSampleRate));
    const long captured = firstSound(test_support::readWavSamples(capture.path() / "audio.wav"));
    return static_cast<double>(captured - alone) / kSampleRate;
}

void measure(const char* clock) {
    const test_support::TempFolder capture;
    const test_support::ProgramRun run =
        test_support::runProgram("varnok", {{"DEMO_CLOCK", clock},
                                            {"DEMO_AUDIO", "none"},
                                            {"DEMO_KEYS", "1,esc@18,esc@19"},
                                            {"DEMO_CAPTURE", capture.path().string()}});
    if (run.status != 0) {
        std::printf("%s clock: varnok ended with status %d: %s\n", clock, run.status,
                    run.err.c_str());
        return;
    }
    const double start = musicStart(capture);
    std::printf("%s clock, the module starting %.1f ms after power-on:\n", clock, start * 1000);
    const intro::test::Pictures pictures;
    for (const intro::test::CueShown& cue :
         intro::test::cuesShown(intro::test::Capture(capture), pictures, start)) {
        const double row = start + intro::test::rowSeconds(cue.position, cue.row);
        const double shown = cue.frame / static_cast<double>(intro::test::kFramesPerSecond);
        std::printf("  %-22s row %d.%-2d at %7.3f s  frame %5d  %+6.1f ms\n", cue.name,
                    cue.position, cue.row, row, cue.frame, (shown - row) * 1000);
    }
}

}  // namespace

int main() {
    if (std::getenv("DEMO_BIN_DIR") == nullptr) {
        setenv("DEMO_BIN_DIR", DEMO_BIN_DIR, 0);
    }
    const test_support::CurrentFolder data(DEMO_DATA_DIR);
    measure("virtual");
    measure("real");
    return 0;
}
