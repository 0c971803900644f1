/*
 * Follows a sound from its number to playable frames. Fixed tables give a sample's file name and
 * format, and a cue's sample, volume and looping; the loader then searches several archives for
 * the names and turns the bytes found into stereo floats. The loader tests write small archives
 * into a folder of their own and tell by frame counts and values which archive a sample came from.
 */
#include "audio/sfx.hpp"

#include <gtest/gtest.h>

#include "audio/game_folder.hpp"

namespace kelbo::audio {
namespace {

using testing::GameFolder;
using testing::pcm16;

TEST(SoundTables, SampleRows) {
    // Numbers without a row: zero, a gap at 114, and everything from 125 on.
    for (const int none : {0, 114, 125, 255})
        EXPECT_FALSE(sound_sample(static_cast<std::uint8_t>(none))) << none;
    const auto clock = sound_sample(5);
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->name, "clock82m.raw");
    EXPECT_EQ(clock->rate, 22050u);
    EXPECT_EQ(clock->bits, 8);
    EXPECT_EQ(clock->channels, 1);
    const auto last = sound_sample(124);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->name, "flyby61m.raw");
    EXPECT_EQ(last->rate, 11025u);
    EXPECT_EQ(last->bits, 16);
    EXPECT_EQ(sound_sample(113)->name, "CMBKG61m.raw");
    EXPECT_EQ(sound_sample(115)->name, "STOCS61m.raw");
    // Counts the rows over the whole range of a byte. Numbers 1 to 124 without 114 make 123, so a
    // row lost or added anywhere shows up.
    int named = 0;
    for (int i = 0; i < 256; ++i)
        named += sound_sample(static_cast<std::uint8_t>(i)) ? 1 : 0;
    EXPECT_EQ(named, 123);
}

TEST(SoundTables, CueRows) {
    struct Case {
        std::uint8_t cue, sample, volume;
        bool looped;
    };
    // Cues from 56 on that are tried here all give sample 111 at volume 100, so an unknown cue
    // yields a valid row and no error.
    for (const Case& c : std::vector<Case>{{0, 1, 100, false},
                                           {3, 4, 90, false},
                                           {28, 115, 82, false},
                                           {29, 104, 85, false},
                                           {30, 81, 70, false},
                                           {35, 107, 100, true},
                                           {43, 35, 50, true},
                                           {46, 5, 70, true},
                                           {48, 117, 75, true},
                                           {55, 76, 90, false},
                                           {56, 111, 100, false},
                                           {200, 111, 100, false},
                                           {255, 111, 100, false}}) {
        const SoundCue row = sound_cue(c.cue);
        EXPECT_EQ(row.sample, c.sample) << int(c.cue);
        EXPECT_EQ(row.volume, c.volume) << int(c.cue);
        EXPECT_EQ(row.looped, c.looped) << int(c.cue);
    }
}

TEST(SampleFrames, ChannelsBecomeStereoPairs) {
    // Values are divided by 32768: -32768 gives -1 and 16384 gives 0.5. Seven samples divide
    // evenly by neither 2 nor 3, so both layouts below end in an incomplete frame.
    const std::vector<std::int16_t> s{-32768, 16384, 0, 8192, 1, 2, 3};
    const Sample mono = sample_frames(s, 1, 11025);
    ASSERT_EQ(mono.frames.size(), 7u);
    EXPECT_EQ(mono.frames[0], (StereoFrame{-1.0f, -1.0f}));
    EXPECT_EQ(mono.frames[1], (StereoFrame{0.5f, 0.5f}));
    EXPECT_EQ(mono.rate, 11025u);

    const Sample stereo = sample_frames(s, 2, 22050);  // the 7th sample is dropped
    ASSERT_EQ(stereo.frames.size(), 3u);
    EXPECT_EQ(stereo.frames[0], (StereoFrame{-1.0f, 0.5f}));
    EXPECT_EQ(stereo.frames[1], (StereoFrame{0.0f, 0.25f}));

    const Sample three = sample_frames(s, 3, 11025);  // third channel ignored
    ASSERT_EQ(three.frames.size(), 2u);
    // The second frame starts at index 3, so it takes 8192 and 1 and skips the 2.
    EXPECT_EQ(three.frames[1], (StereoFrame{0.25f, 1.0f / 32768.0f}));
}

TEST(LoadSamples, EarlierArchiveWinsAndAbsentOnesAreSkipped) {
    GameFolder game;
    // Same sound in both archives, but with different case, length and value: the lookup has to
    // ignore case, and the result shows which entry was used.
    game.archive("data/KB3_11AX.PK2", {{"BUTTU61M.RAW", pcm16(2, 16384)}});
    game.archive("data/KB3.PK2", {{"buttu61m.raw", pcm16(4, -32768)},
                                  {"clock82m.raw", formats::Bytes{0x80, 0x00, 0xFF}}});
    const auto bank = load_samples(game.path());
    ASSERT_TRUE(bank.has_value()) << bank.error().message();
    ASSERT_TRUE((*bank)[1]);
    EXPECT_EQ((*bank)[1]->frames.size(), 2u);  // from the first archive
    EXPECT_EQ((*bank)[1]->frames[0].left, 0.5f);
    ASSERT_TRUE((*bank)[5]);
    EXPECT_EQ((*bank)[5]->rate, 22050u);
    EXPECT_EQ((*bank)[5]->frames[0], (StereoFrame{0.0f, 0.0f}));  // 8-bit 0x80 is the middle
    // Unsigned 8-bit samples are centred on 128, so 0x00 is -128 / 128 = -1.
    EXPECT_EQ((*bank)[5]->frames[1].left, -1.0f);
    // A sound that no archive holds is not an error; its slot stays empty, and users of the bank
    // must check for that.
    EXPECT_FALSE((*bank)[2]);  // found nowhere
}

TEST(LoadSamples, Failures) {
    struct Case {
        std::string what;
        std::function<void(const GameFolder&)> setup;
        AudioError::Kind kind;
        std::string text;
    };
    // Four bytes are too few for the 16 the archive reader asks for.
    const formats::Bytes truncated{1, 0, 0, 0};
    const std::vector<Case> cases = {
        {"no KB3.PK2", [](const GameFolder&) {}, AudioError::Kind::Io, "No such file or directory"},
        {"KB3.PK2 is a folder",
         [](const GameFolder& g) {
             std::filesystem::create_directories(g.path() / "data/KB3.PK2");
         },
         AudioError::Kind::Io, "Is a directory"},
        {"KB3.PK2 of no bytes", [](const GameFolder& g) { g.write("data/KB3.PK2", {}); },
         AudioError::Kind::Io, "the archive holds no entries"},
        {"KB3.PK2 of no entries", [](const GameFolder& g) { g.archive("data/KB3.PK2", {}); },
         AudioError::Kind::Io, "the archive holds no entries"},
        {"malformed second archive read",
         [&](const GameFolder& g) {
             // Archives are numbered from zero in search order, so the broken one is #1. Neither
             // the sound found before it nor the valid KB3.PK2 after it saves the load: a damaged
             // archive is an error, while an absent one is skipped.
             g.archive("data/KB3_09BV.PK2", {{"buttu61m.raw", pcm16(2, 0)}});
             g.write("data/KB3_06.PK2", truncated);
             g.archive("data/KB3.PK2", {{"buttu61m.raw", pcm16(4, 0)}});
         },
         AudioError::Kind::Archive, "archive #1: archive is truncated: need 16 bytes, have 4"},
        {"16-bit sample of odd length",
         [](const GameFolder& g) {
             // This sound has 16-bit samples, so its three bytes end in half a sample. The whole
             // load fails; the sound is not just left out.
             g.archive("data/KB3.PK2", {{"tab__61m.raw", {1, 2, 3}}});
         },
         AudioError::Kind::Sound,
         "sound tab__61m.raw: blob of 3 bytes is not a whole number of 2-byte frames"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the archives of one from being found by the next.
        GameFolder game;
        c.setup(game);
        const auto bank = load_samples(game.path());
        ASSERT_FALSE(bank.has_value()) << c.what;
        EXPECT_EQ(bank.error().kind, c.kind) << c.what;
        EXPECT_EQ(bank.error().message(), c.text) << c.what;
    }
}

}  // namespace
}  // namespace kelbo::audio
