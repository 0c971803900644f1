/*
 * Runs the real engine end to end on generated files, with no sound hardware. Playback moves on in
 * real time while the test body runs, so the tests poll for a state up to a deadline and use
 * sounds whose length is either far below or far above the time they wait. The last two tests go
 * one level higher, through audio_start, and check the text that reaches the host's error stream.
 */
#include "audio/mixer_engine.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <sys/stat.h>

#include "audio/audio.hpp"
#include "audio/game_folder.hpp"

namespace kelbo::audio {
namespace {

using namespace std::chrono_literals;
using testing::GameFolder;

// MPEG-1 layer III, 128 kbit/s, 44100 Hz, stereo: 417-byte frames whose
// zero side information decodes to silence.
formats::Bytes silent_mp3(int frames) {
    formats::Bytes b;
    for (int i = 0; i < frames; ++i) {
        const std::size_t at = b.size();
        // The frame length is 144 * 128000 / 44100 = 417.96, cut to 417 as the header leaves the
        // padding bit clear. Each frame holds 1152 samples, so 12 frames last 13824 / 44100, or
        // about 0.31 s.
        b.resize(at + 417, 0);
        b[at] = 0xFF;
        b[at + 1] = 0xFB;
        b[at + 2] = 0x90;
        b[at + 3] = 0x00;
    }
    return b;
}

formats::Bytes text_bytes(std::string_view text) {
    return formats::Bytes(text.begin(), text.end());
}

// The dummy driver consumes the output at the real rate without a device.
class MixerEngineTest : public ::testing::Test {
  protected:
    // Has to be set before the engine starts SDL's audio. Running it for each test also undoes the
    // driver name that NoDriverMeansAudioDisabled leaves in the environment.
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }

    // Returns as soon as the stream leaves Playing, or Playing itself once the limit has passed. A
    // test that expects an end can therefore give a generous limit at no cost, while one that
    // expects Playing waits the whole limit.
    static StreamState settle(const Stream& s, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (s.state() == StreamState::Playing && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        return s.state();
    }

    // The locals of a test body, the engine among them, are destroyed before this member, so the
    // files still exist while a stream may be reading them.
    GameFolder game;
};

TEST_F(MixerEngineTest, SilentMp3PlaysToItsEnd) {
    game.music({"quiet.mp3"}, silent_mp3(12));  // about 0.3 s
    auto engine = start_mixer_engine();
    ASSERT_TRUE(engine.has_value()) << engine.error();
    const auto music = (*engine)->add_sub_track(8);
    ASSERT_TRUE(music);
    (*engine)->set_volume(*music, -6.0f, 10);
    auto stream = (*engine)->play_stream(*music, game.path() / "data2/quiet.mp3", {false, 100});
    ASSERT_TRUE(stream.has_value()) << stream.error();
    // The file is over in about a third of a second, so the 5 s are only spent when something
    // hangs. The failure text is printed if the stream ended for another reason.
    EXPECT_EQ(settle(**stream, 5s), StreamState::Stopped) << (*stream)->failure();
}

TEST_F(MixerEngineTest, LoopedStreamPlaysOnUntilStopped) {
    game.music({"loop.mp3"}, silent_mp3(4));  // about 0.1 s
    auto engine = start_mixer_engine();
    ASSERT_TRUE(engine.has_value()) << engine.error();
    const auto music = (*engine)->add_sub_track(8);
    auto stream = (*engine)->play_stream(*music, game.path() / "data2/loop.mp3", {true, 0});
    ASSERT_TRUE(stream.has_value());
    // 400 ms cover nearly four passes of the 104 ms file; without looping the stream would have
    // stopped by then.
    EXPECT_EQ(settle(**stream, 400ms), StreamState::Playing);
    (*stream)->stop(20);
    EXPECT_EQ(settle(**stream, 5s), StreamState::Stopped);
}

TEST_F(MixerEngineTest, UnreadableFilesFailWithTheirReason) {
    // Text long enough to make the decoder search past its first buffer.
    formats::Bytes junk;
    // 300 lines of 45 bytes make 13500 bytes.
    for (int i = 0; i < 300; ++i) {
        const auto line = text_bytes("these are not the frames you are looking for\n");
        junk.insert(junk.end(), line.begin(), line.end());
    }
    game.music({"notes.mp3"}, junk);
    // A pipe would block the decoder's open, and Quit joins the decoder.
    ASSERT_EQ(::mkfifo((game.path() / "data2" / "pipe.mp3").c_str(), 0644), 0);
    ::testing::internal::CaptureStderr();
    // Capturing begins before the engine starts, so anything printed during the start counts as
    // well.
    auto engine = start_mixer_engine();
    ASSERT_TRUE(engine.has_value()) << engine.error();
    const auto music = (*engine)->add_sub_track(8);
    struct Case {
        std::string file;
        std::string failure;  // empty: any text
    };
    for (const Case& c : std::vector<Case>{{"notes.mp3", ""},
                                           {"missing.mp3", "No such file or directory"},
                                           {"pipe.mp3", "is not a regular file"}}) {
        auto stream = (*engine)->play_stream(*music, game.path() / "data2" / c.file, {false, 0});
        // Opening is not part of this call: even a missing file yields a stream, and the reason
        // arrives later through its state and failure text.
        ASSERT_TRUE(stream.has_value()) << c.file;
        EXPECT_EQ(settle(**stream, 5s), StreamState::Failed) << c.file;
        if (c.failure.empty())
            EXPECT_FALSE((*stream)->failure().empty()) << c.file;
        else
            EXPECT_EQ((*stream)->failure(), c.failure) << c.file;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(MixerEngineTest, TrackRoomCountsLiveSounds) {
    auto engine = start_mixer_engine();
    ASSERT_TRUE(engine.has_value()) << engine.error();
    const auto fx = (*engine)->add_sub_track(2);
    ASSERT_TRUE(fx);
    auto long_sound = std::make_shared<Sample>();
    // Thirty seconds of sound, so none of the sounds can end and free its room before the third
    // call.
    long_sound->frames.assign(11025 * 30, StereoFrame{0.1f, 0.1f});
    long_sound->rate = 11025;
    EXPECT_TRUE((*engine)->play_static(*fx, long_sound, {-3.0f, false}));
    EXPECT_TRUE((*engine)->play_static(*fx, long_sound, {0.0f, true}));
    // The room of 2 is used up by one plain and one looped sound, which count alike.
    EXPECT_FALSE((*engine)->play_static(*fx, long_sound, {0.0f, false}));
    // A short sound ends by itself and gives its room back.
    const auto one = (*engine)->add_sub_track(1);
    auto blip = std::make_shared<Sample>();
    blip->frames.assign(100, StereoFrame{});
    blip->rate = 22050;
    EXPECT_TRUE((*engine)->play_static(*one, blip, {}));
    bool again = false;
    // The blip lasts 100 / 22050 s, about 4.5 ms, while the loop allows at least 2 s. The call
    // that succeeds starts another blip, so the loop must stop there.
    for (int i = 0; i < 200 && !again; ++i) {
        std::this_thread::sleep_for(10ms);
        again = (*engine)->play_static(*one, blip, {});
    }
    EXPECT_TRUE(again);
}

TEST_F(MixerEngineTest, TracksRunOut) {
    auto engine = start_mixer_engine();
    ASSERT_TRUE(engine.has_value()) << engine.error();
    int added = 0;
    // The bound on added ends the loop even if the engine never refuses a track.
    while ((*engine)->add_sub_track(1) && added < 100)
        ++added;
    EXPECT_EQ(added, 7);
    // The loop already met one refusal; a further call must be refused too, and with a reason.
    EXPECT_FALSE((*engine)->add_sub_track(1).error().empty());
}

TEST_F(MixerEngineTest, NoDriverMeansAudioDisabled) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // A readable archive makes sure that loading the samples is not what fails here.
    game.archive("data/KB3.PK2", {{"buttu61m.raw", testing::pcm16(4, 0)}});
    std::ostringstream err;
    AudioHost host = default_audio_host();
    // The host keeps a plain pointer, so err is declared before audio and thereby outlives it.
    host.err = &err;
    Audio audio = audio_start(game.path(), {}, host);
    EXPECT_FALSE(audio.active);
    const std::string lines = err.str();
    EXPECT_TRUE(lines.starts_with("audio disabled: audio backend: ")) << lines;
    // One newline means one line: the failed start is reported once and nothing follows it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
}

TEST_F(MixerEngineTest, MusicFileThatIsNotMp3IsReportedOnce) {
    game.archive("data/KB3.PK2", {{"buttu61m.raw", testing::pcm16(4, 0)}});
    game.music({"title.mp3"}, text_bytes("plain text, no frames"));
    ::testing::internal::CaptureStderr();  // the decoder must keep its notes to itself
    std::ostringstream err;
    AudioHost host = default_audio_host();
    host.err = &err;
    Audio audio = audio_start(game.path(), {}, host);
    ASSERT_TRUE(audio.active) << err.str();
    audio.handle(AudioRequest::play_music(0));
    const auto until = std::chrono::steady_clock::now() + 5s;
    // The decoder fails at a time of its own, so ticks are repeated until the first text appears
    // or 5 s are over.
    while (err.str().empty() && std::chrono::steady_clock::now() < until) {
        audio.music_tick();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(err.str(),
              fmt::format("audio: music: music file {}: no MPEG audio frames found (further audio "
                          "errors are not reported)\n",
                          (game.path() / "data2" / "title.mp3").string()));
    // The same failure again after the next track is not written.
    audio.handle(AudioRequest::next_track());
    // Twenty ticks 10 ms apart give a second report at least 200 ms to show up.
    for (int i = 0; i < 20; ++i) {
        audio.music_tick();
        std::this_thread::sleep_for(10ms);
    }
    const std::string lines = err.str();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace kelbo::audio
