#include "tools/assets/raw_writer.h"

namespace assets {

std::vector<std::uint8_t> encodeRawPlanes(const ColorPicture& picture) {
    const std::size_t count = picture.pixels.size();
    std::vector<std::uint8_t> out(3 * count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = picture.pixels[i].r;
        out[count + i] = picture.pixels[i].g;
        out[2 * count + i] = picture.pixels[i].b;
    }
    return out;
}

}  // namespace assets
