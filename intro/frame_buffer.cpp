/*
 * Owns the one pixel buffer; frameBuffer() lends a view without ownership, so spans taken earlier
 * dangle once it is reallocated or freed.
 */
#include "intro/frame_buffer.h"

#include <memory>

namespace intro {

namespace {
std::unique_ptr<Pixel[]> frameBufferPixels;
}  // namespace

std::span<Pixel> frameBuffer() {
    if (!frameBufferPixels) {
        return {};
    }
    return {frameBufferPixels.get(), static_cast<std::size_t>(kScreenPixels)};
}

void allocateFrameBuffer() {
    frameBufferPixels = std::make_unique<Pixel[]>(kScreenPixels);
}

void freeFrameBuffer() {
    frameBufferPixels.reset();
}

}  // namespace intro
