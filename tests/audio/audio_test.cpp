/*
 * Tests the sound and music host against a fake engine, so no output device is needed and time
 * moves only when a test moves it. Except for the gain table, each test builds a Rig, starts an
 * Audio from it, sends requests through handle and lets music_tick act on the clock. Results are
 * read from the fake's log of rooms, volumes, static sounds and streams, and from the text
 * gathered in err. A test makes a track end or fail by writing to the state of its logged stream.
 */
#include "audio/audio.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sstream>

#include "audio/fake_engine.hpp"
#include "audio/game_folder.hpp"

namespace kelbo::audio {
namespace {

using testing::FakeLog;
using testing::GameFolder;
using testing::pcm16;

// A game folder with a few samples, a fake engine, a clock the test moves
// and standard error as a string.
struct Rig {
    GameFolder game;
    // Shared with the fake engine, which records here what was started; max_tracks and
    // stream_refusal work the other way and make it refuse.
    std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
    // Audio gets the address of this stream and still writes to it after the start, so a Rig must
    // outlive its Audio. Declaring the Rig first in a test ensures that.
    std::ostringstream err;
    std::shared_ptr<std::chrono::steady_clock::time_point> now =
        std::make_shared<std::chrono::steady_clock::time_point>();

    // Makes no music folder; a test that needs tracks adds them with game.music before the start.
    Rig() {
        game.archive("data/KB3.PK2", {{"clock82m.raw", formats::Bytes{0x80, 0x90}},
                                      {"ANNCL61m.raw", pcm16(3, 100)},
                                      {"buttu61m.raw", pcm16(1, 1)}});
    }

    AudioHost host(EngineStart start = {}) {
        // The clock lambda holds its own copy of the shared pointer, so it reads the same time
        // point that advance() moves.
        auto clock = now;
        return {start ? start : testing::fake_engine_start(log), &err, [clock] { return *clock; },
                std::uint64_t{1234}};
    }
    Audio start(AudioSettings settings = {}) { return audio_start(game.path(), settings, host()); }
    // Moving the clock starts nothing by itself: a pending track begins at the first music_tick
    // once it is due.
    void advance(int ms) { *now += std::chrono::milliseconds(ms); }
};

float db(std::uint8_t level) {
    return volume_gain_db(level);
}

TEST(VolumeGain, Levels) {
    struct Case {
        int level;
        float db;
    };
    // From 1 to 100 the gain is 20 * log10(level / 100), so 50 gives -6.0206 dB. Level 0, where
    // the logarithm has no value, gives the floor of -60, and levels above 100 count as 100.
    for (const Case& c : std::vector<Case>{{0, -60.0f},
                                           {1, -40.0f},
                                           {10, -20.0f},
                                           {25, -12.0412f},
                                           {50, -6.0206f},
                                           {70, -3.0980f},
                                           {75, -2.4988f},
                                           {82, -1.7237f},
                                           {85, -1.4116f},
                                           {90, -0.9151f},
                                           {99, -0.0873f},
                                           {100, 0.0f},
                                           {255, 0.0f}})
        EXPECT_NEAR(db(static_cast<std::uint8_t>(c.level)), c.db, 5e-4f) << c.level;
}

TEST(AudioStart, FailuresWriteOneLineAndLeaveItSilent) {
    struct Case {
        std::string what;
        std::function<void(Rig&)> setup;
        EngineStart engine;  // empty: the fake
        std::string line;
    };
    const EngineStart no_device = []() -> std::expected<std::unique_ptr<AudioEngine>, std::string> {
        return std::unexpected(std::string("no output device"));
    };
    // The cases fail at ever later steps of the start. In the last one the engine itself starts,
    // but a limit of two tracks lets in main and effects and refuses music, the third.
    const std::vector<Case> cases = {
        {"no KB3.PK2",
         [](Rig& r) { std::filesystem::remove(r.game.path() / "data/KB3.PK2"); },
         {},
         "audio disabled: No such file or directory\n"},
        {"malformed archive",
         [](Rig& r) { r.game.write("data/KB3.PK2", formats::Bytes{1}); },
         {},
         "audio disabled: archive #0: archive is truncated: need 4 bytes, have 1\n"},
        {"bad sample",
         [](Rig& r) {
             // Replaces the archive with one whose only sample has a single byte, half of a 16-bit
             // frame.
             r.game.archive("data/KB3.PK2", {{"buttu61m.raw", {7}}});
         },
         {},
         "audio disabled: sound buttu61m.raw: blob of 1 bytes is not a whole number of 2-byte "
         "frames\n"},
        {"no device", [](Rig&) {}, no_device, "audio disabled: audio backend: no output device\n"},
        {"no room for the music track",
         [](Rig& r) { r.log->max_tracks = 2; },
         {},
         "audio disabled: audio backend: full\n"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.game.music({"a.mp3"});
        // Runs after the music is added and before the start, so the start meets the damaged
        // folder or the limited engine.
        c.setup(rig);
        Audio audio = audio_start(rig.game.path(), {}, rig.host(c.engine));
        EXPECT_FALSE(audio.active) << c.what;
        // Sent before the checks, so that they also show that neither a request nor a tick on
        // silent audio reaches the engine or writes a second line.
        for (const auto& r :
             {AudioRequest::play_music(0), AudioRequest::play_cue(0), AudioRequest::next_track(),
              AudioRequest::set_volumes({50, 50, 50, true})})
            audio.handle(r);
        audio.music_tick();
        EXPECT_EQ(rig.err.str(), c.line) << c.what;
        EXPECT_TRUE(rig.log->statics.empty() && rig.log->streams.empty() &&
                    rig.log->volumes.empty())
            << c.what;
        // The settings are kept even without an active engine.
        EXPECT_EQ(audio.settings, (AudioSettings{50, 50, 50, true})) << c.what;
    }
}

TEST(AudioStart, TracksAndVolumes) {
    Rig rig;
    Audio audio = rig.start({50, 100, 0, false});
    ASSERT_TRUE(audio.active);
    // Rooms in the order the tracks are made: main with the largest unsigned value, effects with
    // 256 and music with 8.
    EXPECT_EQ(rig.log->rooms, (std::vector<std::uint32_t>{~0u, 256, 8}));
    const TrackId effects = audio.active->effects_track, music = audio.active->music_track;
    ASSERT_EQ(rig.log->volumes.size(), 3u);
    // Each update logs main, music and effects in this order, so successive updates begin at
    // entries 0, 3 and 6.
    const auto expect_volumes = [&](std::size_t from, float main, float mus, float fx) {
        ASSERT_GE(rig.log->volumes.size(), from + 3);
        const auto* v = &rig.log->volumes[from];
        EXPECT_EQ(v[0].track, kMainTrack);
        EXPECT_FLOAT_EQ(v[0].db, main);
        EXPECT_EQ(v[1].track, music);
        EXPECT_FLOAT_EQ(v[1].db, mus);
        EXPECT_EQ(v[2].track, effects);
        EXPECT_FLOAT_EQ(v[2].db, fx);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(v[i].ramp_ms, 10u);
    };
    expect_volumes(0, db(50), 0.0f, -60.0f);
    // Mute silences only the main track; unmuting brings it back.
    audio.handle(AudioRequest::set_volumes({100, 100, 100, true}));
    expect_volumes(3, -60.0f, 0.0f, 0.0f);
    // 200 lies above the scale and must give 0 dB, just like 100.
    audio.handle(AudioRequest::set_volumes({200, 100, 100, false}));
    expect_volumes(6, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(rig.err.str(), "");
}

TEST(AudioCues, TableDrivesTheStaticSound) {
    Rig rig;
    Audio audio = rig.start();
    const auto& bank = audio.active->samples;
    audio.handle(AudioRequest::play_cue(46));   // clock, 70 %, looped
    audio.handle(AudioRequest::play_cue(200));  // as cue 56
    audio.handle(AudioRequest::play_cue(200));  // twice in one frame: twice
    audio.handle(AudioRequest::play_cue(1));    // its sample is in no archive
    // Four requests but three sounds: the repeated cue counts twice and the cue without a sample
    // is passed over.
    ASSERT_EQ(rig.log->statics.size(), 3u);
    const auto& clock = rig.log->statics[0];
    EXPECT_EQ(clock.track, audio.active->effects_track);
    EXPECT_EQ(clock.sample, bank[5]);  // shared, not copied
    // 70 % is 20 * log10(0.7), about -3.098 dB.
    EXPECT_NEAR(clock.sound.volume_db, -3.098f, 5e-4f);
    EXPECT_TRUE(clock.sound.looped);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(rig.log->statics[i].sample, bank[111]);
        EXPECT_EQ(rig.log->statics[i].sound.volume_db, 0.0f);
        EXPECT_FALSE(rig.log->statics[i].sound.looped);
    }
}

TEST(AudioCues, FullEffectsTrackDropsSilently) {
    Rig rig;
    Audio audio = rig.start();
    // The effects track has room for 256 sounds, so 44 of the 300 are refused. That does not count
    // as an error: error_reported stays false, which leaves the one message free for a real
    // failure.
    for (int i = 0; i < 300; ++i)
        audio.handle(AudioRequest::play_cue(56));
    EXPECT_EQ(rig.log->statics.size(), 256u);
    EXPECT_EQ(rig.err.str(), "");
    EXPECT_FALSE(audio.error_reported);
}

TEST(AudioMusic, NoMusicFolderMeansNoMusicAndNoMessage) {
    Rig rig;
    Audio audio = rig.start();
    audio.handle(AudioRequest::play_music(0));
    audio.handle(AudioRequest::next_track());
    audio.music_tick();
    // Missing music does not switch off the effects, so this cue must still play.
    audio.handle(AudioRequest::play_cue(56));
    EXPECT_TRUE(rig.log->streams.empty());
    EXPECT_EQ(rig.log->statics.size(), 1u);
    EXPECT_EQ(rig.err.str(), "");
}

TEST(AudioMusic, GroupChangeFadesOutAndStartsThePendingTrack) {
    Rig rig;
    rig.game.music({"a.mp3", "m.mp3", "n.mp3"});
    Audio audio = rig.start();
    // Refers to the vector and not to an element, so it stays valid when new streams are added.
    auto& streams = rig.log->streams;
    const auto music_dir = rig.game.path() / "data2";

    audio.handle(AudioRequest::play_music(0));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].file, music_dir / "a.mp3");
    EXPECT_EQ(streams[0].track, audio.active->music_track);
    EXPECT_TRUE(streams[0].sound.looped);  // the title theme loops
    EXPECT_EQ(streams[0].sound.fade_in_ms, 500u);
    audio.music_tick();
    EXPECT_EQ(streams.size(), 1u);  // a looping theme never ends by itself

    rig.advance(100);
    audio.handle(AudioRequest::play_music(1));
    EXPECT_EQ(streams[0].state->stopped_with, 1300u);
    // The old stream is given up at once, though it is still fading; the new track is due 1300 ms
    // after the request.
    EXPECT_FALSE(audio.active->current_stream);
    // One millisecond short of the due time, so this tick must start nothing; the next millisecond
    // reaches it exactly.
    rig.advance(1299);
    audio.music_tick();
    EXPECT_EQ(streams.size(), 1u);
    rig.advance(1);
    audio.music_tick();
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_FALSE(streams[1].sound.looped);
    EXPECT_EQ(streams[1].sound.fade_in_ms, 500u);

    // A general track that ends: the other one follows at once, full volume.
    streams[1].state->state = StreamState::Stopped;
    audio.music_tick();
    ASSERT_EQ(streams.size(), 3u);
    // Of the three files, one has just ended and a.mp3 is the title theme, so these two checks
    // leave a single choice.
    EXPECT_NE(streams[2].file, streams[1].file);
    EXPECT_NE(streams[2].file, music_dir / "a.mp3");
    EXPECT_EQ(streams[2].sound.fade_in_ms, 0u);

    // Next track while one plays: fade out 1300, the next fades in later.
    audio.handle(AudioRequest::next_track());
    EXPECT_EQ(streams[2].state->stopped_with, 1300u);
    rig.advance(1300);
    audio.music_tick();
    ASSERT_EQ(streams.size(), 4u);
    EXPECT_EQ(streams[3].sound.fade_in_ms, 500u);
    EXPECT_EQ(rig.err.str(), "");
}

TEST(AudioMusic, OnlyTheFirstFailureIsWrittenAndTheMusicStaysSilent) {
    Rig rig;
    rig.game.music({"a.mp3", "m.mp3", "n.mp3"});
    Audio audio = rig.start();
    auto& streams = rig.log->streams;
    audio.handle(AudioRequest::play_music(1));
    ASSERT_EQ(streams.size(), 1u);
    // The fake fails after a successful start, so the error comes to light only at the next
    // music_tick.
    streams[0].state->state = StreamState::Failed;
    streams[0].state->failure = "no MPEG audio frames found";
    audio.music_tick();
    EXPECT_EQ(rig.err.str(), fmt::format("audio: music: music file {}: no MPEG audio frames found "
                                         "(further audio errors are not reported)\n",
                                         streams[0].file.string()));
    // Silent until the next change: no end is noticed, nothing restarts.
    for (int i = 0; i < 3; ++i)
        audio.music_tick();
    audio.handle(AudioRequest::play_music(1));
    // Asking again for the group already chosen is no change, so the failed music is not tried
    // again; next_track below does move on.
    EXPECT_EQ(streams.size(), 1u);

    audio.handle(AudioRequest::next_track());
    rig.advance(1300);
    audio.music_tick();
    ASSERT_EQ(streams.size(), 2u);
    streams[1].state->state = StreamState::Failed;
    streams[1].state->failure = "again";
    audio.music_tick();
    rig.log->stream_refusal = "the music track has no room";
    audio.handle(AudioRequest::next_track());
    const std::string lines = rig.err.str();
    // The second failed stream and the request made under a refusing engine add no line to the
    // first.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
    EXPECT_TRUE(audio.error_reported);
}

TEST(AudioMusic, RefusedStartIsReportedAtOnce) {
    Rig rig;
    rig.game.music({"a.mp3"});
    rig.log->stream_refusal = "no room";
    Audio audio = rig.start();
    audio.handle(AudioRequest::play_music(0));
    // handle itself writes the line; no music_tick has run yet.
    EXPECT_EQ(rig.err.str(),
              fmt::format("audio: music: music file {}: no room (further audio errors are not "
                          "reported)\n",
                          (rig.game.path() / "data2" / "a.mp3").string()));
}

TEST(AudioMusic, StartEndsThePreviousStreamFirst) {
    Rig rig;
    rig.game.music({"Theme.mp3"});
    Audio audio = rig.start();
    audio.handle(AudioRequest::play_music(0));
    ASSERT_EQ(rig.log->streams.size(), 1u);
    // Even a looping theme that stops is started again from the beginning.
    rig.log->streams[0].state->state = StreamState::Stopped;
    audio.music_tick();
    ASSERT_EQ(rig.log->streams.size(), 2u);
    EXPECT_EQ(rig.log->streams[1].sound.fade_in_ms, 0u);
    // A start while a stream is current fades the current one in 10 ms.
    ASSERT_TRUE(audio.run_music_actions({MusicAction::start(0, 0)}));
    // The start action is run directly, without the 1300 ms stop that a group change brings, so
    // the start itself has to end the old stream.
    EXPECT_EQ(rig.log->streams[1].state->stopped_with, 10u);
}

}  // namespace
}  // namespace kelbo::audio
