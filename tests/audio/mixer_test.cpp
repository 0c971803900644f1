/*
 * Drives the mixer directly, with no device and no threads. A test adds tracks, starts sounds or
 * streams, then calls mix for a chosen number of frames and looks at the samples it wrote. As time
 * only passes inside those calls, ramps, endings and freed room can be tied to frame numbers. The
 * stream tests take the decoder's place by filling the shared stream object themselves.
 */
#include "audio/mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelbo::audio {
namespace {

// At 1000 frames a second a millisecond is one frame.
constexpr std::uint32_t kRate = 1000;

std::shared_ptr<const Sample> constant(float v, std::size_t frames, std::uint32_t rate = kRate) {
    auto s = std::make_shared<Sample>();
    // The right channel is the negative of the left, so the helper below can notice swapped or
    // merged channels.
    s->frames.assign(frames, StereoFrame{v, -v});
    s->rate = rate;
    return s;
}

std::vector<float> left(Mixer& m, std::size_t frames) {
    // The filler shows whether mix writes the whole buffer instead of adding to it: an untouched
    // pair would be 123 on both sides and fail the check for opposite signs.
    std::vector<float> out(frames * 2, 123.0f);
    m.mix(out.data(), frames);
    std::vector<float> l;
    for (std::size_t i = 0; i < frames; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i + 1], -out[2 * i]) << i;
        l.push_back(out[2 * i]);
    }
    return l;
}

TEST(Mixer, GainsAlongThePathMultiply) {
    Mixer m(kRate);
    const TrackId fx = *m.add_sub_track(4);
    // -6.0206 dB is a factor of one half. Main track, sub track and the sound itself each apply it
    // once: 0.5 * 0.5 * 0.5 = 0.125.
    m.set_volume(kMainTrack, -6.0206f, 0);
    m.set_volume(fx, -6.0206f, 0);
    ASSERT_TRUE(m.play_static(fx, constant(1.0f, 100), {-6.0206f, false}));
    for (const float v : left(m, 10))
        EXPECT_NEAR(v, 0.125f, 1e-4f);
}

TEST(Mixer, StaticSoundEndsAndGivesItsRoomBack) {
    Mixer m(kRate);
    const TrackId fx = *m.add_sub_track(1);
    const auto s = constant(0.5f, 10);
    ASSERT_TRUE(m.play_static(fx, s, {}));
    EXPECT_FALSE(m.play_static(fx, s, {}));  // the track is full
    const auto out = left(m, 20);
    // Frame 9, the last of the ten, is left out, so the test does not fix how the very end is
    // rendered.
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f) << i;
    for (int i = 10; i < 20; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.0f) << i;
    // Room comes back as a result of mixing past the end; the same call was refused before left
    // ran.
    EXPECT_TRUE(m.play_static(fx, s, {}));
}

TEST(Mixer, LoopedSoundRepeatsAndSlowRatesStretch) {
    Mixer m(kRate);
    const TrackId fx = *m.add_sub_track(2);
    ASSERT_TRUE(m.play_static(fx, constant(0.25f, 3), {0.0f, true}));
    ASSERT_TRUE(m.play_static(fx, constant(0.5f, 4, kRate / 2), {}));  // 8 output frames
    const auto out = left(m, 40);
    // Both sounds are heard at first, 0.25 + 0.5 = 0.75, then only the loop. Frames 7 and 8 lie
    // around the end of the stretched sound and are not checked.
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(out[i], 0.75f, 1e-6f) << i;
    for (int i = 9; i < 40; ++i)
        EXPECT_NEAR(out[i], 0.25f, 1e-6f) << i;
}

TEST(Mixer, VolumeChangesRampOverTheirTime) {
    Mixer m(kRate);
    const TrackId music = *m.add_sub_track(1);
    ASSERT_TRUE(m.play_static(music, constant(1.0f, 1000), {}));
    m.set_volume(kMainTrack, kSilenceDb, 10);  // mute: -60 dB in 10 ms
    const auto out = left(m, 20);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    for (int i = 1; i < 10; ++i)
        EXPECT_LT(out[i], out[i - 1]) << i;
    EXPECT_GT(out[5], 0.0f);
    // Exact zero is required: taken as a plain gain, -60 dB would still let 0.001 through.
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    m.set_volume(kMainTrack, 0.0f, 10);  // and back
    const auto back = left(m, 20);
    EXPECT_LT(back[0], 0.01f);
    for (int i = 10; i < 20; ++i)
        EXPECT_FLOAT_EQ(back[i], 1.0f) << i;
}

std::shared_ptr<StreamShared> fed_stream(float v, std::size_t frames, bool all) {
    auto s = std::make_shared<StreamShared>(1024);
    s->rate = kRate;
    std::vector<StereoFrame> f(frames, StereoFrame{v, -v});
    EXPECT_TRUE(s->push(f.data(), f.size()));
    // With true the mixer ends the stream once the pushed frames are used up; with false more
    // frames may still come.
    s->decoded_all = all;
    return s;
}

TEST(Mixer, StreamFadesInPlaysOutAndStops) {
    Mixer m(kRate);
    const TrackId music = *m.add_sub_track(1);
    const auto s = fed_stream(0.5f, 100, true);
    ASSERT_TRUE(m.play_stream(music, s, 20));
    const auto out = left(m, 120);
    EXPECT_EQ(out[0], 0.0f);  // from silence
    for (int i = 1; i < 20; ++i)
        EXPECT_GE(out[i], out[i - 1]) << i;
    // The check stops two frames short of the 100 that were pushed, leaving the run-out open.
    for (int i = 20; i < 98; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f) << i;
    for (int i = 100; i < 120; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(s->state, StreamState::Stopped);
    // The test never sets this; it follows from the stream's end inside mix.
    EXPECT_TRUE(s->quit);
}

TEST(Mixer, StoppedStreamFadesOutThenEnds) {
    Mixer m(kRate);
    const TrackId music = *m.add_sub_track(1);
    const auto s = fed_stream(1.0f, 500, false);
    ASSERT_TRUE(m.play_stream(music, s, 0));
    EXPECT_FLOAT_EQ(left(m, 10)[5], 1.0f);
    // The fade is stored before the request, so whoever sees the request finds its length in
    // place.
    s->stop_fade_ms = 30;
    s->stop_requested = true;
    const auto out = left(m, 64);
    EXPECT_EQ(s->state, StreamState::Stopped);
    // Ten frames into a fade of thirty there is still sound; the 64 frames mixed leave ample time
    // for it to finish.
    EXPECT_GT(out[10], 0.0f);
    EXPECT_EQ(out[63], 0.0f);
    EXPECT_TRUE(m.play_stream(music, fed_stream(1.0f, 4, true), 0));  // room again
}

TEST(Mixer, FailedStreamIsRemovedAndKeepsItsState) {
    Mixer m(kRate);
    const TrackId music = *m.add_sub_track(1);
    auto s = std::make_shared<StreamShared>(16);
    ASSERT_TRUE(m.play_stream(music, s, 0));
    for (const float v : left(m, 8))
        EXPECT_EQ(v, 0.0f);  // still opening: silence
    s->fail("no MPEG audio frames found");
    // This mix takes the failed stream off its track, which is what lets the play_stream below
    // succeed in a room of 1.
    left(m, 8);
    EXPECT_EQ(s->state, StreamState::Failed);
    EXPECT_TRUE(m.play_stream(music, fed_stream(1.0f, 4, true), 0));
}

}  // namespace
}  // namespace kelbo::audio
