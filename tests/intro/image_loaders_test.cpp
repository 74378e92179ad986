#include "intro/image_loaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"

namespace intro {
namespace {

using Bytes = std::vector<unsigned char>;
using testing::ElementsAreArray;
using testing::HasSubstr;

// The hand-made PCX data must not contain this value: a decoded 0xAA would look like a byte that
// was never written.
constexpr unsigned char kUntouched = 0xAA;

class LoaderTest : public testing::Test {
  protected:
    // A PCX file whose header is filler (the decoder must not look at it) and whose image data
    // is `data`.
    static Bytes pcxFile(const Bytes& data) {
        // 0x5A is below 0xC0 and so a literal: a decoder that started before byte 128 would emit
        // it and fail the comparison.
        Bytes file(128 + data.size(), 0x5A);
        std::ranges::copy(data, file.begin() + 128);
        return file;
    }

    // Decodes `file` into `count` bytes of a larger buffer, so that writes past count show.
    Bytes decodePcx(const Bytes& file, std::size_t count, std::size_t spare = 8) {
        folder_.write("picture.pcx", file);
        // An overrun of up to `spare` bytes stays inside this vector and turns up as a changed
        // marker.
        Bytes destination(count + spare, kUntouched);
        loadPcxImage(folder_.file("picture.pcx").c_str(), std::span(destination).first(count));
        return destination;
    }

    test_support::TempFolder folder_;
};

struct PcxCase {
    const char* name;
    Bytes data;
    std::size_t count;
    Bytes expected;  // the whole buffer: count bytes and two spare ones
};
// GoogleTest finds this through the namespace of PcxCase and names the case in failures instead of
// dumping the struct.
void PrintTo(const PcxCase& c, std::ostream* os) {
    *os << c.name;
}

class PcxDecodingTest : public LoaderTest, public testing::WithParamInterface<PcxCase> {};

TEST_P(PcxDecodingTest, DecodesRunsAndLiteralsUpToCount) {
    const PcxCase& c = GetParam();
    // ElementsAreArray compares lengths too, so `expected` must hold exactly count + 2 bytes:
    // RunOfThree has 3 + 2 = 5.
    EXPECT_THAT(decodePcx(pcxFile(c.data), c.count, 2), ElementsAreArray(c.expected));
}

constexpr unsigned char U = kUntouched;
INSTANTIATE_TEST_SUITE_P(
    Cases, PcxDecodingTest,
    testing::Values(PcxCase{"RunOfThree", {0xC3, 0x41}, 3, {0x41, 0x41, 0x41, U, U}},
                    PcxCase{"EmptyRunWritesNothing", {0xC0, 0x41, 0x3F}, 1, {0x3F, U, U}},
                    PcxCase{"LiteralBelowRunCodes", {0x3F}, 1, {0x3F, U, U}},
                    PcxCase{"LiteralWithOneTopBit", {0xBF, 0x80}, 2, {0xBF, 0x80, U, U}},
                    PcxCase{"RunOfSixtyThree",
                            {0xFF, 0x07, 0x01},
                            64,
                            [] {
                                Bytes b(63, 0x07);
                                b.insert(b.end(), {0x01, U, U});
                                return b;
                            }()},
                    // Two rows of four: a run goes on across the end of a row.
                    PcxCase{"RunAcrossRows",
                            {0x01, 0x02, 0xC5, 0x09, 0x03},
                            8,
                            {0x01, 0x02, 0x09, 0x09, 0x09, 0x09, 0x09, 0x03, U, U}},
                    PcxCase{"RunCutAtCount", {0xC5, 0x41, 0x42}, 3, {0x41, 0x41, 0x41, U, U}},
                    PcxCase{
                        "StopsAtCountLeavingTheRest", {0x10, 0x11, 0x12}, 2, {0x10, 0x11, U, U}},
                    PcxCase{"EndsMidRun", {0x10, 0xC4}, 4, {0x10, U, U, U, U, U}},
                    PcxCase{"EndsEarly", {0x10, 0x11}, 4, {0x10, 0x11, U, U, U, U}},
                    PcxCase{"NoImageData", {}, 3, {U, U, U, U, U}}),
    test_support::caseName<PcxCase>);

TEST_F(LoaderTest, PcxShorterThanItsHeaderDecodesNothing) {
    EXPECT_THAT(decodePcx(Bytes(100, 0x41), 4, 0), ElementsAreArray(Bytes(4, U)));
    EXPECT_THAT(decodePcx(Bytes{}, 4, 0), ElementsAreArray(Bytes(4, U)));
}

TEST_F(LoaderTest, RawPlanesCombineIntoBlueGreenRedBytes) {
    // Two pixels: (10, 20, 30) and (255, 0, 128).
    folder_.write("picture.raw", {10, 255, 20, 0, 30, 128});
    // The third pixel lies outside the span and must keep its marker. The marker's non-zero top
    // byte also shows that the loader sets all of a pixel: 10, 20, 30 must give exactly
    // 0x000A141E.
    std::vector<Pixel> pixels(3, 0xDEADBEEF);
    loadRawImage(folder_.file("picture.raw").c_str(), std::span(pixels).first(2));
    EXPECT_THAT(pixels, ElementsAreArray({0x0A141Eu, 0xFF0080u, 0xDEADBEEFu}));
}

TEST_F(LoaderTest, ShortRawKeepsWhatWasReadAndZeroesTheRest) {
    // Red complete, green for one pixel of two, no blue; extra bytes past the planes ignored.
    folder_.write("short.raw", {10, 11, 20});
    std::vector<Pixel> pixels(2, 0xDEADBEEF);
    loadRawImage(folder_.file("short.raw").c_str(), pixels);
    // Samples the file lacks count as 0, unlike a short PCX, whose undecoded bytes keep their old
    // value.
    EXPECT_THAT(pixels, ElementsAreArray({0x0A1400u, 0x0B0000u}));

    folder_.write("long.raw", {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<Pixel> one(1);
    // The destination sets the plane size, not the file: for one pixel the planes are the first
    // three bytes, 1, 2 and 3.
    loadRawImage(folder_.file("long.raw").c_str(), one);
    EXPECT_EQ(one[0], 0x010203u);
}

TEST_F(LoaderTest, MissingFileIsNamedWithItsFolderAndLeavesThePictureAlone) {
    // The names below are relative, so this must stay in scope until both loads are done.
    const test_support::CurrentFolder here(folder_.path());
    std::vector<Pixel> pixels(4, 0);
    Bytes bytes(4, U);
    // One capture spans both loads, so the comparison also fixes the order of the messages and
    // allows no other output.
    testing::internal::CaptureStderr();
    loadRawImage("dunmar.raw", pixels);
    loadPcxImage("they.pcx", bytes);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "varnok: cannot open 'dunmar.raw' in " + folder_.path().string() +
                            ": No such file or directory\nvarnok: cannot open 'they.pcx' in " +
                            folder_.path().string() + ": No such file or directory\n");
    EXPECT_THAT(pixels, ElementsAreArray(std::vector<Pixel>(4, 0)));
    EXPECT_THAT(bytes, ElementsAreArray(Bytes(4, U)));
}

// ---- Files written by ImageMagick --------------------------------------------------------

struct MagickPicture {
    const char* name;
    int width;
    int height;
    const char* source;  // ImageMagick's description of the grey picture
};
void PrintTo(const MagickPicture& p, std::ostream* os) {
    *os << p.name;
}

class MagickPcxTest : public LoaderTest, public testing::WithParamInterface<MagickPicture> {
  protected:
    static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

    // A file that cannot be opened gives an empty vector, which the size assertions in the test
    // then report.
    static Bytes readFile(const std::filesystem::path& path) {
        Bytes bytes;
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            // `c` is an int so that a 0xFF byte stays distinct from EOF.
            for (int c; (c = std::fgetc(file)) != EOF;) {
                bytes.push_back(static_cast<unsigned char>(c));
            }
            std::fclose(file);
        }
        return bytes;
    }
};

// ImageMagick writes an 8-bit single-plane PCX when a true-colour picture is remapped onto a
// palette of the 256 greys in order, so that index v is the grey v, as the intro's pictures
// must be.
TEST_P(MagickPcxTest, DecodesToTheGreysImageMagickReadsBack) {
    if (!run("command -v convert > /dev/null")) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    const MagickPicture& p = GetParam();
    const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
    const std::string folder = folder_.path().string();
    ASSERT_TRUE(run("convert -size 256x1 gradient:black-white -depth 8 " + folder + "/greys.png"));
    // The fixed seed makes the random pictures repeatable, and +dither turns dithering off, so
    // each pixel takes its nearest grey.
    ASSERT_TRUE(run("convert -seed 7 -size " + size + " " + p.source +
                    " -type truecolor -depth 8 +dither -remap " + folder +
                    "/greys.png pcx:" + folder + "/picture.pcx"));
    // The gray: format is bare bytes, one per pixel row by row, so it compares directly with the
    // decoder's output.
    ASSERT_TRUE(
        run("convert " + folder + "/picture.pcx -depth 8 gray:" + folder + "/picture.gray"));

    const Bytes pcx = readFile(folder_.file("picture.pcx"));
    // Guards the header reads below, which index up to byte 67.
    ASSERT_GT(pcx.size(), 128u);
    ASSERT_EQ(pcx[3], 8) << "bits per pixel";
    ASSERT_EQ(pcx[65], 1) << "planes";
    // The length is little-endian: 320 is stored as 0x40, 0x01. It must equal the width because
    // the decoder gets only a byte count, so padding at a row's end would come out as pixels. PCX
    // rows have an even length, so new pictures need an even width.
    ASSERT_EQ(pcx[66] | pcx[67] << 8, p.width) << "bytes per line";

    const Bytes expected = readFile(folder_.file("picture.gray"));
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(p.width * p.height));
    const std::size_t count = expected.size();
    Bytes decoded = decodePcx(pcx, count, 0);
    EXPECT_THAT(decoded, ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, MagickPcxTest,
    testing::Values(MagickPicture{"Gradient", 64, 32, "gradient:"},
                    MagickPicture{"Noise", 320, 80, "xc:gray50 +noise Random -colorspace gray"},
                    MagickPicture{"Plasma", 640, 80, "plasma:black-white -colorspace gray"},
                    MagickPicture{"Flat", 320, 200, "xc:gray80"}),
    test_support::caseName<MagickPicture>);

}  // namespace
}  // namespace intro
