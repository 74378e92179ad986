/*
 * Pairs each file name with bytes generated on the spot: one module, two raw pictures and five PCX
 * pictures. The list is not kept, so each call runs the generators again.
 */
#include "tools/assets/asset_list.h"

#include "tools/assets/pcx_writer.h"
#include "tools/assets/pictures.h"
#include "tools/assets/raw_writer.h"

namespace assets {

std::vector<Asset> allAssets() {
    return {
        {"mordune.xm", composeModule()},
        {"dunmar.raw", encodeRawPlanes(duskLandscape())},
        {"trippage.raw", encodeRawPlanes(finalPicture())},
        {"they.pcx", encodePcx(theyWord())},
        {"are.pcx", encodePcx(areWord())},
        {"coming.pcx", encodePcx(comingWord())},
        {"brel.pcx", encodePcx(bannerLine())},
        {"oskit.pcx", encodePcx(creditsOverlay())},
    };
}

}  // namespace assets
