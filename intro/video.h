// The intro's screen: the video-mode menu, the search and set-up of the chosen VESA or VGA mode,
// the presenter that puts the FrameBuffer on the screen, and the way back to text mode.
//
// The VBE calls that pass a buffer in conventional memory (controller and mode information),
// the display start and the logical line length go through DPMI 0300h; the mode sets, the window
// selection, the DAC and text mode are interrupt 10h issued directly.
#pragma once

namespace intro {

// Text mode, the menu, one key read without echo: "1" to "5" give 1 to 5, anything else 0.
int chooseVideoMode();
// Sets the chosen mode, installs its presenter and allocates the FrameBuffer. False when the
// choice is not 1 to 5 or the card has no mode of that kind.
bool setupVideoMode(int choice);
// The first mode of the card's list with this resolution and depth, or -1. For depths 15 and 16
// the depth is the sum of the colour mask sizes, else BitsPerPixel.
int findVbeMode(int width, int height, int depth);

// Shows the current FrameBuffer in the mode set; written once, by setupVideoMode.
extern void (*presentFrame)();

void restoreTextMode();
// Frees the conventional memory of the VBE queries.
void releaseVideoMemory();

}  // namespace intro
