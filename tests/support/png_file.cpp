/*
 * Decodes a PNG with libpng's simplified API and packs its samples into one 32-bit value per
 * pixel. Reading takes two steps: the header first, then the pixels in the layout asked for in
 * between.
 */
#include "tests/support/png_file.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace test_support {

std::optional<pc::Picture> readPng(const std::filesystem::path& path, unsigned* format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return std::nullopt;
    }
    if (format != nullptr) {
        *format = image.format;
    }
    // Asks libpng to convert to three bytes per pixel. The file's own format has to be copied out
    // before this overwrites it.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    pc::Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // Bytes 12h, 34h, 56h become 00123456h.
        picture.pixels[i] =
            std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    }
    return picture;
}

}  // namespace test_support
