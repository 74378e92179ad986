/*
 * Reads picture files into buffers the caller has already sized. Both loaders open through
 * openPicture, which reports a failure and returns an empty handle, so they need only test it and
 * return. The PCX reader writes straight into the destination as it decodes, while the raw reader
 * gathers three separate planes first and interleaves them at the end.
 */
#include "intro/image_loaders.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine/data_file.h"

namespace intro {

namespace {

pc::DataFile openPicture(const char* fileName) {
    std::string reason;
    pc::DataFile file = pc::openDataFile(fileName, reason);
    if (!file) {
        std::fprintf(stderr, "varnok: cannot open '%s' in %s: %s\n", fileName,
                     pc::dataFolderShown().c_str(), reason.c_str());
    }
    return file;
}

}  // namespace

void loadPcxImage(const char* fileName, std::span<std::uint8_t> destination) {
    const pc::DataFile file = openPicture(fileName);
    if (!file) {
        return;
    }
    constexpr int kHeaderSize = 128;
    for (int i = 0; i < kHeaderSize; ++i) {
        if (std::fgetc(file.get()) == EOF) {
            return;
        }
    }
    std::size_t produced = 0;
    while (produced < destination.size()) {
        const int code = std::fgetc(file.get());
        if (code == EOF) {
            return;
        }
        // Values below C0h stand for themselves; larger ones can only come from a run. C5h 20h
        // writes 20h five times, and a single FFh is stored as C1h FFh.
        if ((code & 0xC0) != 0xC0) {
            destination[produced++] = static_cast<std::uint8_t>(code);
            continue;
        }
        const int value = std::fgetc(file.get());
        if (value == EOF) {
            return;
        }
        // A run never passes the end of the picture; a count of 0 writes nothing.
        for (int n = code & 0x3F; n > 0 && produced < destination.size(); --n) {
            destination[produced++] = static_cast<std::uint8_t>(value);
        }
    }
}

void loadRawImage(const char* fileName, std::span<Pixel> destination) {
    const pc::DataFile file = openPicture(fileName);
    if (!file) {
        return;
    }
    const std::size_t count = destination.size();
    std::vector<std::uint8_t> red(count), green(count), blue(count);
    for (std::vector<std::uint8_t>* plane : {&red, &green, &blue}) {
        // A short read keeps the bytes it did get; the planes start zeroed, so the remainder
        // counts as 0 and the loop below still runs.
        if (std::fread(plane->data(), 1, count, file.get()) < count) {
            break;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        destination[i] = Pixel{red[i]} << 16 | Pixel{green[i]} << 8 | blue[i];
    }
}

}  // namespace intro
