// The video stream's descriptor as the operating system has it: checked before the first
// frame, and written whole. POSIX here (video_descriptor.cpp); Windows' in windows/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// Why the settings' video descriptor cannot take the stream (not open, open only for reading,
// a terminal or a device, which would take the frames as anything but a stream), or nothing;
// a descriptor it can take is closed in the programs this one starts.
std::string unusableVideoDescriptor(int descriptor);

// Writes all of `bytes`: 0, or the errno of the write that failed. A reader that went away is
// a failed write, not a signal that ends the program.
int writeAllTo(int descriptor, const std::uint8_t* bytes, std::size_t size);

}  // namespace pc
