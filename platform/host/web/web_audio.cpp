#include "platform/host/web/web_audio.h"

#include <emscripten/emscripten.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace pc {
namespace {

// About 10 ms at 48 kHz, as natively; the ring holds eight such periods.
constexpr int kPeriodFrames48k = 512;
constexpr int kRingPeriods = 8;
// The device thread tops the ring up to this many periods ahead of the worklet: 64 ms, which a
// busy two-core machine needs to keep the worklet fed from a thread that must share its cores
// with the program, the page and the browser.
constexpr int kFilledPeriods = 6;
constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr auto kOpenTimeout = std::chrono::seconds(10);

// Shared with audio_worklet.js, which reads it as 32-bit integers; keep the two in step.
struct RingControl {
    std::atomic<std::int32_t> readFrame{0};      // advanced by the worklet
    std::atomic<std::int32_t> writeFrame{0};     // advanced by the device thread
    std::atomic<std::int32_t> framesPlayed{0};   // by the worklet, silence of underruns excluded
    std::atomic<std::int32_t> underruns{0};      // render quanta the ring could not fill
    std::atomic<std::int32_t> state{0};          // 0 opening, 1 playing, 2 stopping, -1 failed
    std::atomic<std::int32_t> latencyFrames{0};  // the context's own, behind the worklet
};

class WebAudioDevice final : public AudioDevice {
  public:
    WebAudioDevice(int sampleRate, AudioFill fill)
        : fill_(std::move(fill)),
          sampleRate_(sampleRate),
          periodFrames_(kPeriodFrames48k * sampleRate / 48000),
          ring_(static_cast<std::size_t>(2 * kRingPeriods * periodFrames_)),
          period_(static_cast<std::size_t>(2 * periodFrames_)) {}

    ~WebAudioDevice() override {
        // The ring runs dry from here on: no underrun of the worklet's.
        control_.state.store(2);
        stopping_.store(true);
        if (thread_.joinable()) {
            thread_.join();
        }
        MAIN_THREAD_EM_ASM(Module['page'].closeAudio());
    }

    // Asks the page for an AudioContext at this rate and waits until it plays or refuses.
    bool open() {
        MAIN_THREAD_EM_ASM(Module['page'].openAudio(HEAP8.buffer, $0, $1, $2, $3), sampleRate_,
                           &control_, ring_.data(), static_cast<int>(ring_.size() / 2));
        const auto deadline = std::chrono::steady_clock::now() + kOpenTimeout;
        while (control_.state.load() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kPollInterval);
        }
        return control_.state.load() == 1;
    }

    int sampleRate() const override { return sampleRate_; }
    std::int64_t periodFrames() const override { return periodFrames_; }
    // What the ring holds when a fill starts, and the context's latency after the worklet.
    int queuedPeriods() const override {
        return kFilledPeriods - 1 +
               static_cast<int>((control_.latencyFrames.load() + periodFrames_ / 2) /
                                periodFrames_);
    }
    void start() override {
        thread_ = std::thread([this] { run(); });
    }

  private:
    void run() {
        const auto ringFrames = static_cast<std::int32_t>(ring_.size() / 2);
        while (!stopping_.load()) {
            const std::int32_t write = control_.writeFrame.load();
            const std::int32_t queued = write - control_.readFrame.load();
            if (queued > (kFilledPeriods - 1) * periodFrames_) {
                std::this_thread::sleep_for(kPollInterval);
                continue;
            }
            fill_(period_.data(), static_cast<std::size_t>(periodFrames_));
            for (std::int32_t frame = 0; frame < periodFrames_; ++frame) {
                const std::size_t at = 2 * static_cast<std::size_t>((write + frame) % ringFrames);
                ring_[at] = period_[2 * static_cast<std::size_t>(frame)] / 32768.0f;
                ring_[at + 1] = period_[2 * static_cast<std::size_t>(frame) + 1] / 32768.0f;
            }
            control_.writeFrame.store(write + static_cast<std::int32_t>(periodFrames_));
        }
    }

    AudioFill fill_;
    const int sampleRate_;
    const std::int32_t periodFrames_;
    RingControl control_;
    std::vector<float> ring_;           // interleaved stereo, as the worklet reads it
    std::vector<std::int16_t> period_;  // one period as the kit mixes it
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioDevice> WebAudio::open(const std::string& /*deviceName*/, int sampleRate,
                                            AudioFill fill) const {
    auto device = std::make_unique<WebAudioDevice>(sampleRate, std::move(fill));
    if (!device->open()) {
        return nullptr;
    }
    return device;
}

}  // namespace pc
