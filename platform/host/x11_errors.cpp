#include "platform/host/x11_errors.h"

#include <atomic>

#if DEMO_HAS_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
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

}  // namespace pc
