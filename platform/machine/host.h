// The host side of the virtual PC: where the decoded screen goes and where a person's keys come
// from. The machine is given one (a window, or nothing to look at); it never picks one itself.
#pragma once

#include <cstdint>

#include "platform/video/picture.h"

namespace pc {

// What the host and the key sources report back to the machine.
class InputSink {
  public:
    virtual ~InputSink() = default;
    // A key went down or up. `xtScanCode` is the XT set 1 make code (01h Esc); `character` is
    // the console character of a press (0 for none).
    virtual void keyEvent(std::uint8_t xtScanCode, bool pressed, std::uint8_t character) = 0;
    // A character that comes without a key of its own (a terminal byte, a scripted key): typed
    // as a press and a release of the key that types it.
    virtual void characterTyped(std::uint8_t character) = 0;
    // The window was closed, Ctrl+C: leave through the program's own shutdown.
    virtual void quitRequested() = 0;
};

class Host {
  public:
    virtual ~Host() = default;
    // Shows the decoded screen. A picture of width 0 (text mode) closes the window; the next
    // graphics picture opens it again.
    virtual void present(const Picture& screen) = 0;
    // Delivers pending window events.
    virtual void pumpEvents(InputSink& input) = 0;
    // True when presented pictures are seen by someone (a window); false for the headless host,
    // where the screen is decoded only for capture.
    virtual bool showsPictures() const = 0;
};

}  // namespace pc
