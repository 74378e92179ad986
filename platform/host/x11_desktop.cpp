#include "platform/host/x11_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if DEMO_HAS_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <optional>
#endif

namespace pc {

#if DEMO_HAS_X11
namespace {

// The X id of the last window an error named as gone: one of an earlier window host does not
// count against the window of a new one.
std::atomic<XID> gLostWindow{None};
std::atomic<bool> gConnectionLost{false};

// Xlib ends the process (exit) when the connection breaks, once the I/O error handler has
// returned: through the display's exit handler, which here returns instead. Xlib has marked the
// display dead by then, and every later call on it fails at once without waiting.
void onConnectionEnd(Display*, void*) {}

int onXIOError(Display*) {
    gConnectionLost.store(true);
    return 0;
}

// Errors about other resources are dropped as well: each names one failed request, after which
// the window host carries on (at worst without its window), which beats Xlib's exit.
int onXError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        gLostWindow.store(error->resourceid);
    }
    return 0;
}

// The X display and window behind an SDL window, when it is an X11 one.
std::optional<SDL_SysWMinfo> x11Info(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    return info;
}

// The window manager announces itself by a window of its own named on the root window.
bool windowManagerAnnounced(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    const bool announced =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &value) == Success &&
        count == 1;
    if (value != nullptr) {
        XFree(value);
    }
    return announced;
}

}  // namespace

void watchForLostWindows() {
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    // The exit handler belongs to the display, which it must be on before the connection breaks,
    // and SDL names its display only through a window: a hidden one, never shown, for that.
    if (SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN)) {
        if (const std::optional<SDL_SysWMinfo> info = x11Info(probe)) {
            XSetIOErrorExitHandler(info->info.x11.display, onConnectionEnd, nullptr);
        }
        destroyWindow(probe);
    }
}

bool connectionLost() {
    return gConnectionLost.load();
}

bool windowLost(SDL_Window* window) {
    const std::optional<SDL_SysWMinfo> info = x11Info(window);
    return info && gLostWindow.load() == info->info.x11.window;
}

void destroyWindow(SDL_Window* window) {
    const std::optional<SDL_SysWMinfo> info = x11Info(window);
    SDL_DestroyWindow(window);
    if (info) {
        XSync(info->info.x11.display, False);
    }
}

bool windowManagerRuns(SDL_Window* window) {
    const std::optional<SDL_SysWMinfo> info = x11Info(window);
    return !info || windowManagerAnnounced(info->info.x11.display);
}

#else

void watchForLostWindows() {}

bool connectionLost() {
    return false;
}

bool windowLost(SDL_Window*) {
    return false;
}

void destroyWindow(SDL_Window* window) {
    SDL_DestroyWindow(window);
}

bool windowManagerRuns(SDL_Window*) {
    return true;
}

#endif

}  // namespace pc
