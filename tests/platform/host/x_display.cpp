#include "tests/platform/host/x_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace pc {
namespace {

// Limits each wait for one byte of the display number, not the whole start.
constexpr int kStartTimeoutMilliseconds = 10'000;

// XWD header fields, each a big-endian 32-bit word.
enum XwdField {
    kHeaderSize = 0,
    kPixmapWidth = 4,
    kPixmapHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kGreenMask = 15,
    kBlueMask = 16,
    kColorCount = 19,
    // The number of words, so the fixed part of the header takes 25 * 4 = 100 bytes.
    kFieldCount = 25,
};
constexpr std::size_t kXwdColorBytes = 12;

// The caller must make sure that at + 3 is still inside the vector.
std::uint32_t bigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
                                      bytes[at + 3]);
}

// Moves the masked bits down to bit 0: pixel 00123456h with mask 00FF0000h gives 12h. A zero mask
// has to return early, since countr_zero would give 32 and a shift by the full width is undefined.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask) {
    return mask == 0 ? 0 : (pixel & mask) >> std::countr_zero(mask);
}

// A ZPixmap screenshot of a true-colour screen at 24 or 32 bits a pixel.
std::optional<Picture> decodeXwd(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < kFieldCount * 4) {
        return std::nullopt;
    }
    auto field = [&](XwdField index) { return bigEndian(bytes, index * 4); };
    const std::uint32_t width = field(kPixmapWidth);
    const std::uint32_t height = field(kPixmapHeight);
    const std::uint32_t bytesPerPixel = field(kBitsPerPixel) / 8;
    const std::uint32_t bytesPerLine = field(kBytesPerLine);
    const std::size_t data = field(kHeaderSize) + field(kColorCount) * kXwdColorBytes;
    if ((bytesPerPixel != 3 && bytesPerPixel != 4) ||
        bytes.size() < data + static_cast<std::size_t>(height) * bytesPerLine) {
        return std::nullopt;
    }
    const bool mostSignificantFirst = field(kByteOrder) == 1;
    Picture screen{static_cast<int>(width), static_cast<int>(height), {}};
    screen.pixels.reserve(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = data + y * bytesPerLine + x * bytesPerPixel;
            std::uint32_t pixel = 0;
            for (std::uint32_t i = 0; i < bytesPerPixel; ++i) {
                const std::uint32_t byte = bytes[at + i];
                pixel |=
                    mostSignificantFirst ? byte << (8 * (bytesPerPixel - 1 - i)) : byte << (8 * i);
            }
            screen.pixels.push_back(channel(pixel, field(kRedMask)) << 16 |
                                    channel(pixel, field(kGreenMask)) << 8 |
                                    channel(pixel, field(kBlueMask)));
        }
    }
    return screen;
}

}  // namespace

XDisplay::XDisplay(int width, int height) {
    int ready[2];
    if (pipe(ready) != 0) {
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // pipe() sets no close-on-exec flag, so this descriptor number still works inside Xvfb after
    // the exec.
    const std::string displayFd = std::to_string(ready[1]);
    server_ = fork();
    if (server_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes takes its server with it
        close(ready[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        // -displayfd: the server picks a free display number and writes it when it is ready.
        // -noreset: no reset (refusing connections) each time the last client leaves.
        execlp("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", screen.c_str(),
               "-br", "-noreset", "-nolisten", "tcp", static_cast<char*>(nullptr));
        // Reached only when the exec failed. _exit skips the exit handlers and stdio buffers
        // copied from the test process.
        _exit(127);
    }
    // The parent has to drop its copy of the write end, or a server that dies early would not show
    // as end of file and the loop below would sit out the timeout.
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char byte = 0;
    // A hang-up also makes poll return 1; read then returns 0 and ends the loop. A failed fork
    // skips it.
    while (server_ > 0 && poll(&wait, 1, kStartTimeoutMilliseconds) == 1 &&
           read(ready[0], &byte, 1) == 1 && byte != '\n') {
        number += byte;
    }
    close(ready[0]);
    // Only the newline proves the number is complete: "12" cut after its first digit would name
    // display :1.
    if (byte == '\n' && !number.empty()) {
        name_ = ":" + number;
    }
}

XDisplay::~XDisplay() {
    if (server_ > 0) {
        kill(server_, SIGTERM);
        // Waits until the server is gone and reaps it, so no zombie is left behind.
        waitpid(server_, nullptr, 0);
    }
}

std::optional<Picture> XDisplay::screenshot() const {
    const std::string command = "xwd -root -silent -display " + name_;
    // pclose waits for xwd but its status is dropped; a failed run shows only as bytes that do not
    // decode.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, pipe.get())) > 0) {
        bytes.insert(bytes.end(), block, block + got);
    }
    return decodeXwd(bytes);
}

// The arguments reach the shell as they stand, so quoting is up to the caller.
bool XDisplay::xdotool(const std::string& arguments) const {
    const std::string command = "DISPLAY=" + name_ + " xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool XDisplay::closeWindows() const {
    Display* display = XOpenDisplay(name_.c_str());
    if (!display) {
        return false;
    }
    const Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Lists only the root's direct children, which is where top-level windows sit unless a window
    // manager reparents them.
    XQueryTree(display, root, &parent, &parent, &children, &count);
    int asked = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = children[i];
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] =
                static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            // With an empty event mask the event goes to the client that created the window.
            XSendEvent(display, children[i], False, NoEventMask, &event);
            ++asked;
        }
    }
    if (children) {
        XFree(children);
    }
    XCloseDisplay(display);
    // Counts requests sent, not windows closed; a program may still be busy closing when this
    // returns.
    return asked > 0;
}

Bounds litBounds(const Picture& screen) {
    int left = screen.width;
    int top = screen.height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if (screen.at(x, y) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // right is still -1 when no pixel was lit, so a black picture gives an empty rectangle. Lit
    // columns 3 to 7 give x 3 and width 7 - 3 + 1 = 5.
    if (right < 0) {
        return {};
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace pc
