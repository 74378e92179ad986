// The keys of the settings (DEMO_KEYS), each typed at its platform-clock time.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/machine/key_source.h"
#include "platform/machine/settings.h"

namespace pc {

// Seconds of the settings as platform-clock nanoseconds.
std::int64_t settingNanoseconds(double seconds);

class ScriptedKeys final : public KeySource {
  public:
    explicit ScriptedKeys(std::vector<ScriptedKey> keys) : keys_(std::move(keys)) {}

    void poll(InputSink& input, std::int64_t nowNanoseconds) override;
    std::optional<std::int64_t> nextKeyNanoseconds() const override;
    bool personCanType() const override { return false; }

  private:
    std::vector<ScriptedKey> keys_;  // in time order
    std::size_t next_ = 0;           // the next to type
};

}  // namespace pc
