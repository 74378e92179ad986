/*
 * Hands over the scripted keys in order as the time passed to poll reaches them, next_ marking the
 * first one still to come.
 */
#include "platform/machine/scripted_keys.h"

#include <cmath>

namespace pc {

std::int64_t settingNanoseconds(double seconds) {
    return std::llround(seconds * 1e9);
}

void ScriptedKeys::poll(InputSink& input, std::int64_t nowNanoseconds) {
    // Several keys may be due at once; one poll types them all.
    for (std::optional<std::int64_t> due = nextKeyNanoseconds(); due && *due <= nowNanoseconds;
         due = nextKeyNanoseconds()) {
        input.characterTyped(keys_[next_++].character);
    }
}

std::optional<std::int64_t> ScriptedKeys::nextKeyNanoseconds() const {
    if (next_ == keys_.size()) {
        return std::nullopt;
    }
    return settingNanoseconds(keys_[next_].atSeconds);
}

}  // namespace pc
