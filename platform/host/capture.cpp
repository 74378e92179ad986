// Capture: PNG frames, written for speed since a capture writes 70 of them a second of show, and
// a RIFF/WAVE file whose header is brought up to date after every append, so that even a run
// killed half-way leaves a valid file.
#include "platform/host/capture.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

namespace pc {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr long kRiffSizeOffset = 4;
constexpr long kDataSizeOffset = 40;
constexpr std::uint32_t kHeaderBytes = 44;

void putLittleEndian(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The canonical 44-byte header of 16-bit PCM with `dataBytes` of samples.
std::array<std::uint8_t, kHeaderBytes> waveHeader(int sampleRate, std::uint32_t dataBytes) {
    constexpr std::uint32_t kBlockAlign = kChannels * kBytesPerSample;
    std::array<std::uint8_t, kHeaderBytes> header{'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'A', 'V',
                                                  'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,   1,   0};
    putLittleEndian(&header[4], kHeaderBytes - 8 + dataBytes, 4);
    putLittleEndian(&header[22], kChannels, 2);
    putLittleEndian(&header[24], static_cast<std::uint32_t>(sampleRate), 4);
    putLittleEndian(&header[28], static_cast<std::uint32_t>(sampleRate) * kBlockAlign, 4);
    putLittleEndian(&header[32], kBlockAlign, 2);
    putLittleEndian(&header[34], 8 * kBytesPerSample, 2);
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    putLittleEndian(&header[40], dataBytes, 4);
    return header;
}

// libpng reports a failure by a long jump back into this function, which therefore holds no
// object with a destructor. Fast settings: zlib's level 1 after the "up" filter, which makes
// the smooth or repeating rows of a frame cheap to compress (about three times faster than no
// filter at all, and a quarter of the size).
bool writeRgbPng(std::FILE* file, int width, int height, const std::uint8_t* rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rgb + static_cast<std::size_t>(y) * width * 3);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Capture::Capture(std::string folder, int sampleRate)
    : folder_(std::move(folder)), sampleRate_(sampleRate) {
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    audio_ = std::fopen((std::filesystem::path(folder_) / "audio.wav").string().c_str(), "wb");
    if (audio_) {
        const auto header = waveHeader(sampleRate_, 0);
        std::fwrite(header.data(), 1, header.size(), audio_);
        std::fflush(audio_);
    }
}

Capture::~Capture() {
    if (audio_) {
        std::fclose(audio_);
    }
}

void Capture::writeFrame(const Picture& screen) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frameNumber_++);
    writePng((std::filesystem::path(folder_) / name).string(), screen);
}

void Capture::write(const std::int16_t* interleaved, std::size_t frames) {
    const std::lock_guard lock(audioMutex_);
    if (!audio_ || frames == 0) {
        return;
    }
    const std::size_t samples = frames * kChannels;
    if constexpr (std::endian::native == std::endian::little) {
        std::fwrite(interleaved, sizeof(std::int16_t), samples, audio_);
    } else {
        std::vector<std::uint8_t> bytes(samples * kBytesPerSample);
        for (std::size_t i = 0; i < samples; ++i) {
            putLittleEndian(&bytes[i * kBytesPerSample], static_cast<std::uint16_t>(interleaved[i]),
                            kBytesPerSample);
        }
        std::fwrite(bytes.data(), 1, bytes.size(), audio_);
    }
    audioFrames_ += frames;

    // RIFF sizes are 32 bits: past 4 GB the header stays at its largest value.
    constexpr std::uint64_t kMaxData = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;
    const auto dataBytes = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(audioFrames_ * kChannels * kBytesPerSample, kMaxData));
    const auto header = waveHeader(sampleRate_, dataBytes);
    std::fseek(audio_, kRiffSizeOffset, SEEK_SET);
    std::fwrite(&header[kRiffSizeOffset], 1, 4, audio_);
    std::fseek(audio_, kDataSizeOffset, SEEK_SET);
    std::fwrite(&header[kDataSizeOffset], 1, 4, audio_);
    std::fseek(audio_, 0, SEEK_END);
}

void Capture::extendAudioTo(std::int64_t frames) {
    constexpr std::size_t kChunkFrames = 4096;
    const std::vector<std::int16_t> silence(kChannels * kChunkFrames);
    for (;;) {
        std::uint64_t have = 0;
        {
            const std::lock_guard lock(audioMutex_);
            have = audioFrames_;
        }
        if (!audio_ || static_cast<std::int64_t>(have) >= frames) {
            return;
        }
        write(silence.data(),
              std::min<std::size_t>(kChunkFrames, static_cast<std::size_t>(frames) - have));
    }
}

bool writePng(const std::string& path, const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    std::vector<std::uint8_t> rgb(picture.pixels.size() * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t pixel = picture.pixels[i];
        rgb[3 * i] = static_cast<std::uint8_t>(pixel >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(pixel);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = writeRgbPng(file, picture.width, picture.height, rgb.data());
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
    }
    return written && closed;
}

}  // namespace pc
