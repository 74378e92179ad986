// The graphics modes a card offers, per card profile (a setting of the machine: DEMO_CARD).
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// vbe: 320x200, 640x400 and 640x480 at 8, 15, 16, 24 and 32 bits. vga: no VBE BIOS at all.
// vbe-no32: no 32-bit modes. vbe-16: no 24- or 32-bit modes. vbe-555: only 8-bit and 5:5:5
// modes. vbe-nolfb: no mode has a linear frame buffer. vbe-empty: an empty mode list.
enum class CardProfile { vbe, vga, vbeNo32, vbe16, vbe555, vbeNoLfb, vbeEmpty };

// Where each colour channel sits in a direct-colour pixel (sizes and positions in bits).
struct ColorLayout {
    std::uint8_t redSize = 0, redPosition = 0;
    std::uint8_t greenSize = 0, greenPosition = 0;
    std::uint8_t blueSize = 0, bluePosition = 0;
    std::uint8_t reservedSize = 0, reservedPosition = 0;
};

// A graphics mode. Packed-pixel modes (8 bits) go through the DAC; the others are direct colour.
struct GraphicsMode {
    std::uint16_t number = 0;  // the VBE mode number (13h for the VGA mode)
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;  // 8, 15, 16, 24 or 32
    ColorLayout layout;
    bool hasLinearFrameBuffer = false;

    int bytesPerPixel() const { return (bitsPerPixel + 7) / 8; }
    bool packedPixel() const { return bitsPerPixel == 8; }
};

// VGA mode 13h: 320x200, 256 colours, the frame at A0000h.
GraphicsMode vgaMode13();

// The card's VBE modes in the order of its mode list; empty for the vga and vbe-empty profiles.
// highResolution appends, where the profile has 32-bit modes, the 16:10 ones above 640 x 400 the
// ray tracers can be asked for: 960 x 600, 1280 x 800, 1600 x 1000 and 1920 x 1200.
std::vector<GraphicsMode> profileModes(CardProfile profile, bool highResolution = false);
// False only for the plain VGA card, which has no VBE BIOS at all.
bool profileHasVbe(CardProfile profile);

}  // namespace pc
