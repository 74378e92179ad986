// The scene programs' screen. setDisplayMode looks for a VESA mode of the wanted size with a
// linear frame buffer at 32, 24, 16 and then 15 bits per pixel, and falls back to VGA mode 13h
// with a fixed 3-3-2 palette. In a 32-bit mode the picture is made straight in the hidden one of
// two pages of video memory and shown by flipPages; in every other mode it is made in a
// FrameBuffer in main memory and written into the page on show by convertFrame, quantised to the
// mode's format (8 bits with error diffusion).
//
// The VBE calls go through DPMI 0300h (simulated real-mode int 10h) with one register block kept
// from call to call: before each call EBP and SS:SP are zeroed (the DPMI host supplies the
// stack), every other field keeps what the previous call left unless the caller sets it. Mode
// 13h, text mode and the DAC are set directly (int 10h, ports 3C8h/3C9h).
#pragma once

#include <cstdint>
#include <vector>

#include "display/quantiser.h"
#include "platform/machine/dos.h"

namespace display {

enum class PixelFormat : std::int32_t {
    indexed8 = 0,  // VGA 3-3-2 palette
    bgr32 = 1,
    bgr24 = 2,
    rgb565 = 3,
    rgb555 = 4,
};

// Conventional memory for a VBE information block.
struct ConventionalBlock {
    std::uint16_t segment = 0;
    std::uint16_t selector = 0;
    std::uint32_t address = 0;  // flat
    bool allocated = false;
};

// The program's screen (one instance). Pages are flat addresses; in a VBE mode they lie back to
// back in the linear frame buffer, the back page starting at scan line `height` because the
// logical line is set to `width` pixels.
struct DisplayMode {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pixelCount = 0;
    std::int32_t bitsPerPixel = 0;
    PixelFormat pixelFormat = PixelFormat::indexed8;
    std::uint32_t visiblePage = 0;
    std::uint32_t backPage = 0;         // not set in VGA mode
    ConventionalBlock controllerBlock;  // 512 bytes: VBE controller information
    ConventionalBlock modeBlock;        // 256 bytes: one VBE mode information block

    pc::VbeRegisters registers;
    bool frameBufferMapped = false;  // the linear frame buffer is mapped once, at the first set
    QuantiserTables quantiser;       // built only below 24 bits per pixel
    // convertFrame's carried errors for the row below: blue, green, red per column.
    std::vector<std::int32_t> errorRow;
};

// One attempt: the first VBE mode of the card's list with this size and depth that has a linear
// frame buffer, set with it and with a logical line of `width` pixels.
bool findLinearMode(DisplayMode& display, int width, int height, int depth);

// True when a mode is set (always at 320 x 200, where VGA mode 13h is the last resort). Also
// builds the tables of the converter and of the enlargement.
bool setDisplayMode(DisplayMode& display, int width, int height);

// Writes a FrameBuffer of pixelCount pixels (bytes blue, green, red, unused) into the visible
// page in the mode's format. Not for 32-bit modes, whose frames are flipped in.
void convertFrame(DisplayMode& display, const std::uint8_t* source);

// Shows the back page; the page shown until now becomes the back page.
void flipPages(DisplayMode& display);

// Frees the VBE blocks and returns to text mode. The linear frame buffer stays mapped.
void closeDisplay(DisplayMode& display);

}  // namespace display
