/*
 * Queues scan codes from real keys and typed characters, and moves at most one to the data port
 * per advance call. Successive real key events between two advances share one queue slot, while
 * typed presses and releases each take their own.
 */
#include "platform/machine/keyboard.h"

#include <string_view>

namespace pc {

void Keyboard::keyEvent(std::uint8_t makeCode, bool pressed) {
    const auto scanCode = static_cast<std::uint8_t>(pressed ? makeCode : makeCode | kReleaseBit);
    if (realKeySincePoll_) {
        // Counted even though no slot is added, because halt() compares the count to notice a key.
        ++eventCount_;
        waiting_.back() = scanCode;
        return;
    }
    // Stays false when the buffer is full, so the next real event cannot overwrite an older code
    // that was queued before this one.
    realKeySincePoll_ = queue(scanCode);
}

void Keyboard::typeCharacter(std::uint8_t character) {
    const std::uint8_t code = scanCodeOfCharacter(character);
    if (code != 0) {
        queue(code);
        queue(static_cast<std::uint8_t>(code | kReleaseBit));
        // The last slot may now hold a typed release, which a later real key must not overwrite.
        realKeySincePoll_ = false;
    }
}

bool Keyboard::queue(std::uint8_t scanCode) {
    ++eventCount_;
    if (waiting_.size() == kBufferEvents) {
        return false;  // lost, as on the real keyboard
    }
    waiting_.push_back(scanCode);
    return true;
}

void Keyboard::advance() {
    realKeySincePoll_ = false;
    if (!waiting_.empty()) {
        dataPort_ = waiting_.front();
        waiting_.pop_front();
    }
}

std::uint8_t scanCodeOfCharacter(std::uint8_t character) {
    // The keys of the main block in scan-code order; each row starts at the code given.
    struct Row {
        std::uint8_t firstCode;
        std::string_view plain;
        std::string_view shifted;
    };
    static constexpr Row kRows[] = {
        {0x02, "1234567890-=", "!@#$%^&*()_+"},
        {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
        {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
        {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    };
    switch (character) {
        case 27:
            return 0x01;
        case 8:
            return 0x0E;
        case 9:
            return 0x0F;
        case 13:
        case 10:
            return 0x1C;
        case ' ':
            return 0x39;
        default:
            break;
    }
    for (const Row& row : kRows) {
        for (std::string_view keys : {row.plain, row.shifted}) {
            const std::size_t at = keys.find(static_cast<char>(character));
            if (at != std::string_view::npos) {
                // 'e' is at index 2 of the row starting at 0x10, giving 0x12; 'E' gives the same
                // code, without a Shift event.
                return static_cast<std::uint8_t>(row.firstCode + at);
            }
        }
    }
    return 0;
}

}  // namespace pc
