// The video menu and its failures, through the built program on the virtual PC with scripted
// keys and card profiles.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "tests/support/data_files.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace intro {
namespace {

using test_support::runProgram;

const std::string kMenu =
    "\n\n .Choose videomood:\n"
    " .1. [320x200x32] (roxxx)\n"
    " .2. [320x200x16] (rox)\n"
    " .3. [640x400x32] (sux)\n"
    " .4. [640x400x16] (/suxxx)\n"
    " .5. [320x200x8 ] (oldskewl)\n";
const std::string kSayWhat = "say what?\n";

struct MenuCase {
    const char* card;
    const char* key;
    bool shows;  // the show runs (status 0), else "say what?" and status 1
};
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.card << ", key " << c.key;
}

class MenuTest : public testing::TestWithParam<MenuCase> {};

TEST_P(MenuTest, ChoiceRunsTheShowOrSaysWhat) {
    const MenuCase& c = GetParam();
    // Esc at once in phase 1 skips to the full grey picture, two more end the show.
    const test_support::ProgramRun run = runProgram(
        "varnok", {{"DEMO_CARD", c.card}, {"DEMO_KEYS", std::string(c.key) + ",esc,esc,esc"}});
    EXPECT_EQ(run.status, c.shows ? 0 : 1);
    EXPECT_EQ(run.out, c.shows ? kMenu : kMenu + kSayWhat);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cards, MenuTest,
    testing::Values(MenuCase{"vbe", "1", true}, MenuCase{"vbe", "2", true},
                    MenuCase{"vbe", "3", true}, MenuCase{"vbe", "4", true},
                    MenuCase{"vbe", "5", true},
                    // No VBE at all, or no modes: only the VGA mode is left.
                    MenuCase{"vga", "1", false}, MenuCase{"vga", "3", false},
                    MenuCase{"vga", "5", true}, MenuCase{"vbe-empty", "1", false},
                    MenuCase{"vbe-empty", "4", false}, MenuCase{"vbe-empty", "5", true},
                    // 5:5:5 is not a 16-bit mode; 24 bits are not 32.
                    MenuCase{"vbe-555", "2", false}, MenuCase{"vbe-555", "1", false},
                    MenuCase{"vbe-555", "5", true}, MenuCase{"vbe-no32", "1", false},
                    MenuCase{"vbe-no32", "4", true}, MenuCase{"vbe-no32", "5", true},
                    MenuCase{"vbe-16", "2", true}, MenuCase{"vbe-16", "3", false},
                    MenuCase{"vbe-16", "5", true},
                    // The intro never asks for the linear frame buffer.
                    MenuCase{"vbe-nolfb", "1", true}, MenuCase{"vbe-nolfb", "5", true},
                    // Any other key.
                    MenuCase{"vbe", "x", false}, MenuCase{"vbe", "0", false},
                    MenuCase{"vbe", "6", false}, MenuCase{"vbe", "esc", false},
                    MenuCase{"vbe", "enter", false}),
    [](const testing::TestParamInfo<MenuCase>& info) {
        std::string name = std::string(info.param.card) + "_" + info.param.key;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(MissingDataTest, EachFileIsNamedAndTheShowGoesOn) {
    const test_support::TempFolder empty;
    const test_support::ProgramRun run =
        runProgram("varnok", {{"DEMO_KEYS", "1,esc,esc,esc"}}, empty.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kMenu);
    const std::string folder = std::filesystem::canonical(empty.path()).string();
    std::string expected = test_support::silentMusicLine(empty.path(), "No such file or directory");
    for (const std::string_view file : test_support::kDataFiles) {
        if (file != "mordune.xm") {
            expected += "varnok: cannot open '" + std::string(file) + "' in " + folder +
                        ": No such file or directory\n";
        }
    }
    EXPECT_EQ(run.err, expected);
}

}  // namespace
}  // namespace intro
