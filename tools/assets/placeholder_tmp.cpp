/*
 * Supplies the credits overlay as a 320 x 200 picture of zeros.
 */
#include "pictures.h"
namespace assets {
GreyPicture creditsOverlay() {
    return GreyPicture(320, 200);
}
}  // namespace assets
