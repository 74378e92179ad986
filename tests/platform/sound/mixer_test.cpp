// The mixer's song positions against libopenmpt's own cursor and against the example song's
// timing worked out by hand (a tick lasts 2.5 / tempo seconds, 960 frames at tempo 125).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/sound/private/module_player.h"
#include "platform/sound/private/sound_mixer.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/xm_builder.h"

namespace {

using pc::SongPosition;

std::unique_ptr<pc::ModulePlayer> examplePlayer() {
    return pc::ModulePlayer::fromBytes(soundtest::writeXm(soundtest::exampleSong()));
}

// The stream frame after which a change at `frame` is heard: the end of its piece.
constexpr std::int64_t heardFrom(std::int64_t frame) {
    constexpr auto kPiece = static_cast<std::int64_t>(pc::SoundMixer::kPieceFrames);
    return (frame / kPiece + 1) * kPiece;
}

struct Checkpoint {
    std::int64_t frames;  // heard in all
    SongPosition position;
};

// Order 0: speed 6, tempo 125, 5760 frames a row. Order 1: speed 4, 3840 frames a row, tempo
// 150 from row 12 (3200). Order 2: speed 3, 2400, tempo 96 from row 4 (3750). Order 3 plays
// pattern 1 again, at tempo 96 until its row 12. Order 4 (pattern 3): 3200 frames a row, then
// the song restarts at order 1. A change is heard once the piece holding it has been.
const Checkpoint kExampleTimeline[] = {
    {1, {0, 0, 0}},
    {heardFrom(5760) - 1, {0, 0, 0}},
    {heardFrom(5760), {0, 0, 1}},
    {heardFrom(92160) - 1, {0, 0, 15}},
    {heardFrom(92160), {1, 1, 0}},
    {heardFrom(138240) - 1, {1, 1, 11}},
    {heardFrom(138240), {1, 1, 12}},
    {heardFrom(176640) - 1, {1, 1, 23}},
    {heardFrom(176640), {2, 2, 0}},
    {heardFrom(186240), {2, 2, 4}},
    {heardFrom(201240) - 1, {2, 2, 7}},
    {heardFrom(201240), {3, 1, 0}},
    {heardFrom(299640), {4, 3, 0}},
    {heardFrom(402040) - 1, {4, 3, 31}},
    {heardFrom(402040), {1, 1, 0}},
};

TEST(SoundMixer, PositionHeardIsTheCursorAfterTheLastWholePiece) {
    auto player = examplePlayer();
    ASSERT_NE(player, nullptr);
    player->setLooping(true);
    pc::SoundMixer mixer(48000);
    mixer.attach(player.get());
    test_support::ReferenceMusic reference(soundtest::writeXm(soundtest::exampleSong()));
    for (const Checkpoint& checkpoint : kExampleTimeline) {
        mixer.mixUpTo(checkpoint.frames, nullptr);
        SCOPED_TRACE(checkpoint.frames);
        EXPECT_EQ(mixer.positionHeard(checkpoint.frames), checkpoint.position);
        EXPECT_EQ(mixer.positionHeard(checkpoint.frames),
                  reference.positionAfter(checkpoint.frames));
    }
}

TEST(SoundMixer, LoopingSongKeepsWrappingToItsRestartPosition) {
    auto player = examplePlayer();
    player->setLooping(true);
    pc::SoundMixer mixer(48000);
    mixer.attach(player.get());
    // The first lap from order 1 plays its first 12 rows at tempo 125, later laps at the
    // tempo 150 of the song's end: 12 x 640 frames shorter.
    constexpr std::int64_t kLaterLap = 402040 - 92160 - 12 * 640;
    for (int lap = 1; lap <= 3; ++lap) {
        const std::int64_t wrap = heardFrom(402040 + (lap - 1) * kLaterLap);
        mixer.mixUpTo(wrap - 1, nullptr);
        EXPECT_EQ(mixer.positionHeard(wrap - 1), (SongPosition{4, 3, 31})) << lap;
        mixer.mixUpTo(wrap, nullptr);
        EXPECT_EQ(mixer.positionHeard(wrap), (SongPosition{1, 1, 0})) << lap;
    }
}

TEST(SoundMixer, SongWithoutLoopEndsInSilence) {
    auto player = examplePlayer();
    player->setLooping(false);
    pc::SoundMixer mixer(48000);
    mixer.attach(player.get());
    mixer.mixUpTo(heardFrom(402040), nullptr);
    std::vector<std::int16_t> tail(2 * 4800);
    mixer.render(tail.data(), 4800);
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(mixer.positionHeard(mixer.framesMixed()), (SongPosition{4, 3, 31}));
}

TEST(SoundMixer, SetOrderStartsAtRowZeroOfThatSongPosition) {
    auto player = examplePlayer();
    pc::SoundMixer mixer(48000);
    mixer.attach(player.get());
    ASSERT_TRUE(mixer.setOrder(4));
    EXPECT_EQ(mixer.positionHeard(0), (SongPosition{4, 3, 0}));
    mixer.mixUpTo(heardFrom(3200) - 1, nullptr);
    EXPECT_EQ(mixer.positionHeard(heardFrom(3200) - 1), (SongPosition{4, 3, 0}));
    mixer.mixUpTo(heardFrom(3200), nullptr);
    EXPECT_EQ(mixer.positionHeard(heardFrom(3200)), (SongPosition{4, 3, 1}));
    for (int order : {5, -1, 1000}) {
        EXPECT_FALSE(mixer.setOrder(order)) << order;
    }
}

TEST(SoundMixer, JumpIsHeardOnlyAfterWhatWasMixedBeforeIt) {
    auto player = examplePlayer();
    pc::SoundMixer mixer(48000);
    mixer.attach(player.get());
    mixer.mixUpTo(6000, nullptr);
    ASSERT_TRUE(mixer.setOrder(2));
    mixer.mixUpTo(7000, nullptr);
    EXPECT_EQ(mixer.positionHeard(6000), (SongPosition{0, 0, 1}));
    EXPECT_EQ(mixer.positionHeard(7000), (SongPosition{2, 2, 0}));
}

TEST(SoundMixer, SilenceHoldsTheModuleStill) {
    auto player = examplePlayer();
    pc::SoundMixer mixer(48000);
    mixer.attach(player.get());
    std::vector<std::int16_t> buffer(2 * 6000);
    mixer.render(buffer.data(), 5000);
    mixer.renderSilence(buffer.data(), 6000);
    mixer.render(buffer.data(), heardFrom(5760) - 5000);
    // Row 1 of the module is heard only now, 6000 frames of silence later.
    EXPECT_EQ(mixer.positionHeard(11000).row, 0);
    EXPECT_EQ(mixer.positionHeard(mixer.framesMixed()).row, 1);
}

// Stopped after 100 frames (mid-piece), the module's next 960 frames (20 ms) fall linearly to
// silence, frame j at (960 - j) / 960 of its level, even with the player gone at once.
TEST(SoundMixer, DetachedModuleFadesOutThenGivesSilence) {
    constexpr std::size_t kPlayed = 100, kFade = 960, kAfter = 1000;
    std::vector<std::int16_t> reference(2 * (kPlayed + kFade));
    {
        auto player = examplePlayer();
        pc::SoundMixer playing(48000);
        playing.attach(player.get());
        playing.render(reference.data(), kPlayed + kFade);
    }
    auto player = examplePlayer();
    pc::SoundMixer mixer(48000);
    mixer.attach(player.get());
    std::vector<std::int16_t> buffer(2 * kPlayed);
    mixer.render(buffer.data(), kPlayed);
    mixer.detach(player.get());
    player.reset();
    EXPECT_EQ(mixer.fadeEnd(), static_cast<std::int64_t>(kPlayed + kFade));
    buffer.assign(2 * (kFade + kAfter), 1);
    mixer.render(buffer.data(), kFade + kAfter);
    int mismatches = 0;
    for (std::size_t i = 0; i < 2 * kFade; ++i) {
        const int level = reference[2 * kPlayed + i];
        const auto j = static_cast<int>(i / 2);
        mismatches += buffer[i] != level * (960 - j) / 960;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(
        std::any_of(buffer.begin(), buffer.begin() + 200, [](std::int16_t s) { return s != 0; }));
    EXPECT_TRUE(std::all_of(buffer.begin() + 2 * kFade, buffer.end(),
                            [](std::int16_t s) { return s == 0; }));
}

// Mixed for nobody, a module keeps the positions of the full mix at every piece: the example
// song round its loop, and the programs' module (once the data is generated) for a minute.
TEST(SoundMixer, UnheardMixKeepsThePositionsOfTheHeardOne) {
    std::vector<std::vector<std::uint8_t>> modules{soundtest::writeXm(soundtest::exampleSong())};
    if (std::optional<std::vector<std::uint8_t>> real = soundtest::realModule()) {
        modules.push_back(*real);
    }
    constexpr std::int64_t kFrames = 48000 * 60;
    constexpr auto kPiece = static_cast<std::int64_t>(pc::SoundMixer::kPieceFrames);
    for (const std::vector<std::uint8_t>& bytes : modules) {
        auto heardPlayer = pc::ModulePlayer::fromBytes(bytes);
        auto unheardPlayer = pc::ModulePlayer::fromBytes(bytes);
        ASSERT_NE(heardPlayer, nullptr);
        ASSERT_NE(unheardPlayer, nullptr);
        heardPlayer->setLooping(true);
        unheardPlayer->setLooping(true);
        pc::SoundMixer heard(48000);
        pc::SoundMixer unheard(48000);
        unheard.setHeard(false);
        heard.attach(heardPlayer.get());
        unheard.attach(unheardPlayer.get());
        std::vector<std::int16_t> heardSamples(2 * kPiece);
        std::vector<std::int16_t> unheardSamples(2 * kPiece);
        bool samplesDiffer = false;
        for (std::int64_t frames = kPiece; frames <= kFrames; frames += kPiece) {
            heard.render(heardSamples.data(), kPiece);
            unheard.render(unheardSamples.data(), kPiece);
            samplesDiffer = samplesDiffer || heardSamples != unheardSamples;
            ASSERT_EQ(unheard.positionHeard(frames), heard.positionHeard(frames)) << frames;
        }
        EXPECT_TRUE(samplesDiffer) << "the unheard mix is the cheaper one";
    }
}

}  // namespace
