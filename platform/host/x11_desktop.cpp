#include "platform/host/x11_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

#if DEMO_HAS_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace pc {
namespace {

std::atomic<bool> gWindowLost{false};

#if DEMO_HAS_X11
// Errors about other resources are dropped as well: each names one failed request, after which
// the window host carries on (at worst without its window), which beats Xlib's exit.
int onXError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        gWindowLost.store(true);
    }
    return 0;
}
#endif

}  // namespace

void watchForLostWindows() {
#if DEMO_HAS_X11
    XSetErrorHandler(onXError);
#endif
}

bool windowLost() {
    return gWindowLost.exchange(false);
}

bool windowManagerRuns(SDL_Window* window) {
#if DEMO_HAS_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display* display = info.info.x11.display;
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
#else
    (void)window;
    return true;
#endif
}

}  // namespace pc
