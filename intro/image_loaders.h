// Readers of the intro's picture files, from the current folder. Neither learns the picture's
// size from the file: the destination's size is the number of bytes or pixels expected.
//
// A file that cannot be opened is named on standard error and leaves the destination as it was.
// A file that ends early gives what it holds: the PCX reader leaves the rest of the destination
// as it was, the raw reader takes the missing plane bytes as 0. Neither reader ever writes past
// the destination.
#pragma once

#include <cstdint>
#include <span>

#include "intro/frame_buffer.h"

namespace intro {

// A PCX file: the 128-byte header is skipped unexamined, then run-length encoded bytes are decoded
// (a byte with both top bits set repeats the next byte its low six bits times) until the
// destination is full. The bytes are the grey levels themselves; the palette is never read.
void loadPcxImage(const char* fileName, std::span<std::uint8_t> destination);

// A headerless file of three planes of destination.size() bytes each: red, green, blue.
void loadRawImage(const char* fileName, std::span<Pixel> destination);

}  // namespace intro
