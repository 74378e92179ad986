// What the window host asks of X11 itself, beside SDL. Where this build has no Xlib, or SDL's
// video is not on X11, these do nothing and answer as if all were well.
//
// Lost windows: the X server complains about a window that another client destroyed (xdotool
// windowclose, a window manager's "kill"). Xlib's own handler prints that and exits the process,
// skipping the program's shutdown; ours only remembers that the window is gone, which the
// window host then takes as the window closed: a quit request. A connection that breaks
// (xdotool windowkill, xkill, the server gone) is a lost window too, never touched again.
//
// The window manager: SDL's fullscreen asks it for the change and waits about 100 ms for an
// answer, which without one never comes; the host then makes the window cover the screen
// itself.
#pragma once

struct SDL_Window;

namespace pc {

// Takes over X's error handling from SDL's (which passes errors on to Xlib's), and the end of a
// broken connection from Xlib's (which exits). Call after SDL's video has started on its X11
// driver.
void watchForLostWindows();

// Whether the connection to the X server broke (the server gone, the client killed): nothing of
// the window may be touched again, not even to close it.
bool connectionLost();

// Whether an error has said that this window is gone.
bool windowLost(SDL_Window* window);

// SDL_DestroyWindow, and the X server's answers to it read at once: when SDL's video stops, it
// gives X's errors back to Xlib, whose handler would exit on the error about destroying a
// window that was already gone.
void destroyWindow(SDL_Window* window);

// Whether a window manager (one that announces itself, as every current one does) looks after
// the window's screen.
bool windowManagerRuns(SDL_Window* window);

}  // namespace pc
