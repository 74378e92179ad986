// The page's keyboard, as the terminal and the window's keys are natively: keys pressed on the
// page arrive on the browser's thread and are handed to the machine at its next poll, on the
// program's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/machine/key_source.h"

namespace pc {

class PageKeys final : public KeySource {
  public:
    PageKeys();  // the one the page's key events reach while it lives
    ~PageKeys() override;
    PageKeys(const PageKeys&) = delete;
    PageKeys& operator=(const PageKeys&) = delete;

    // From the browser's thread.
    void keyEvent(std::uint8_t xtScanCode, bool pressed, std::uint8_t character);
    void quitRequested();

    void poll(InputSink& input, std::int64_t nowNanoseconds) override;
    // The page always has a keyboard, in text mode too (the menus).
    bool personCanType() const override { return true; }

  private:
    struct Event {
        std::uint8_t xtScanCode = 0;
        bool pressed = false;
        std::uint8_t character = 0;
    };

    std::mutex lock_;
    std::deque<Event> events_;
    bool quit_ = false;
};

}  // namespace pc
