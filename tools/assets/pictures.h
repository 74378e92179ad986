// The seven pictures of the intro, drawn in code.
#pragma once

#include "tools/assets/raster.h"

namespace assets {

// 320 x 80 grey, 0 around the letters: the title words, shown at rows 0, 40 and 120 over the
// landscape (THEY at the top left, ARE at the right below it, COMING across the bottom).
GreyPicture theyWord();
GreyPicture areWord();
GreyPicture comingWord();
// 640 x 80 grey: the line that scrolls by over black.
GreyPicture bannerLine();
// 320 x 200 grey: the credits, laid over the tunnel's last frame (0 lets it show).
GreyPicture creditsOverlay();

// 320 x 200 colour: the background of the title words, whose green later swells to full.
ColorPicture duskLandscape();
// 320 x 200 colour: the closing picture.
ColorPicture finalPicture();

}  // namespace assets
