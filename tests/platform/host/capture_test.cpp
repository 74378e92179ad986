// Capture as a user finds it on disk: PNG files that read back to the picture, numbered at the
// mode's own size, and an audio.wav whose header any reader accepts and whose samples are ours.
#include "platform/host/capture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/png_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_file.h"

namespace pc {
namespace {

using test_support::readPng;
using test_support::TempFolder;

// The pixels depend on nothing but the position, so a test can build the same picture again to
// compare with what was read back.
Picture testPicture(int width, int height) {
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        // Pixels are stored row by row as 0x00RRGGBB. At x 3 and y 1 the channels are 21, 5 and 6,
        // giving 0x150506; the masks make larger values wrap, so x 37 gives red 3.
        for (int x = 0; x < width; ++x) {
            // Every channel varies, and red, green and blue differ from each other.
            picture.pixels.push_back(static_cast<std::uint32_t>(
                ((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x + y * 3) & 0xFF)));
        }
    }
    return picture;
}

std::uint32_t littleEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    // Going from the last byte down puts the first one lowest: 44 AC 00 00 in hexadecimal becomes
    // 0xAC44, which is 44100. A size above 4 would push the high bytes out of the result.
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes.at(at + i);
    }
    return value;
}

// Takes a four-character chunk tag. The range is not checked here, so the caller must know that at
// + 4 bytes exist.
std::string text(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::string(bytes.begin() + at, bytes.begin() + at + 4);
}

// Checks the canonical 44-byte header of 16-bit stereo PCM and returns the samples.
std::vector<std::int16_t> waveSamples(const std::filesystem::path& path, int sampleRate) {
    const std::vector<std::uint8_t> bytes = test_support::readFileBytes(path);
    EXPECT_GE(bytes.size(), 44u);
    // EXPECT_GE lets the function go on, and ASSERT_GE cannot be used in a function that returns a
    // value, so a short file has to leave here before the header is read.
    if (bytes.size() < 44) {
        return {};
    }
    EXPECT_EQ(text(bytes, 0), "RIFF");
    // This size leaves out the tag and the size field itself. With 1000 stereo frames the file has
    // 4044 bytes, so 4036 is expected here and 4000 for the data chunk below.
    EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(text(bytes, 8), "WAVE");
    EXPECT_EQ(text(bytes, 12), "fmt ");
    EXPECT_EQ(littleEndian(bytes, 16, 4), 16u);                       // fmt chunk size
    EXPECT_EQ(littleEndian(bytes, 20, 2), 1u);                        // PCM
    EXPECT_EQ(littleEndian(bytes, 22, 2), 2u);                        // channels
    EXPECT_EQ(littleEndian(bytes, 24, 4), unsigned(sampleRate));      // frames a second
    EXPECT_EQ(littleEndian(bytes, 28, 4), unsigned(sampleRate) * 4);  // bytes a second
    EXPECT_EQ(littleEndian(bytes, 32, 2), 4u);                        // bytes a frame
    EXPECT_EQ(littleEndian(bytes, 34, 2), 16u);                       // bits a sample
    EXPECT_EQ(text(bytes, 36), "data");
    EXPECT_EQ(littleEndian(bytes, 40, 4), bytes.size() - 44);
    return test_support::readWavSamples(path);
}

// Returns two samples for each frame, left then right, so the vector is twice as long as frames.
std::vector<std::int16_t> testTone(std::size_t frames, int phase) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        // The left channel climbs by 997 a frame and wraps within the 16-bit range: with phase 0
        // it starts at -32768, then -31771.
        samples.push_back(
            static_cast<std::int16_t>((static_cast<int>(i) * 997 + phase) % 65536 - 32768));
        // The minus applies before the remainder, so the right channel runs from 0 down to -32767
        // at most. It differs from the left, so swapped channels would show.
        samples.push_back(static_cast<std::int16_t>(-(static_cast<int>(i) * 31 + phase) % 32768));
    }
    return samples;
}

TEST(WritePng, ReadsBackAsTheSameRgbPicture) {
    const TempFolder folder;
    for (const auto& [width, height] :
         {std::pair{320, 200}, std::pair{640, 480}, std::pair{1, 1}}) {
        const Picture picture = testPicture(width, height);
        const auto path = folder.path() / "picture.png";
        std::filesystem::remove(path);
        ASSERT_TRUE(writePng(AT_FDCWD, path.string(), picture));
        unsigned format = 0;
        const std::optional<Picture> back = readPng(path, &format);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(format, PNG_FORMAT_RGB);  // no alpha channel, 8 bits
        EXPECT_EQ(back->width, width);
        EXPECT_EQ(back->height, height);
        EXPECT_EQ(back->pixels, picture.pixels);
    }
}

TEST(WritePng, FailsWithoutAPictureOrAPlaceToWrite) {
    const TempFolder folder;
    EXPECT_FALSE(writePng(AT_FDCWD, (folder.path() / "text.png").string(), Picture()));
    EXPECT_FALSE(
        writePng(AT_FDCWD, (folder.path() / "no" / "such.png").string(), testPicture(4, 4)));
}

// A name already taken, by a file or by a link (one that leads nowhere too), is refused, and
// what was there, and what a link leads to, stay as they were.
TEST(WritePng, NeverWritesOverAnEntryOrThroughALink) {
    const TempFolder folder;
    folder.write("target", {'k', 'e', 'p', 't'});
    folder.write("file.png", {'m', 'i', 'n', 'e'});
    std::filesystem::create_symlink(folder.file("target"), folder.file("link.png"));
    std::filesystem::create_symlink(folder.file("nothing"), folder.file("dangling.png"));
    for (const char* name : {"file.png", "link.png", "dangling.png"}) {
        errno = 0;
        EXPECT_FALSE(writePng(AT_FDCWD, folder.file(name).string(), testPicture(4, 4))) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_EQ(test_support::readFileBytes(folder.file("target")),
              (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(test_support::readFileBytes(folder.file("file.png")),
              (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(std::filesystem::exists(folder.file("nothing")));
}

TEST(Capture, FramesAreNumberedFromZeroAtTheModesOwnSize) {
    const TempFolder folder;
    const auto captureFolder = folder.path() / "runs" / "first";  // made as needed
    {
        // The inner scope destroys the capture before its files are read back.
        Capture capture(captureFolder.string(), 44100);
        capture.writeFrame(testPicture(320, 200));
        capture.writeFrame(testPicture(640, 400));
        capture.writeFrame(testPicture(320, 200));
    }
    const std::pair<const char*, int> frames[] = {
        {"frame-000000.png", 320}, {"frame-000001.png", 640}, {"frame-000002.png", 320}};
    for (const auto& [name, width] : frames) {
        const std::optional<Picture> frame = readPng(captureFolder / name);
        ASSERT_TRUE(frame.has_value()) << name;
        // The height follows from the width: 320 gives 200 and 640 gives 400, the sizes written
        // above.
        EXPECT_EQ(frame->pixels, testPicture(width, width * 5 / 8).pixels) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(captureFolder / "frame-000003.png"));
}

TEST(Capture, AudioIsAValidWaveFileAfterEveryAppendAndAtTheEnd) {
    const TempFolder folder;
    const std::vector<std::int16_t> first = testTone(1000, 0);
    const std::vector<std::int16_t> second = testTone(333, 12345);
    const auto wave = folder.path() / "audio.wav";
    {
        Capture capture(folder.path().string(), 48000);
        // The header must be there before any sound is written: the file is then 44 bytes long and
        // holds no samples.
        EXPECT_TRUE(waveSamples(wave, 48000).empty());
        // write counts stereo frames, not samples, so the 2000 values of the first tone are passed
        // as 1000.
        capture.write(first.data(), first.size() / 2);
        std::vector<std::int16_t> heard = waveSamples(wave, 48000);
        EXPECT_EQ(heard, first);
        capture.write(second.data(), second.size() / 2);
        heard = waveSamples(wave, 48000);
        // The length is enough here; the joined contents are compared once the capture is gone.
        EXPECT_EQ(heard.size(), first.size() + second.size());
    }
    std::vector<std::int16_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(waveSamples(wave, 48000), expected);

    // And a reader of its own agrees.
    if (std::system("command -v soxi >/dev/null 2>&1") == 0) {
        const std::string file = "'" + wave.string() + "'";
        const std::string command =
            "soxi -s " + file + " && soxi -r " + file + " && soxi -c " + file;
        // The deleter closes the pipe on every way out, including a failed assertion, and is not
        // called for a null pipe.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        ASSERT_TRUE(pipe);
        char line[64] = {};
        std::string answer;
        while (std::fgets(line, sizeof line, pipe.get())) {
            answer += line;
        }
        // One line from each call: 1000 + 333 frames, the rate and the channels. The commands are
        // joined by &&, so a failing one leaves the answer short.
        EXPECT_EQ(answer, "1333\n48000\n2\n");
    }
}

}  // namespace
}  // namespace pc
