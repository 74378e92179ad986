// The X server's complaints about a window that another client destroyed (xdotool windowclose,
// a window manager's "kill"). Xlib's own handler prints them and exits the process, skipping the
// program's shutdown; ours only remembers that the window is gone, which the window host then
// takes as the window closed: a quit request.
#pragma once

namespace pc {

// Takes over X's error handling from SDL's (which passes errors on to Xlib's). Call after SDL's
// video has started on its X11 driver. Where this build has no Xlib, it does nothing.
void watchForLostWindows();

// Whether an error said, since the last call, that a window or its drawing area is gone.
bool windowLost();

}  // namespace pc
