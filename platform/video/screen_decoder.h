// What the monitor shows, decoded from the card's state the way its display controller scans
// video memory out: from the display start, one logical scan line after another, each pixel
// through the mode's channel layout (or the DAC in the 256-colour modes).
#pragma once

#include "platform/video/picture.h"

namespace pc {

class VideoCard;

// Text mode gives a picture of width 0.
Picture decodeScreen(const VideoCard& card);

// The same into `picture`, whose pixels' storage is kept: once it has held a screen of this
// size, decoding the next frame allocates nothing.
void decodeScreenInto(const VideoCard& card, Picture& picture);

}  // namespace pc
