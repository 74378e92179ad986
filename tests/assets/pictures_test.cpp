// The seven pictures as the intro and other programs see them: the files in the
// data folder, read by ImageMagick and by the intro's own decoding rule, must
// hold exactly the pixels drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tools/assets/asset_list.h"
#include "tools/assets/pcx_writer.h"
#include "tools/assets/pictures.h"
#include "tools/assets/raw_writer.h"

namespace {

using assets::ColorPicture;
using assets::GreyPicture;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, not an error, so tests that index the bytes
// assert the size first. The names carry no folder and resolve against the working directory,
// which must be the data folder.
Bytes readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command's standard output; empty when it cannot be started or fails.
Bytes commandOutput(const std::string& command) {
    Bytes out;
    // The command runs through a shell. A missing program therefore still yields a pipe with no
    // output, and shows up only in the exit status that pclose returns.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.insert(out.end(), buffer, buffer + got);
    }
    // A non-zero status throws away what was already read, so callers never compare half an
    // output.
    return pclose(pipe) == 0 ? out : Bytes{};
}

// Reads two bytes, low byte first: 0x3F, 0x01 gives 63 + 256 = 319. There is no bounds check, so
// the caller must know that offset + 1 lies inside the data.
int word(const Bytes& bytes, std::size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8;
}

// The intro's rule: skip the header; a byte with both top bits set repeats the
// next byte.
Bytes decodeAsTheIntroDoes(const Bytes& file, std::size_t count) {
    // Stopping at `count` pixels keeps the palette behind the image data from being decoded as
    // pixels. A file that ends early gives fewer pixels, which fails the comparison with the
    // drawing.
    Bytes out;
    std::size_t at = assets::kPcxHeaderSize;
    while (out.size() < count && at < file.size()) {
        const std::uint8_t b = file[at++];
        if ((b & 0xC0) == 0xC0) {
            // The low six bits are the repeat count, so 0xC2, 5 gives two fives. A marker that is
            // the file's last byte repeats 0 instead of reading past the end, and a run that would
            // pass `count` is cut there.
            const std::uint8_t value = at < file.size() ? file[at++] : 0;
            for (int n = b & 0x3F; n > 0 && out.size() < count; --n) {
                out.push_back(value);
            }
        } else {
            out.push_back(b);
        }
    }
    return out;
}

// One greyscale file with its expected size. `draw` also serves as the picture's identity: the
// letter test compares this pointer to pick out single pictures.
struct GreyCase {
    const char* file;
    int width;
    int height;
    GreyPicture (*draw)();
};

// Feeds both the parameterised PCX tests and the letter test. Each name up to its dot becomes a
// test name, so those stems must differ.
const GreyCase kGreyPictures[] = {
    {"they.pcx", 320, 80, assets::theyWord},         {"are.pcx", 320, 80, assets::areWord},
    {"coming.pcx", 320, 80, assets::comingWord},     {"brel.pcx", 640, 80, assets::bannerLine},
    {"oskit.pcx", 320, 200, assets::creditsOverlay},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GreyCase. Failures then name the file instead of dumping the struct's bytes.
void PrintTo(const GreyCase& c, std::ostream* out) {
    *out << c.file;
}

// The fixture is built anew for each test, so each one draws the picture and reads the file again.
class PcxPicture : public testing::TestWithParam<GreyCase> {
  protected:
    void SetUp() override {
        picture_ = GetParam().draw();
        file_ = readFile(GetParam().file);
    }
    std::size_t count() const { return picture_.pixels.size(); }

    GreyPicture picture_{0, 0};
    Bytes file_;
};

// Compares whole files byte for byte, so a change to a drawing or to the encoder fails here until
// the data file is written again.
TEST_P(PcxPicture, DataFolderHoldsWhatTheGeneratorWrites) {
    EXPECT_EQ(picture_.width, GetParam().width);
    EXPECT_EQ(picture_.height, GetParam().height);
    EXPECT_EQ(file_, assets::encodePcx(picture_));
}

TEST_P(PcxPicture, HeaderDescribesOneEightBitPlane) {
    ASSERT_GT(file_.size(), assets::kPcxHeaderSize);
    EXPECT_EQ(file_[0], 10);  // manufacturer
    EXPECT_EQ(file_[1], 5);   // version
    EXPECT_EQ(file_[2], 1);   // run-length encoded
    EXPECT_EQ(file_[3], 8);   // bits per pixel
    EXPECT_EQ(word(file_, 4), 0);
    EXPECT_EQ(word(file_, 6), 0);
    // The header stores the last column and row, not the size: a width of 320 is stored as 319.
    EXPECT_EQ(word(file_, 8), GetParam().width - 1);
    EXPECT_EQ(word(file_, 10), GetParam().height - 1);
    EXPECT_EQ(word(file_, 12), 72);
    EXPECT_EQ(word(file_, 14), 72);
    EXPECT_EQ(file_[65], 1);  // planes
    // Bytes per row equal the width, so rows carry no padding and the decoded bytes can be
    // compared with the pixels directly.
    EXPECT_EQ(word(file_, 66), GetParam().width);
    EXPECT_EQ(word(file_, 68), 1);  // palette info
    for (std::size_t i = 70; i < assets::kPcxHeaderSize; ++i) {
        EXPECT_EQ(file_[i], 0) << "header byte " << i;
    }
}

TEST_P(PcxPicture, EndsWithTheGreyPalette) {
    // The palette block is 769 bytes: one marker and 256 entries of three bytes. It is found by
    // counting back from the end, because the length of the packed data varies.
    ASSERT_GT(file_.size(), assets::kPcxHeaderSize + 769);
    const std::size_t mark = file_.size() - 769;
    EXPECT_EQ(file_[mark], 0x0C);
    for (int v = 0; v < 256; ++v) {
        for (int channel = 0; channel < 3; ++channel) {
            ASSERT_EQ(file_[mark + 1 + 3 * v + channel], v) << "palette entry " << v;
        }
    }
}

// Uses the decoder above rather than the encoder, so an encoder mistake that the data file shares,
// which a comparison with encodePcx would miss, shows here.
TEST_P(PcxPicture, IntroDecodingGivesTheDrawnPixels) {
    EXPECT_EQ(decodeAsTheIntroDoes(file_, count()), picture_.pixels);
}

TEST_P(PcxPicture, ImageMagickReadsTheDrawnPixels) {
    const std::string file = GetParam().file;
    // The single quotes keep the format, with its space, one argument in the shell. Both
    // ImageMagick commands must be on the path.
    const Bytes size = commandOutput("identify -format '%w %h' " + file);
    ASSERT_FALSE(size.empty()) << "ImageMagick's identify cannot read " << file;
    EXPECT_EQ(std::string(size.begin(), size.end()),
              std::to_string(GetParam().width) + " " + std::to_string(GetParam().height));
    const Bytes grey = commandOutput("convert " + file + " -depth 8 gray:-");
    // A failed command returns no bytes, so checking the size first reports that instead of a long
    // pixel mismatch.
    ASSERT_EQ(grey.size(), count()) << "ImageMagick's convert cannot read " << file;
    EXPECT_EQ(grey, picture_.pixels);
}

INSTANTIATE_TEST_SUITE_P(Pictures, PcxPicture, testing::ValuesIn(kGreyPictures),
                         [](const testing::TestParamInfo<GreyCase>& info) {
                             const std::string file = info.param.file;
                             // Test names may not contain a dot, so "they.pcx" becomes "they".
                             return file.substr(0, file.find('.'));
                         });

struct RunCase {
    const char* name;
    int width;
    int height;
    Bytes pixels;
    Bytes encoded;
};

// A count has six bits, so 64 nines become a run of 63 (0xC0 + 63 = 0xFF) and a single 9. A lone
// 0xC0 would read as a marker and is written as a run of one, 0xC1, 0xC0. Four equal pixels in two
// rows give two runs of two, not one of four.
TEST(PcxEncoding, RunsStayWithinARowAndMarkHighLiterals) {
    const Bytes sixtyFourNines(64, 9);
    const RunCase cases[] = {
        {"pair", 2, 1, {5, 5}, {0xC2, 5}},
        {"distinct low bytes", 2, 1, {0x3F, 0xBF}, {0x3F, 0xBF}},
        {"high literal", 2, 1, {0xC0, 7}, {0xC1, 0xC0, 7}},
        {"longest run", 64, 1, sixtyFourNines, {0xFF, 9, 9}},
        {"rows end runs", 2, 2, {4, 4, 4, 4}, {0xC2, 4, 0xC2, 4}},
    };
    for (const RunCase& c : cases) {
        GreyPicture picture(c.width, c.height);
        picture.pixels = c.pixels;
        const Bytes file = assets::encodePcx(picture);
        // Cuts off the header and the 769 palette bytes, leaving just the packed pixels.
        const Bytes data(file.begin() + assets::kPcxHeaderSize, file.end() - 769);
        EXPECT_EQ(data, c.encoded) << c.name;
    }
}

// How many pixels of the picture are inked, and in which screen pixels when
// drawn at row y.
std::vector<bool> inkOnScreen(const GreyPicture& word, int y) {
    std::vector<bool> ink(320 * 200, false);
    // Rows below the screen are clipped but columns are not, so the picture must be at least 320
    // pixels wide.
    for (int r = 0; r < word.height && y + r < 200; ++r) {
        for (int x = 0; x < 320; ++x) {
            ink[(y + r) * 320 + x] = word.at(x, r) != 0;
        }
    }
    return ink;
}

TEST(TitleWords, NoWordHidesAnotherWhereTheyAreDrawn) {
    // The pictures are 80 rows high, so the first covers rows 0 to 79, the second 40 to 119 and
    // the third 120 to 199. Only the first two share rows, 40 to 79, and there their letters must
    // interlock.
    const std::vector<bool> inks[] = {inkOnScreen(assets::theyWord(), 0),
                                      inkOnScreen(assets::areWord(), 40),
                                      inkOnScreen(assets::comingWord(), 120)};
    for (std::size_t i = 0; i < 320 * 200; ++i) {
        const int layers = inks[0][i] + inks[1][i] + inks[2][i];
        ASSERT_LE(layers, 1) << "screen pixel " << i % 320 << ", " << i / 320;
    }
}

TEST(TitleWords, LettersAreWholeAndSmooth) {
    for (const GreyCase& c : kGreyPictures) {
        if (c.draw == assets::creditsOverlay) {
            continue;
        }
        const GreyPicture word = c.draw();
        int white = 0;
        int between = 0;
        for (int y = 0; y < word.height; ++y) {
            for (int x = 0; x < word.width; ++x) {
                const int v = word.at(x, y);
                const bool edge = x == 0 || y == 0 || x == word.width - 1 || y == word.height - 1;
                // Ink on the border would mean a letter is cut off. The banner line is exempt and
                // may touch its edges.
                if (edge && c.draw != assets::bannerLine) {
                    ASSERT_EQ(v, 0) << c.file << " is cut off at " << x << ", " << y;
                }
                // Adds 0 or 1 per pixel. Background zeros count in neither total, so the last
                // check asks for more shaded pixels than near-white ones.
                white += v >= 240;
                between += v > 0 && v < 240;
            }
        }
        EXPECT_GT(white, 200) << c.file;
        EXPECT_GT(between, white) << c.file << " has no shading or anti-aliased edges";
    }
}

TEST(CreditsOverlay, TunnelShowsAroundTheOpaquePanel) {
    const GreyPicture credits = assets::creditsOverlay();
    // The four corners and a point near the left edge must be 0, the value that lets the tunnel
    // through. Naming the first pair's type lets the others be plain braces.
    for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 199}, {319, 199}, {10, 100}}) {
        EXPECT_EQ(credits.at(x, y), 0) << x << ", " << y;
    }
    for (int y = 40; y < 165; ++y) {
        for (int x = 45; x < 275; ++x) {
            ASSERT_NE(credits.at(x, y), 0) << "hole in the panel at " << x << ", " << y;
        }
    }
}

struct ColorCase {
    const char* file;
    ColorPicture (*draw)();
};

const ColorCase kColorPictures[] = {{"dunmar.raw", assets::duskLandscape},
                                    {"trippage.raw", assets::finalPicture}};

TEST(RawPictures, DataFolderHoldsThreePlanesOfTheDrawnPixels) {
    for (const ColorCase& c : kColorPictures) {
        const ColorPicture picture = c.draw();
        ASSERT_EQ(picture.width, 320);
        ASSERT_EQ(picture.height, 200);
        const Bytes file = readFile(c.file);
        ASSERT_EQ(file.size(), 192000u) << c.file;
        EXPECT_EQ(file, assets::encodeRawPlanes(picture)) << c.file;
        const std::size_t last = 63999;
        EXPECT_EQ(file[last], picture.pixels[last].r);
        EXPECT_EQ(file[64000 + last], picture.pixels[last].g);
        EXPECT_EQ(file[128000 + last], picture.pixels[last].b);
    }
}

// The title phase adds green until it is full; red and blue must still draw the
// scene then.
TEST(DuskLandscape, KeepsGreenLowAndShapesInRedAndBlue) {
    const ColorPicture picture = assets::duskLandscape();
    double green = 0.0;
    double redBlue = 0.0;
    double redBlueSquares = 0.0;
    for (const assets::Rgb& p : picture.pixels) {
        green += p.g;
        redBlue += p.r + p.b;
        redBlueSquares += static_cast<double>(p.r + p.b) * (p.r + p.b);
    }
    const double n = static_cast<double>(picture.pixels.size());
    const double mean = redBlue / n;
    EXPECT_LT(green / n, 48.0);
    EXPECT_GT(redBlueSquares / n - mean * mean, 40.0 * 40.0);
}

// The lower third (rows 134 to 199) is no dark, empty band: a lake, dunes and lights, drawn in
// red and blue strongly enough to outlast the swell, when every green there is full.
TEST(DuskLandscape, LowerThirdHoldsLightsAndShapesThatOutlastTheSwell) {
    const ColorPicture picture = assets::duskLandscape();
    double luma = 0.0;
    double redBlue = 0.0;
    double redBlueSquares = 0.0;
    int lights = 0;
    int count = 0;
    for (int y = 134; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const assets::Rgb p = picture.at(x, y);
            const int rb = p.r + p.b;
            luma += 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
            redBlue += rb;
            redBlueSquares += static_cast<double>(rb) * rb;
            lights += rb > 300;
            ++count;
        }
    }
    const double mean = redBlue / count;
    EXPECT_GT(luma / count, 30.0);
    EXPECT_GT(redBlueSquares / count - mean * mean, 60.0 * 60.0);
    EXPECT_GT(lights, 200);
}

TEST(AssetList, SameBytesOnEveryRunInTheIntrosOrder) {
    const std::vector<assets::Asset> first = assets::allAssets();
    const std::vector<assets::Asset> second = assets::allAssets();
    const char* const names[] = {"mordune.xm", "dunmar.raw", "trippage.raw", "they.pcx",
                                 "are.pcx",    "coming.pcx", "brel.pcx",     "oskit.pcx"};
    // The sizes are asserted first because the loop indexes both lists and `names` by the same
    // position.
    ASSERT_EQ(first.size(), std::size(names));
    ASSERT_EQ(second.size(), std::size(names));
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].fileName, names[i]);
        EXPECT_EQ(first[i].fileName, second[i].fileName);
        EXPECT_EQ(first[i].bytes, second[i].bytes) << first[i].fileName;
        EXPECT_FALSE(first[i].bytes.empty()) << first[i].fileName;
    }
}

}  // namespace
