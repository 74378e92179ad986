#include "pictures.h"
namespace assets {
GreyPicture creditsOverlay() {
    return GreyPicture(320, 200);
}
ColourPicture duskLandscape() {
    return ColourPicture(320, 200, Rgb{20, 10, 40});
}
ColourPicture finalPicture() {
    return ColourPicture(320, 200);
}
}  // namespace assets
