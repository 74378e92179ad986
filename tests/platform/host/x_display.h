// A private X server (Xvfb) for window tests, and screenshots of it taken by the X server
// itself (xwd -root), so that a test sees what a person at that screen would see.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/video/picture.h"

namespace pc {

class XDisplay {
  public:
    // Starts `Xvfb` on a free display number with one 24-bit screen of the given size and a
    // black root window. running() is false when Xvfb is missing or did not come up in time.
    XDisplay(int width, int height);
    ~XDisplay();  // stops the server
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N", for DISPLAY

    // The whole screen as RGB, or nothing when xwd failed.
    std::optional<Picture> screenshot() const;
    // Runs xdotool with these arguments against this display; true when it succeeded.
    bool xdotool(const std::string& arguments) const;
    // Asks every window on the screen to close, as a window manager does when its close
    // button is clicked (WM_DELETE_WINDOW); false when there was none.
    bool closeWindows() const;

  private:
    pid_t server_ = -1;
    std::string name_;
};

// The smallest rectangle holding every pixel that is not black.
struct Bounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
Bounds litBounds(const Picture& screen);

}  // namespace pc
