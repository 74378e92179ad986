// The keyboard controller's data port 60h: the XT scan code of the last key event, make code on
// a press (01h Esc), make code + 80h on a release (81h).
//
// A program sees the port only when it polls it, once a frame. A real key's events overwrite
// each other between two polls, as on the port itself: a press released before the next poll is
// never seen. Keys without a timing of their own (a terminal byte, a scripted key) come as a
// press and a release that wait in a short queue (like the keyboard's own buffer), each reaching
// the port at a frame boundary of its own; with the queue empty the port keeps the last code.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

class Keyboard {
  public:
    static constexpr std::uint8_t kEscMakeCode = 0x01;
    static constexpr std::uint8_t kReleaseBit = 0x80;
    // The keyboard's buffer holds this many events; more are lost, as on the real one.
    static constexpr std::size_t kBufferEvents = 16;

    // A real key going down or up.
    void keyEvent(std::uint8_t makeCode, bool pressed);
    // A key that comes without a release of its own (a terminal byte, a scripted key): a press
    // and a release of the key that types `character`; nothing for characters without a key.
    void typeCharacter(std::uint8_t character);

    // The frame boundary: the next waiting event, if any, reaches the port.
    void advance();
    std::uint8_t dataPort() const { return dataPort_; }

    // Every event ever queued, so that a wait can tell that a key arrived.
    std::uint64_t eventCount() const { return eventCount_; }

  private:
    bool queue(std::uint8_t scanCode);  // false when the buffer is full

    std::deque<std::uint8_t> waiting_;
    bool realKeySincePoll_ = false;  // the last waiting code is a real key's, still overwritable
    std::uint8_t dataPort_ = 0;
    std::uint64_t eventCount_ = 0;
};

// The XT make code of the key that types `character` on a US keyboard (shifted characters give
// their key), 0 when no key types it.
std::uint8_t scanCodeOfCharacter(std::uint8_t character);

}  // namespace pc
