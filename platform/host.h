// The host side of the virtual PC: where the decoded screen goes and where keys come from.
// Only the host implementations see SDL; the machine sees this interface.
#pragma once

#include <cstdint>
#include <memory>

#include "picture.h"
#include "settings.h"

namespace pc {

// What the host reports back to the machine.
class InputSink {
  public:
    virtual ~InputSink() = default;
    // A key went down or up. `xtScanCode` is the XT set 1 make code (01h Esc); `character` is
    // the console character of a press (0 for none).
    virtual void keyEvent(std::uint8_t xtScanCode, bool pressed, std::uint8_t character) = 0;
    // The window was closed: leave through the program's own shutdown.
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

// The SDL2 window when the settings ask for one and a display is available, else headless.
std::unique_ptr<Host> makeHost(const Settings& settings);
std::unique_ptr<Host> makeHeadlessHost();

}  // namespace pc
