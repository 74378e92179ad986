#include "platform/host/program_runner.h"

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#define DEMO_HAS_RLIMIT 1
#endif

#include <csignal>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <system_error>

#include "platform/host/capture.h"
#include "platform/host/devices.h"
#include "platform/host/headless_host.h"
#include "platform/host/program_end.h"
#include "platform/host/terminal.h"
#include "platform/host/video_descriptor.h"
#include "platform/host/video_stream.h"
#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
#include "platform/machine/shown_text.h"
#include "platform/sound/sound_connection.h"

namespace pc {
namespace {

constexpr int kCaptureSampleRate = 48000;
constexpr int kCaptureFailedStatus = 1;
constexpr int kUnattendedStatus = 3;
constexpr int kOutOfResourcesStatus = 4;

}  // namespace

std::unique_ptr<Host> makeHost(const Settings& settings) {
    if (settings.display == DisplayKind::window) {
        std::string failure;
        if (std::unique_ptr<Host> window = makeWindowHost(settings, failure)) {
            return window;
        }
        reportNoWindow(failure);
    }
    return makeHeadlessHost();
}

void reportNoWindow(const std::string& reason) {
    // The reason may quote the environment (SDL_VIDEODRIVER): shown, not passed to the terminal.
    std::fprintf(stderr, "DEMO_DISPLAY: no window could be opened (%s); running headless\n",
                 shownText(reason, kShownPathBytes).c_str());
}

const char* programName() {
#ifdef __GLIBC__
    return program_invocation_short_name;
#else
    return "demo";
#endif
}

namespace {

// The address-space limit the process runs under, as the line that says memory ran out shows it.
std::string addressSpaceLimit() {
#ifdef DEMO_HAS_RLIMIT
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        return " under an address-space limit of " + std::to_string(limit.rlim_cur / 1024) +
               " KiB (ulimit -v)";
    }
#endif
    return "";
}

int runOnce(int (*programMain)()) {
    const std::optional<Settings> settings = settingsForRun();
    if (!settings) {
        return 2;
    }
    if (settings->videoDescriptor >= 0) {
        if (const std::string problem = unusableVideoDescriptor(settings->videoDescriptor);
            !problem.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 2;
        }
    }
    // Built first so that it is restored last, after all else.
    Terminal terminal;
    std::unique_ptr<Host> host = makeHost(*settings);
    std::unique_ptr<Capture> capture =
        settings->captureFolder.empty()
            ? nullptr
            : std::make_unique<Capture>(settings->captureFolder, kCaptureSampleRate);
    // A capture that cannot even start is refused like a bad setting, before the first frame.
    if (capture && capture->failed()) {
        return 2;
    }
    // With a video stream the frames go to the encoder, and the capture keeps only the sound.
    std::unique_ptr<VideoStream> stream =
        settings->videoDescriptor < 0 ? nullptr : std::make_unique<VideoStream>(*settings);
    FrameSink* frames = stream ? static_cast<FrameSink*>(stream.get()) : capture.get();
    const SoundConnectionScope sound({.startOutputs = startAudioOutputs,
                                      .heard = capture.get(),
                                      .heardSampleRate = kCaptureSampleRate,
                                      .consoleAnswers = terminal.interactive()});
    Machine machine(*settings, std::move(host), {.frames = frames, .keys = {&terminal}});
    const int status = runToEnd(machine, programMain);
    if (capture != nullptr) {
        // Silence where no kit played, to the end of the last frame.
        capture->extendAudioTo(machine.clock().base().eventsBy(
            machine.clock().now(), Rate{static_cast<std::uint64_t>(kCaptureSampleRate)}));
        capture->finish();
    }
    // Told to go from outside (SIGTERM, SIGHUP): the program has shut down as on Esc, and its
    // caller learns what ended it, as from a program that signal had killed. Ctrl+C, the
    // person's own quit, ends it as Esc would.
    if (const int signal = Terminal::quitSignal(); signal != 0 && signal != SIGINT) {
        return 128 + signal;
    }
    // The run went on after its capture failed, but what it was asked to keep is incomplete.
    if (status == 0 && ((capture && capture->failed()) || (stream && stream->failed()))) {
        return kCaptureFailedStatus;
    }
    // Not the end the program chose: nobody could have given it the key it waited for.
    if (status == 0 && machine.endedUnattended()) {
        std::fprintf(stderr,
                     "DEMO_KEYS: no key is left and none can be typed here (no terminal, no "
                     "window); the program waited %d s for one and was asked to quit\n",
                     kUnattendedSeconds);
        return kUnattendedStatus;
    }
    return status;
}

}  // namespace

// What the system cannot give ends the run where it was refused: everything built so far is
// taken down on the way out (the capture finished, the terminal restored), then one line.
int runProgram(int (*programMain)()) {
    try {
        return runOnce(programMain);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory: the memory the run needs could not be had%s\n",
                     programName(), addressSpaceLimit().c_str());
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "%s: the system could not give what the run needs: %s\n",
                     programName(), shownText(error.what(), kShownPathBytes).c_str());
    }
    return kOutOfResourcesStatus;
}

}  // namespace pc
