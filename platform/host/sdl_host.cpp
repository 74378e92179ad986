// The window host (SDL2).
//
// Display pipeline, once per presented frame:
//   decoded screen (0x00RRGGBB, the mode's own size)
//     -> integer upscale with nearest sampling to at least the picture's place in the window
//        (so every source pixel becomes a block of whole pixels)
//     -> linear scale down to that place: sharp pixels without the uneven rows a direct
//        nearest scale by 2.4 or 4.8 would give
//     -> the place itself: the window's largest rectangle of the display aspect, centred,
//        the rest black (letterboxing).
// A renderer with a graphics processor does the two scaling steps itself: the screen goes into a
// streaming texture of its own size, is enlarged into a target texture and copied linearly to the
// place. Where the only renderer draws on the processor anyway (SDL's software one, or OpenGL
// through a software rasteriser such as llvmpipe), those two passes over large textures would
// cost most of a frame; there the window goes without a renderer, and SharpScaler works out the
// place's pixels in one pass, straight into the window's own surface (shared memory on X11).
// The display aspect is the monitor's, not the mode's: 320x200 and 640x400 filled a 4:3 screen,
// their pixels 1.2 times taller than wide (the ray tracer's aspect factor counts on it), and so
// do the ray tracers' larger 16:10 modes; other modes have square pixels.
//
// Keys: SDL reports a key press (scancode) and, separately but right after it, the text it
// typed. Both become one InputSink::keyEvent: the XT set 1 make code of the key and the console
// character. Alt+Enter (fullscreen) and F12 (screenshot) belong to the host, not the program.
#include "platform/host/devices.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/host/capture.h"
#include "platform/host/program_runner.h"
#include "platform/host/sharp_scaler.h"
#include "platform/host/x11_desktop.h"
#include "platform/machine/data_file.h"

namespace pc {
namespace {

constexpr double kDesktopShare = 0.8;  // an unscaled window fills at most this much of the desktop
constexpr int kScreenshotLimit = 10000;

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

using WindowHandle = std::unique_ptr<SDL_Window, decltype(&destroyWindow)>;
using RendererHandle = std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)>;
using TextureHandle = std::unique_ptr<SDL_Texture, decltype(&SDL_DestroyTexture)>;

TextureHandle makeTexture(SDL_Renderer* renderer, int access, Size size, SDL_ScaleMode scaling) {
    TextureHandle texture(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, access, size.width, size.height),
        SDL_DestroyTexture);
    if (texture) {
        SDL_SetTextureScaleMode(texture.get(), scaling);
    }
    return texture;
}

// SDL's software renderer, or OpenGL whose driver rasterises on the processor.
bool drawsOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        return true;
    }
    if (std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    constexpr unsigned kGlRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) {
        return false;
    }
    for (const char* rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
        if (std::strstr(name, rasteriser)) {
            return true;
        }
    }
    return false;
}

Size displaySize(int width, int height) {
    if (width * 5 == height * 8) {
        return {width, width * 3 / 4};
    }
    return {width, height};
}

// SDL scancodes (USB usage ids) -> XT set 1 make codes. Keys with an E0 prefix on the XT
// (cursor block, right Ctrl and Alt, keypad Enter and /) give the code that follows it.
constexpr auto kXtScanCodes = [] {
    constexpr std::pair<SDL_Scancode, std::uint8_t> kKeys[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_2, 0x03},
        {SDL_SCANCODE_3, 0x04},
        {SDL_SCANCODE_4, 0x05},
        {SDL_SCANCODE_5, 0x06},
        {SDL_SCANCODE_6, 0x07},
        {SDL_SCANCODE_7, 0x08},
        {SDL_SCANCODE_8, 0x09},
        {SDL_SCANCODE_9, 0x0A},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_EQUALS, 0x0D},
        {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_W, 0x11},
        {SDL_SCANCODE_E, 0x12},
        {SDL_SCANCODE_R, 0x13},
        {SDL_SCANCODE_T, 0x14},
        {SDL_SCANCODE_Y, 0x15},
        {SDL_SCANCODE_U, 0x16},
        {SDL_SCANCODE_I, 0x17},
        {SDL_SCANCODE_O, 0x18},
        {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_LEFTBRACKET, 0x1A},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_S, 0x1F},
        {SDL_SCANCODE_D, 0x20},
        {SDL_SCANCODE_F, 0x21},
        {SDL_SCANCODE_G, 0x22},
        {SDL_SCANCODE_H, 0x23},
        {SDL_SCANCODE_J, 0x24},
        {SDL_SCANCODE_K, 0x25},
        {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_SEMICOLON, 0x27},
        {SDL_SCANCODE_APOSTROPHE, 0x28},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_BACKSLASH, 0x2B},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_X, 0x2D},
        {SDL_SCANCODE_C, 0x2E},
        {SDL_SCANCODE_V, 0x2F},
        {SDL_SCANCODE_B, 0x30},
        {SDL_SCANCODE_N, 0x31},
        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_COMMA, 0x33},
        {SDL_SCANCODE_PERIOD, 0x34},
        {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_CAPSLOCK, 0x3A},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F2, 0x3C},
        {SDL_SCANCODE_F3, 0x3D},
        {SDL_SCANCODE_F4, 0x3E},
        {SDL_SCANCODE_F5, 0x3F},
        {SDL_SCANCODE_F6, 0x40},
        {SDL_SCANCODE_F7, 0x41},
        {SDL_SCANCODE_F8, 0x42},
        {SDL_SCANCODE_F9, 0x43},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
        {SDL_SCANCODE_SCROLLLOCK, 0x46},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_KP_9, 0x49},
        {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_KP_4, 0x4B},
        {SDL_SCANCODE_KP_5, 0x4C},
        {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_PLUS, 0x4E},
        {SDL_SCANCODE_KP_1, 0x4F},
        {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_3, 0x51},
        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_KP_ENTER, 0x1C},
        {SDL_SCANCODE_RCTRL, 0x1D},
        {SDL_SCANCODE_KP_DIVIDE, 0x35},
        {SDL_SCANCODE_RALT, 0x38},
        {SDL_SCANCODE_HOME, 0x47},
        {SDL_SCANCODE_UP, 0x48},
        {SDL_SCANCODE_PAGEUP, 0x49},
        {SDL_SCANCODE_LEFT, 0x4B},
        {SDL_SCANCODE_RIGHT, 0x4D},
        {SDL_SCANCODE_END, 0x4F},
        {SDL_SCANCODE_DOWN, 0x50},
        {SDL_SCANCODE_PAGEDOWN, 0x51},
        {SDL_SCANCODE_INSERT, 0x52},
        {SDL_SCANCODE_DELETE, 0x53},
    };
    std::array<std::uint8_t, SDL_NUM_SCANCODES> codes{};
    for (const auto& [scancode, code] : kKeys) {
        codes[scancode] = code;
    }
    return codes;
}();

// The console character of keys that type no text but a control code.
std::uint8_t controlCharacter(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE:
            return 27;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        default:
            return 0;
    }
}

class SdlHost final : public Host {
  public:
    explicit SdlHost(const Settings& settings)
        : windowScale_(settings.windowScale), fullscreen_(settings.fullscreen) {}
    ~SdlHost() override {
        closeWindow();
        if (!connectionLost()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    void present(const Picture& screen) override;
    void pumpEvents(InputSink& input) override;
    bool showsPictures() const override { return true; }

  private:
    bool openWindow(Size display);
    void closeWindow();
    void abandonWindow();
    void updateCursor() const;
    void applyFullscreen();
    Size windowSize(Size display);
    bool prepareUpscaled(Size place);
    void drawOnTheSurface();
    void drawWithTheRenderer();
    void draw();
    void keyDown(const SDL_KeyboardEvent& key, InputSink& input);
    void keyUp(const SDL_KeyboardEvent& key, InputSink& input);
    void flushPendingKey(InputSink& input);
    void saveScreenshot() const;

    int windowScale_ = 0;
    bool fullscreen_ = false;
    bool failed_ = false;  // the window could not be made: from then on, like headless
    bool scaleBoundTold_ = false;
    // Textures are declared after their renderer, which must outlive them.
    WindowHandle window_{nullptr, destroyWindow};
    RendererHandle renderer_{nullptr, SDL_DestroyRenderer};
    bool onTheSurface_ = false;  // no renderer: scaler_ draws into the window's surface
    TextureHandle screen_{nullptr, SDL_DestroyTexture};    // the decoded screen at its own size
    TextureHandle upscaled_{nullptr, SDL_DestroyTexture};  // its integer enlargement (null: none)
    Size upscaledSize_;
    SharpScaler scaler_;
    std::vector<std::uint32_t> staging_;  // the place's pixels, for a surface of another format
    SDL_Rect windowed_{};  // where a window made to cover the screen by hand was before
    Picture last_;
    std::uint8_t pendingScanCode_ = 0;         // a press waiting for the text it types
    std::bitset<SDL_NUM_SCANCODES> hostKeys_;  // held down for the host (Alt+Enter, F12)
};

// DEMO_SCALE as asked, but never a window larger than the desktop, which none could show (a
// scale bounded is told once); without it the largest whole scale within kDesktopShare of it.
Size SdlHost::windowSize(Size display) {
    SDL_DisplayMode desktop{};
    const bool known = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    int scale = windowScale_;
    if (scale == 0) {
        scale = known
                    ? std::max(
                          1, static_cast<int>(std::min(kDesktopShare * desktop.w / display.width,
                                                       kDesktopShare * desktop.h / display.height)))
                    : 1;
    } else if (known) {
        const int fits =
            std::max(1, std::min(desktop.w / display.width, desktop.h / display.height));
        if (scale > fits) {
            if (!scaleBoundTold_) {
                std::fprintf(stderr,
                             "DEMO_SCALE: %d would make a window of %dx%d on a desktop of %dx%d; "
                             "the window is made at scale %d\n",
                             scale, display.width * scale, display.height * scale, desktop.w,
                             desktop.h, fits);
                scaleBoundTold_ = true;
            }
            scale = fits;
        }
    }
    return {display.width * scale, display.height * scale};
}

bool SdlHost::openWindow(Size display) {
    const Size size = windowSize(display);
    // Hidden until it is fullscreen, if it is to be: no windowed flash first.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (fullscreen_ ? SDL_WINDOW_HIDDEN : 0);
    window_.reset(SDL_CreateWindow(programName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.width, size.height, flags));
    if (window_) {
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
        onTheSurface_ = !renderer_ || drawsOnTheProcessor(renderer_.get());
    }
    if (onTheSurface_) {
        renderer_.reset();
        // The surface's own memory, not a texture of some renderer behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (!renderer_ && !(onTheSurface_ && SDL_GetWindowSurface(window_.get()))) {
        reportNoWindow(SDL_GetError());
        closeWindow();
        failed_ = true;
        return false;
    }
    if (fullscreen_) {
        applyFullscreen();
        SDL_ShowWindow(window_.get());
    }
    updateCursor();
    return true;
}

// Through the window manager when there is one. Without, the window covers the screen by
// itself (no border, the display's place and size), since SDL would wait for a manager's
// answer at every switch.
void SdlHost::applyFullscreen() {
    if (windowManagerRuns(window_.get())) {
        SDL_SetWindowFullscreen(window_.get(), fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (fullscreen_) {
        SDL_GetWindowPosition(window_.get(), &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_.get(), &windowed_.w, &windowed_.h);
        SDL_Rect screen{};
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &screen);
        SDL_SetWindowBordered(window_.get(), SDL_FALSE);
        SDL_SetWindowPosition(window_.get(), screen.x, screen.y);
        SDL_SetWindowSize(window_.get(), screen.w, screen.h);
    } else {
        SDL_SetWindowBordered(window_.get(), SDL_TRUE);
        SDL_SetWindowPosition(window_.get(), windowed_.x, windowed_.y);
        SDL_SetWindowSize(window_.get(), windowed_.w, windowed_.h);
    }
    updateCursor();
}

// A screen of the show has no mouse pointer; a window among others keeps it.
void SdlHost::updateCursor() const {
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
}

void SdlHost::closeWindow() {
    if (connectionLost()) {
        abandonWindow();
        return;
    }
    screen_.reset();
    upscaled_.reset();
    upscaledSize_ = {};
    renderer_.reset();
    window_.reset();
}

// After a broken connection SDL's handles are let go of unfreed: freeing them would talk to the
// server, which no longer listens. The process is on its way out.
void SdlHost::abandonWindow() {
    static_cast<void>(screen_.release());
    static_cast<void>(upscaled_.release());
    static_cast<void>(renderer_.release());
    static_cast<void>(window_.release());
}

void SdlHost::present(const Picture& screen) {
    if (screen.width <= 0) {
        closeWindow();
        last_ = Picture();
        return;
    }
    if (failed_) {
        return;
    }
    const bool newSize = screen.width != last_.width || screen.height != last_.height;
    last_ = screen;
    const Size display = displaySize(screen.width, screen.height);
    if (!window_) {
        if (!openWindow(display)) {
            return;
        }
    } else if (newSize && !fullscreen_) {
        const Size size = windowSize(display);
        SDL_SetWindowSize(window_.get(), size.width, size.height);
    }
    if (!onTheSurface_) {
        if (newSize || !screen_) {
            screen_ = makeTexture(renderer_.get(), SDL_TEXTUREACCESS_STREAMING,
                                  {screen.width, screen.height}, SDL_ScaleModeNearest);
        }
        SDL_UpdateTexture(screen_.get(), nullptr, last_.pixels.data(), last_.width * 4);
    }
    draw();
}

// The enlargement target for a place of this size: whole multiples of the screen at least as
// large, within the renderer's texture limit.
bool SdlHost::prepareUpscaled(Size place) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    if ((info.flags & SDL_RENDERER_TARGETTEXTURE) == 0) {
        return false;
    }
    auto multiple = [](int target, int source, int limit) {
        const int factor = std::max(1, (target + source - 1) / source);
        return limit > 0 ? std::min(factor, std::max(1, limit / source)) : factor;
    };
    const Size size{last_.width * multiple(place.width, last_.width, info.max_texture_width),
                    last_.height * multiple(place.height, last_.height, info.max_texture_height)};
    if (!upscaled_ || size != upscaledSize_) {
        upscaled_ =
            makeTexture(renderer_.get(), SDL_TEXTUREACCESS_TARGET, size, SDL_ScaleModeLinear);
        upscaledSize_ = upscaled_ ? size : Size{};
    }
    return upscaled_ != nullptr;
}

// The largest rectangle of the display aspect in an output of this size, centred.
SDL_Rect placeIn(Size output, Size display) {
    SDL_Rect place{0, 0, output.width, output.height};
    if (static_cast<long>(output.width) * display.height >
        static_cast<long>(output.height) * display.width) {
        place.w =
            static_cast<int>(static_cast<long>(output.height) * display.width / display.height);
        place.x = (output.width - place.w) / 2;
    } else {
        place.h =
            static_cast<int>(static_cast<long>(output.width) * display.height / display.width);
        place.y = (output.height - place.h) / 2;
    }
    return place;
}

void SdlHost::drawOnTheSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    if (!surface) {
        return;
    }
    const SDL_Rect place =
        placeIn({surface->w, surface->h}, displaySize(last_.width, last_.height));
    // The letterbox bars, then the picture between them.
    const SDL_Rect bars[] = {{0, 0, surface->w, place.y},
                             {0, place.y + place.h, surface->w, surface->h - place.y - place.h},
                             {0, place.y, place.x, place.h},
                             {place.x + place.w, place.y, surface->w - place.x - place.w, place.h}};
    for (const SDL_Rect& bar : bars) {
        SDL_FillRect(surface, &bar, 0);
    }
    if (SDL_LockSurface(surface) != 0) {
        return;
    }
    const std::uint32_t format = surface->format->format;
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(place.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(place.x) * surface->format->BytesPerPixel;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        scaler_.scale(last_, place.w, place.h, reinterpret_cast<std::uint32_t*>(pixels),
                      surface->pitch / 4);
    } else {
        staging_.resize(static_cast<std::size_t>(place.w) * place.h);
        scaler_.scale(last_, place.w, place.h, staging_.data(), place.w);
        SDL_ConvertPixels(place.w, place.h, SDL_PIXELFORMAT_RGB888, staging_.data(), place.w * 4,
                          format, pixels, surface->pitch);
    }
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_.get());
}

void SdlHost::drawWithTheRenderer() {
    if (!screen_) {
        return;
    }
    SDL_Renderer* renderer = renderer_.get();
    Size output;
    SDL_GetRendererOutputSize(renderer, &output.width, &output.height);
    const SDL_Rect place = placeIn(output, displaySize(last_.width, last_.height));
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (prepareUpscaled({place.w, place.h}) &&
        SDL_SetRenderTarget(renderer, upscaled_.get()) == 0) {
        SDL_RenderCopy(renderer, screen_.get(), nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, upscaled_.get(), nullptr, &place);
    } else {
        SDL_RenderCopy(renderer, screen_.get(), nullptr, &place);
    }
    SDL_RenderPresent(renderer);
}

void SdlHost::draw() {
    if (!window_ || last_.width <= 0) {
        return;
    }
    if (onTheSurface_) {
        drawOnTheSurface();
    } else {
        drawWithTheRenderer();
    }
}

void SdlHost::pumpEvents(InputSink& input) {
    if (failed_ && connectionLost()) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type != SDL_TEXTINPUT) {
            flushPendingKey(input);
        }
        switch (event.type) {
            case SDL_QUIT:
                input.quitRequested();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    input.quitRequested();
                } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    draw();
                }
                break;
            case SDL_KEYDOWN:
                keyDown(event.key, input);
                break;
            case SDL_KEYUP:
                keyUp(event.key, input);
                break;
            case SDL_TEXTINPUT: {
                // Only plain ASCII is a console character here; the rest types nothing.
                const auto first = static_cast<unsigned char>(event.text.text[0]);
                if (pendingScanCode_ != 0) {
                    input.keyEvent(pendingScanCode_, true,
                                   first < 0x80 && event.text.text[1] == '\0' ? first : 0);
                    pendingScanCode_ = 0;
                }
                break;
            }
            default:
                break;
        }
    }
    flushPendingKey(input);
    // Destroyed by another client, or the server gone: as if closed, and never drawn into again.
    const bool serverGone = connectionLost();
    if (serverGone) {
        std::fprintf(stderr,
                     "DEMO_DISPLAY: the connection to the X server was lost; the "
                     "program is asked to quit\n");
    }
    if (serverGone || (window_ && windowLost(window_.get()))) {
        failed_ = true;
        input.quitRequested();
    }
}

void SdlHost::keyDown(const SDL_KeyboardEvent& key, InputSink& input) {
    const SDL_Keycode keycode = key.keysym.sym;
    const SDL_Scancode scancode = key.keysym.scancode;
    if (keycode == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0) {
        hostKeys_.set(scancode);
        if (window_ && key.repeat == 0) {
            fullscreen_ = !fullscreen_;
            applyFullscreen();
        }
        return;
    }
    if (keycode == SDLK_F12) {
        hostKeys_.set(scancode);
        if (key.repeat == 0) {
            saveScreenshot();
        }
        return;
    }
    const std::uint8_t code = kXtScanCodes[scancode];
    if (code == 0) {
        return;
    }
    if (const std::uint8_t character = controlCharacter(keycode)) {
        input.keyEvent(code, true, character);
    } else {
        pendingScanCode_ = code;  // its text, if any, is the next event
    }
}

void SdlHost::keyUp(const SDL_KeyboardEvent& key, InputSink& input) {
    const SDL_Scancode scancode = key.keysym.scancode;
    if (hostKeys_.test(scancode)) {
        hostKeys_.reset(scancode);  // the program never saw it go down
        return;
    }
    if (const std::uint8_t code = kXtScanCodes[scancode]) {
        input.keyEvent(code, false, 0);
    }
}

void SdlHost::flushPendingKey(InputSink& input) {
    if (pendingScanCode_ != 0) {
        input.keyEvent(pendingScanCode_, true, 0);
        pendingScanCode_ = 0;
    }
}

// The first free name in the current folder, taken as a new file: never one that exists, nor a
// link. A screenshot that cannot be saved is told in one line; the program goes on.
void SdlHost::saveScreenshot() const {
    if (last_.width <= 0) {
        return;
    }
    for (int number = 0; number < kScreenshotLimit; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "screenshot-%04d.png", number);
        if (writePng(folder_files::kCurrentFolder, name, last_)) {
            return;
        }
        if (errno != EEXIST) {
            std::fprintf(stderr, "F12: cannot save '%s' in %s: %s\n", name,
                         dataFolderShown().c_str(), std::strerror(errno));
            return;
        }
    }
    std::fprintf(stderr, "F12: every name up to 'screenshot-%04d.png' is taken in %s\n",
                 kScreenshotLimit - 1, dataFolderShown().c_str());
}

}  // namespace

std::unique_ptr<Host> makeWindowHost(const Settings& settings, std::string& failure) {
    // Ctrl+C belongs to the terminal's handler (a quit request), not to SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failure = SDL_GetError();
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver == "dummy" || driver == "offscreen" || driver == "evdev") {
        failure = "video driver '" + driver + "' shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (driver == "x11") {
        watchForLostWindows();
    }
    SDL_StartTextInput();
    return std::make_unique<SdlHost>(settings);
}

}  // namespace pc
