// A source of keys besides the host's window: the terminal the program was started from, the
// script of the settings.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine/host.h"

namespace pc {

class KeySource {
  public:
    virtual ~KeySource() = default;
    // Types into `input` what has arrived by platform time `nowNanoseconds`.
    virtual void poll(InputSink& input, std::int64_t nowNanoseconds) = 0;
    // When the next key is due, for a source that knows it in advance.
    virtual std::optional<std::int64_t> nextKeyNanoseconds() const { return std::nullopt; }
    // Someone can type here, so a wait for a key may still end.
    virtual bool personCanType() const = 0;
    // The process is about to end at once (a fault): give back what is held (raw mode).
    virtual void release() {}
};

}  // namespace pc
