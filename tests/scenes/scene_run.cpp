/*
 * Runs a scene program through a shell command and decodes what it leaves in the capture folder.
 * The command line carries the whole environment change: inherited DEMO_ variables are unset, then
 * the run's own are assigned. The frame reader and the frame counter share one file naming scheme,
 * numbered from 0, so a run has to finish before its frames are counted or read. Failures come
 * back as values: -1, an empty optional or an empty vector.
 */
#include "scene_run.h"

#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace scenes::test {

namespace {

// Makes one shell word of the text. A single quote cannot be escaped inside single quotes, so each
// one closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

std::filesystem::path binaryFolder() {
    const char* folder = std::getenv("DEMO_BIN_DIR");
    return folder != nullptr ? folder : "bin";
}

std::filesystem::path framePath(const std::filesystem::path& capture, int index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", index);
    return capture / name;
}

}  // namespace

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scenes-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable string. On failure
    // path_ stays empty.
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    // The overload with an error code does not throw for file system errors, which would end the
    // program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

int runScene(const std::string& program, const std::filesystem::path& capture,
             const std::map<std::string, std::string>& settings) {
    std::map<std::string, std::string> variables = {
        {"DEMO_DISPLAY", "headless"}, {"DEMO_AUDIO", "none"}, {"DEMO_CAPTURE", capture.string()}};
    for (const auto& [name, value] : settings) {
        // Assigning replaces a default of the same name, so a caller can override even
        // DEMO_CAPTURE.
        variables[name] = value;
    }
    std::string command = "env";
    // env reads its options before the assignments, so the -u entries have to come first.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (variable.starts_with("DEMO_")) {
            command += " -u " + std::string(variable.substr(0, variable.find('=')));
        }
    }
    for (const auto& [name, value] : variables) {
        command += " " + quoted(name + "=" + value);
    }
    command += " " + quoted((binaryFolder() / program).string()) + " </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int frameCount(const std::filesystem::path& capture) {
    int count = 0;
    // Counting stops at the first gap: with frames 0, 1 and 3 present the result is 2.
    while (std::filesystem::exists(framePath(capture, count))) {
        ++count;
    }
    return count;
}

std::optional<pc::Picture> readFrame(const std::filesystem::path& capture, int index) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, framePath(capture, index).c_str())) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB on this little-endian machine
    pc::Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Clears the alpha byte, so pixels compare as plain 0xRRGGBB.
    for (std::uint32_t& pixel : picture.pixels) {
        pixel &= 0xFFFFFF;
    }
    return picture;
}

std::vector<std::int16_t> readWav(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    // The chunks after the RIFF header: 4-byte name, 32-bit size, the data.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            // A size field larger than the rest of the file is cut to the bytes present.
            const std::size_t available = std::min<std::size_t>(size, bytes.size() - at - 8);
            std::vector<std::int16_t> samples(available / 2);
            std::memcpy(samples.data(), &bytes[at + 8], samples.size() * 2);
            return samples;
        }
        // RIFF pads chunks to an even length: a size of 5 advances by 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return {};
}

}  // namespace scenes::test
