// Capture: PNG frames, written for speed since a capture writes 70 of them a second of show, and
// a RIFF/WAVE file whose header is brought up to date after every append, so that even a run
// killed half-way leaves valid files: a frame, and audio.wav's first header, are written under
// a temporary name and renamed into place when complete, and the samples of an append are
// written before the header that counts them (one write for both sizes).
//
// A folder that cannot be prepared is a failure at once; a write that fails later (a full disk)
// is told in one line and ends the capture, keeping what was complete: the frames before it,
// and audio.wav cut back to the samples its header counts.
#include "platform/host/capture.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <regex>
#include <system_error>
#include <vector>

#include "platform/machine/shown_text.h"

namespace pc {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr long kRiffSizeOffset = 4;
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

// libpng's own handlers print a line for every failure; the caller tells its own, once. The
// system's reason (errno) is kept through libpng's clean-up.
void onPngError(png_structp png, png_const_charp) {
    *static_cast<int*>(png_get_error_ptr(png)) = errno;
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

// libpng reports a failure by a long jump back into this function, which therefore holds no
// object with a destructor. Fast settings: zlib's level 1 after the "up" filter, which makes
// the smooth or repeating rows of a frame cheap to compress (about three times faster than no
// filter at all, and a quarter of the size).
bool writeRgbPng(std::FILE* file, int width, int height, const std::uint8_t* rgb, int& error) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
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

// The names a capture writes: its frames and their temporary names.
bool isFrameFile(const std::string& name) {
    static const std::regex kFrame(R"(\.?frame-[0-9]{6,}\.png(\.part)?)");
    return std::regex_match(name, kFrame);
}

std::string systemMessage(int error) {
    return std::generic_category().message(error);
}

// Writes all of `bytes` at `offset`; false with errno set when the file takes less.
bool writeAllAt(int file, const std::uint8_t* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t wrote = pwrite(file, bytes, size, offset);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            errno = wrote == 0 ? ENOSPC : errno;
            return false;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
        offset += wrote;
    }
    return true;
}

// Makes the folder and clears the frames of an earlier run from it, which would otherwise pass
// for this run's beyond its last frame: why it cannot, or nothing when it is ready.
std::string prepareFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return error.message();
    }
    if (!fs::is_directory(folder, error)) {
        return error ? error.message() : systemMessage(ENOTDIR);
    }
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!isFrameFile(name)) {
            continue;
        }
        // A code of its own: the next increment would clear `error`.
        std::error_code removal;
        fs::remove(entry->path(), removal);
        if (removal) {
            return "'" + name + "' of an earlier run cannot be removed (" + removal.message() + ")";
        }
    }
    return error ? error.message() : std::string();
}

}  // namespace

Capture::Capture(std::string folder, int sampleRate)
    : folder_(std::move(folder)), sampleRate_(sampleRate) {
    std::string problem = prepareFolder(folder_);
    if (problem.empty()) {
        // Under its own name audio.wav is valid from the start: its first header is written
        // under a temporary one.
        const std::filesystem::path folder(folder_);
        const std::string partial = (folder / ".audio.wav.part").string();
        audio_ = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const auto header = waveHeader(sampleRate_, 0);
        if (audio_ < 0 || !writeAllAt(audio_, header.data(), header.size(), 0) ||
            std::rename(partial.c_str(), (folder / "audio.wav").c_str()) != 0) {
            problem = systemMessage(errno);
            std::remove(partial.c_str());
        }
    }
    if (!problem.empty()) {
        fail("cannot write into '" + shownText(folder_, kShownPathBytes) + "': " + problem);
    }
}

Capture::~Capture() {
    closeAudio();
}

bool Capture::failed() const {
    return failed_.load();
}

std::string Capture::failure() const {
    const std::lock_guard lock(mutex_);
    return failure_;
}

void Capture::writeFrame(const Picture& screen) {
    if (failed_.load()) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frameNumber_++);
    const std::filesystem::path path = std::filesystem::path(folder_) / name;
    const std::string partial =
        (std::filesystem::path(folder_) / ("." + std::string(name) + ".part")).string();
    if (!writePng(partial, screen) || std::rename(partial.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(partial.c_str());
        failWriting(name, error);
    }
}

void Capture::write(const std::int16_t* interleaved, std::size_t frames) {
    const std::lock_guard lock(mutex_);
    if (audio_ < 0 || frames == 0) {
        return;
    }
    const std::size_t samples = frames * kChannels;
    std::vector<std::uint8_t> bytes(samples * kBytesPerSample);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes.data(), interleaved, bytes.size());
    } else {
        for (std::size_t i = 0; i < samples; ++i) {
            putLittleEndian(&bytes[i * kBytesPerSample], static_cast<std::uint16_t>(interleaved[i]),
                            kBytesPerSample);
        }
    }
    const std::uint64_t heldBytes = audioFrames_ * kChannels * kBytesPerSample;
    if (!writeAllAt(audio_, bytes.data(), bytes.size(),
                    static_cast<off_t>(kHeaderBytes + heldBytes))) {
        const int error = errno;
        // What was written of this append is not counted: the file ends where its header says.
        [[maybe_unused]] const int cut =
            ftruncate(audio_, static_cast<off_t>(kHeaderBytes + heldBytes));
        failWritingLocked("audio.wav", error);
        return;
    }
    audioFrames_ += frames;

    // RIFF sizes are 32 bits: past 4 GB the header stays at its largest value.
    constexpr std::uint64_t kMaxData = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;
    const auto dataBytes = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(audioFrames_ * kChannels * kBytesPerSample, kMaxData));
    const auto header = waveHeader(sampleRate_, dataBytes);
    if (!writeAllAt(audio_, &header[kRiffSizeOffset], kHeaderBytes - kRiffSizeOffset,
                    kRiffSizeOffset)) {
        failWritingLocked("audio.wav", errno);
    }
}

void Capture::fail(const std::string& line) {
    const std::lock_guard lock(mutex_);
    failLocked(line);
}

void Capture::failWriting(const std::string& file, int error) {
    const std::lock_guard lock(mutex_);
    failWritingLocked(file, error);
}

void Capture::failWritingLocked(const std::string& file, int error) {
    const std::string path = (std::filesystem::path(folder_) / file).string();
    failLocked("cannot write '" + shownText(path, kShownPathBytes) + "': " + systemMessage(error) +
               "; the capture stops here");
}

// The first failure ends the capture; what it had written stays as it was.
void Capture::failLocked(const std::string& line) {
    if (failed_.exchange(true)) {
        return;
    }
    failure_ = "DEMO_CAPTURE: " + line;
    std::fprintf(stderr, "%s\n", failure_.c_str());
    closeAudioLocked();
}

void Capture::closeAudio() {
    const std::lock_guard lock(mutex_);
    closeAudioLocked();
}

// What the header counts is on the disk before the file is left.
void Capture::closeAudioLocked() {
    if (audio_ >= 0) {
        fsync(audio_);
        close(audio_);
        audio_ = -1;
    }
}

void Capture::extendAudioTo(std::int64_t frames) {
    constexpr std::size_t kChunkFrames = 4096;
    const std::vector<std::int16_t> silence(kChannels * kChunkFrames);
    for (;;) {
        std::uint64_t have = 0;
        {
            const std::lock_guard lock(mutex_);
            have = audioFrames_;
            if (audio_ < 0 || static_cast<std::int64_t>(have) >= frames) {
                return;
            }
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
    int error = 0;
    const bool written = writeRgbPng(file, picture.width, picture.height, rgb.data(), error);
    const bool closed = std::fclose(file) == 0;
    error = written ? errno : error;
    if (!written || !closed) {
        std::remove(path.c_str());
        errno = error;
    }
    return written && closed;
}

}  // namespace pc
