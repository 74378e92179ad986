// Capture: PNG frames, written for speed since a capture writes 70 of them a second of show, and
// a RIFF/WAVE file whose header is brought up to date after every append, so that even a run
// killed half-way leaves valid files: a frame, and audio.wav's first header, are written under
// a temporary name and renamed into place when complete, and the samples of an append are
// written before the header that counts them (one write for both sizes).
//
// A folder that cannot be prepared is a failure at once; a write that fails later (a full disk)
// is told in one line and ends the capture, keeping what was complete: the frames before it,
// and audio.wav cut back to the samples its header counts.
//
// The folder is opened once and every file is made inside that open folder, as a new entry
// that no link or earlier file can stand in for (O_EXCL | O_NOFOLLOW): a link planted under one
// of the capture's names is never written through. The folder is locked for the run (flock on
// it), so that a second capture into it is refused, and its identity is kept: a folder removed,
// moved away or replaced under the capture fails it, since what it wrote is no longer where it
// was asked to be.
#include "platform/host/capture.h"

#include <png.h>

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

#include "platform/host/folder_files.h"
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

// The names a capture writes: its frames and the temporary names of those and of audio.wav.
bool isCaptureFile(const std::string& name) {
    static const std::regex kFrame(R"(\.?frame-[0-9]{6,}\.png(\.part)?|\.audio\.wav\.part)");
    return std::regex_match(name, kFrame);
}

std::string systemMessage(int error) {
    return std::generic_category().message(error);
}

// Why the folder cannot be made where it is named, or nothing when it is there.
std::string makeFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::path(folder).is_relative()) {
        if (fs::current_path(error).empty() || error) {
            return "the working folder it is relative to cannot be found (" + error.message() + ")";
        }
    }
    if (fs::is_symlink(fs::symlink_status(folder, error)) && !fs::exists(folder, error)) {
        return "it is a symbolic link to nothing";
    }
    fs::create_directories(folder, error);
    if (error) {
        return error.message();
    }
    if (!fs::is_directory(folder, error)) {
        return error ? error.message() : systemMessage(ENOTDIR);
    }
    return {};
}

}  // namespace

// Made, opened, held for this run and cleared of an earlier one: why it cannot be, or nothing.
std::string Capture::openFolder() {
    if (std::string problem = makeFolder(folder_); !problem.empty()) {
        return problem;
    }
    directory_ = folder_files::openFolder(folder_);
    if (directory_ < 0 || !folder_files::identify(directory_, identity_)) {
        return systemMessage(errno);
    }
    if (!folder_files::lock(directory_)) {
        return "another capture is writing into it";
    }
    // The frames and temporary files of an earlier run would otherwise pass for this run's
    // beyond its last frame or stand in the way of its new files.
    return folder_files::removeMatching(directory_, isCaptureFile);
}

Capture::Capture(std::string folder, int sampleRate)
    : folder_(std::move(folder)), sampleRate_(sampleRate) {
    std::string problem = openFolder();
    if (problem.empty()) {
        // Under its own name audio.wav is valid from the start: its first header is written
        // under a temporary one.
        constexpr const char* kPartial = ".audio.wav.part";
        audio_ = folder_files::createFile(directory_, kPartial);
        const auto header = waveHeader(sampleRate_, 0);
        if (audio_ < 0 || !folder_files::writeAllAt(audio_, header.data(), header.size(), 0) ||
            !folder_files::rename(directory_, kPartial, "audio.wav") ||
            !folder_files::identifyEntry(directory_, "audio.wav", audioIdentity_)) {
            problem = systemMessage(errno);
            if (audio_ >= 0) {
                folder_files::remove(directory_, kPartial);
            }
        }
    }
    if (!problem.empty()) {
        fail("cannot write into '" + shownText(folder_, kShownPathBytes) + "': " + problem);
    }
}

Capture::~Capture() {
    closeAudio();
    if (directory_ >= 0) {
        folder_files::closeFolder(directory_);
    }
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
    if (!folderStillThere()) {
        failFolderGone();
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frameNumber_++);
    const std::string partial = "." + std::string(name) + ".part";
    // Named as the frame it was to become, unless something else holds its temporary name; a
    // folder removed meanwhile is what failed, not the write.
    if (!writePng(directory_, partial, screen)) {
        const int error = errno;
        failWritingFrame(error == EEXIST ? partial : name, error);
    } else if (!folder_files::rename(directory_, partial, name)) {
        const int error = errno;
        folder_files::remove(directory_, partial);
        failWritingFrame(name, error);
    }
}

void Capture::failWritingFrame(const std::string& file, int error) {
    if (folderStillThere()) {
        failWriting(file, error);
    } else {
        failFolderGone();
    }
}

void Capture::finish() {
    if (failed_.load()) {
        return;
    }
    bool audioThere = true;
    {
        const std::lock_guard lock(mutex_);
        // By the entry's identity when it was made: the open file's own is not to be had on
        // every system once it is renamed (the web build's file system follows it by name).
        folder_files::Identity named;
        audioThere = audio_ < 0 || (folder_files::identifyEntry(directory_, "audio.wav", named) &&
                                    named == audioIdentity_);
    }
    if (!folderStillThere() || !audioThere) {
        failFolderGone();
    }
}

// The folder's name still leads to the folder the capture opened, and that is no removed one
// whose inode number a new folder took.
bool Capture::folderStillThere() const {
    return folder_files::stillNamed(directory_, folder_, identity_);
}

void Capture::failFolderGone() {
    fail("'" + shownText(folder_, kShownPathBytes) +
         "' or what it held was removed or replaced during the capture; the capture stops here");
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
    if (!folder_files::writeAllAt(audio_, bytes.data(), bytes.size(), kHeaderBytes + heldBytes)) {
        const int error = errno;
        // What was written of this append is not counted: the file ends where its header says.
        folder_files::cut(audio_, kHeaderBytes + heldBytes);
        failWritingLocked("audio.wav", error);
        return;
    }
    audioFrames_ += frames;

    // RIFF sizes are 32 bits: past 4 GB the header stays at its largest value.
    constexpr std::uint64_t kMaxData = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;
    const auto dataBytes = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(audioFrames_ * kChannels * kBytesPerSample, kMaxData));
    const auto header = waveHeader(sampleRate_, dataBytes);
    if (!folder_files::writeAllAt(audio_, &header[kRiffSizeOffset], kHeaderBytes - kRiffSizeOffset,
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
        folder_files::syncAndClose(audio_);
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

bool writePng(int folder, const std::string& name, const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) {
        errno = EINVAL;
        return false;
    }
    // The file first: a taken name (a screenshot key trying names in turn) costs no conversion.
    const int descriptor = folder_files::createFile(folder, name);
    if (descriptor < 0) {
        return false;
    }
    std::FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        const int error = errno;
        folder_files::close(descriptor);
        folder_files::remove(folder, name);
        errno = error;
        return false;
    }
    std::vector<std::uint8_t> rgb;
    try {
        rgb.resize(picture.pixels.size() * 3);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        folder_files::remove(folder, name);
        errno = ENOMEM;
        return false;
    }
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t pixel = picture.pixels[i];
        rgb[3 * i] = static_cast<std::uint8_t>(pixel >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(pixel >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(pixel);
    }
    int error = 0;
    const bool written = writeRgbPng(file, picture.width, picture.height, rgb.data(), error);
    const bool closed = std::fclose(file) == 0;
    error = written ? errno : error;
    if (!written || !closed) {
        folder_files::remove(folder, name);
        errno = error;
    }
    return written && closed;
}

}  // namespace pc
