// Capture: PNG frames (libpng's simplified writer in its fast mode: no filters, low compression,
// since a capture writes 70 of them a second of show) and a RIFF/WAVE file whose header is
// brought up to date after every append, so that even a run killed half-way leaves a valid file.
#include "capture.h"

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

// The constructor creates the folder and opens audio.wav with a header that counts no samples.
// From then on pictures and sound take separate paths: writeFrame numbers each picture and hands
// it to writePng, while appendAudio adds samples at the end of the open file and then patches the
// sizes in its header. The running total in audioFrames_ is what those sizes are computed from, so
// it has to grow with each append before the header is rebuilt.
constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr long kRiffSizeOffset = 4;
constexpr long kDataSizeOffset = 40;
constexpr std::uint32_t kHeaderBytes = 44;

// Shifts the value instead of copying its memory, so the low byte comes first on any host: 0x1234
// in 2 bytes gives 34 12.
void putLittleEndian(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The canonical 44-byte header of 16-bit PCM with `dataBytes` of samples.
std::array<std::uint8_t, kHeaderBytes> waveHeader(int sampleRate, std::uint32_t dataBytes) {
    constexpr std::uint32_t kBlockAlign = kChannels * kBytesPerSample;
    // The list fills the first 22 bytes, where 16 is the length of the format chunk and 1 means
    // PCM; the rest is zero until set below.
    std::array<std::uint8_t, kHeaderBytes> header{'R', 'I', 'F', 'F', 0,   0,  0, 0, 'W', 'A', 'V',
                                                  'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,   1,   0};
    // The RIFF size leaves out its own first 8 bytes: 36 with no samples, 4036 with 4000 bytes of
    // them.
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

}  // namespace

Capture::Capture(std::string folder, int sampleRate)
    : folder_(std::move(folder)), sampleRate_(sampleRate) {
    std::error_code ignored;
    // With an error code the call does not throw; if the folder is missing, fopen returns null and
    // appendAudio then does nothing.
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

void Capture::appendAudio(const std::int16_t* interleaved, std::size_t frames) {
    const std::lock_guard lock(audioMutex_);
    if (!audio_ || frames == 0) {
        return;
    }
    const std::size_t samples = frames * kChannels;
    // WAVE samples are little-endian, so a little-endian host can write the buffer as it is.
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
    // Multiplied in 64 bits and clamped before narrowing; the limit leaves room for the header, so
    // the RIFF size cannot wrap either.
    const auto dataBytes = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(audioFrames_ * kChannels * kBytesPerSample, kMaxData));
    const auto header = waveHeader(sampleRate_, dataBytes);
    std::fseek(audio_, kRiffSizeOffset, SEEK_SET);
    std::fwrite(&header[kRiffSizeOffset], 1, 4, audio_);
    std::fseek(audio_, kDataSizeOffset, SEEK_SET);
    std::fwrite(&header[kDataSizeOffset], 1, 4, audio_);
    // The next append writes at the current position, so without this seek it would overwrite the
    // start of the samples.
    std::fseek(audio_, 0, SEEK_END);
}

bool writePng(const std::string& path, const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) {
        return false;
    }
    // libpng reads width * height * 3 bytes from this buffer, so the picture must hold at least
    // width * height pixels.
    std::vector<std::uint8_t> rgb(picture.pixels.size() * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t pixel = picture.pixels[i];
        // Red is in bits 16 to 23 and the top byte is dropped: 0x00123456 becomes 12 34 56.
        rgb[3 * i] = static_cast<std::uint8_t>(pixel >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(pixel);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;
    // A row stride of 0 tells libpng that the rows are packed without padding.
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

}  // namespace pc
