/*
 * Turns each graphics picture into RGBA bytes for the page to draw, and switches the page to its
 * text view when a picture of zero width follows a graphics one.
 */
#include "platform/host/web/web_host.h"

#include <emscripten/emscripten.h>

namespace pc {

void WebHost::present(const Picture& screen) {
    if (screen.width == 0) {
        if (graphics_) {
            MAIN_THREAD_EM_ASM(Module['page'].showText());
            graphics_ = false;
        }
        return;
    }
    rgba_.resize(screen.pixels.size() * 4);
    for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
        const std::uint32_t pixel = screen.pixels[i];
        // 0x00FF8000 becomes FF 80 00 FF: each cast keeps the low byte of its shift, and alpha is
        // set opaque.
        rgba_[4 * i] = static_cast<std::uint8_t>(pixel >> 16);
        rgba_[4 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
        rgba_[4 * i + 2] = static_cast<std::uint8_t>(pixel);
        rgba_[4 * i + 3] = 0xFF;
    }
    graphics_ = true;
    // Synchronous: the page copies the pixels before the next frame overwrites them.
    MAIN_THREAD_EM_ASM(Module['page'].draw(HEAPU8.subarray($0, $0 + $1 * $2 * 4), $1, $2),
                       rgba_.data(), screen.width, screen.height);
}

}  // namespace pc
