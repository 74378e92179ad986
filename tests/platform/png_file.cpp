/*
 * Decodes a PNG with libpng's simplified API, first the header and then the pixels, and packs each
 * pixel as 0xRRGGBB; if either step fails the result is nullopt.
 */
#include "png_file.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace pc {

std::optional<Picture> readPng(const std::filesystem::path& path, unsigned* format) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return std::nullopt;
    }
    // Has to come before the assignment below, which replaces the file's own format with the one
    // to decode to.
    if (format) {
        *format = image.format;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        return std::nullopt;
    }
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        picture.pixels.push_back(
            static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
    }
    return picture;
}

}  // namespace pc
