#include "tests/intro/show_capture.h"

#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "intro/image_loaders.h"
#include "tests/support/captured_frames.h"
#include "tests/support/file_bytes.h"
#include "tests/support/png_file.h"

namespace intro::test {

double rowSeconds(int position, int row) {
    const std::vector<std::uint8_t> bytes =
        test_support::readFileBytes(std::filesystem::path(DEMO_DATA_DIR) / "mordune.xm");
    openmpt::module module(bytes.data(), bytes.size());
    return module.set_position_order_row(position, row);
}

int cueFrame(int position, int row) {
    return static_cast<int>(std::ceil(rowSeconds(position, row) * kFramesPerSecond));
}

Pictures::Pictures() {
    const test_support::CurrentFolder data(std::filesystem::path(DEMO_DATA_DIR));
    loadRawImage("dunmar.raw", background);
    loadRawImage("trippage.raw", finalPicture);
    loadPcxImage("they.pcx", words[0]);
    loadPcxImage("are.pcx", words[1]);
    loadPcxImage("coming.pcx", words[2]);
    loadPcxImage("brel.pcx", banner);
    loadPcxImage("oskit.pcx", fullGrey);
}

Capture::Capture(const test_support::TempFolder& folder)
    : folder_(folder.path()), count_(test_support::frameCount(folder_)) {}

pc::Picture Capture::frame(int n) const {
    std::optional<pc::Picture> picture = test_support::readPng(test_support::framePath(folder_, n));
    EXPECT_TRUE(picture.has_value()) << "frame " << n;
    return picture.value_or(pc::Picture{});
}

int Capture::find(int from, const std::function<bool(const pc::Picture&)>& test) const {
    for (int n = std::max(from, 0); n < count_; ++n) {
        if (test(frame(n))) {
            return n;
        }
    }
    return -1;
}

bool shows(const pc::Picture& screen, const std::vector<Pixel>& expected) {
    return screen.width == kScreenWidth && screen.height == kScreenHeight &&
           screen.pixels == expected;
}

bool blackAbove(const pc::Picture& screen, int rows) {
    return screen.width == kScreenWidth &&
           std::all_of(screen.pixels.begin(), screen.pixels.begin() + rows * kScreenWidth,
                       [](std::uint32_t p) { return p == 0; });
}

int pixelOfGrey(const Pictures& pictures) {
    for (int i = 0; i < kScreenPixels; ++i) {
        if (pictures.fullGrey[i] > 200) {
            return i;
        }
    }
    return 0;
}

bool white(const pc::Picture& screen) {
    return !screen.pixels.empty() &&
           std::ranges::all_of(screen.pixels, [](std::uint32_t p) { return p == kColor; });
}

std::vector<CueShown> cuesShown(const Capture& capture, const Pictures& pictures,
                                double musicStartSeconds) {
    // A pixel of word `w` that no word drawn later covers and the words before do not show.
    const auto wordPixel = [&](int w) {
        constexpr int kTops[] = {0, 40, 120};
        for (int i = 0; i < 320 * 80; ++i) {
            const int y = kTops[w] + i / 320;
            bool shownBefore = false;
            for (int v = 0; v < 3; ++v) {
                const int row = y - kTops[v];
                const bool inside = row >= 0 && row < 80 && pictures.words[v][row * 320 + i % 320];
                shownBefore |= v != w && inside;
            }
            if (pictures.words[w][i] > 16 && !shownBefore) {
                return std::pair{y * kScreenWidth + i % 320, pictures.words[w][i] * 0x010101u};
            }
        }
        return std::pair{-1, 0u};
    };
    struct Cue {
        const char* name;
        int position, row;
        std::function<bool(const pc::Picture&)> shown;
    };
    const auto word = [&](int w) {
        return [pixel = wordPixel(w)](const pc::Picture& s) {
            return s.width == kScreenWidth && s.pixels[pixel.first] == pixel.second;
        };
    };
    const Cue cues[] = {
        {"first word", 0, 7, word(0)},
        {"second word", 0, 9, word(1)},
        {"third word", 0, 10, word(2)},
        {"banner", 0, 13, [](const pc::Picture& s) { return blackAbove(s, 60); }},
        {"white flash and crash", 0, 37, white},
        {"tunnel", 1, 0,
         [](const pc::Picture& s) {
             return s.width == kScreenWidth && !blackAbove(s, 60) && !white(s);
         }},
        {"credits", 1, 20,
         [&](const pc::Picture& s) {
             return s.width == kScreenWidth &&
                    s.pixels[pixelOfGrey(pictures)] ==
                        pictures.fullGrey[pixelOfGrey(pictures)] * 0x010101u;
         }},
    };
    std::vector<CueShown> shown;
    int from = 0;
    for (const Cue& cue : cues) {
        const int rowFrame = static_cast<int>(
            std::ceil((musicStartSeconds + rowSeconds(cue.position, cue.row)) * kFramesPerSecond));
        const int first = capture.find(std::max(from, rowFrame - 3), cue.shown);
        shown.push_back({cue.name, cue.position, cue.row, first});
        from = std::max(first, 0);
    }
    return shown;
}

}  // namespace intro::test
