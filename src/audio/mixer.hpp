#pragma once
// The mixer behind the real engine: tracks with their volume ramps, static
// and streamed voices with their fades and loops, rate conversion, and the
// room of each track. The program's thread posts to it; the output thread
// calls mix(), which never waits for the program's thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/engine.hpp"
#include "audio/mp3_stream.hpp"

namespace kelbo::audio {

inline constexpr std::size_t kMixerTracks = 8;  // the main track and its sub-tracks

// A linear move of a volume in decibels over a number of output frames.
struct Ramp {
    float from = 0.0f;
    float to = 0.0f;
    std::uint64_t total = 0;
    std::uint64_t done = 0;

    float db() const;
    bool finished() const { return done >= total; }
    void advance(std::uint64_t frames);
    // From the present volume to `target`.
    void start(float target, std::uint64_t frames);
};

struct Voice {
    std::uint32_t track = 0;
    Ramp gain;  // the sound's own volume, with its fades
    // A static sound.
    std::shared_ptr<const Sample> sample;
    double pos = 0.0;
    bool looped = false;
    // A stream.
    std::shared_ptr<StreamShared> stream;
    StereoFrame prev, next;
    double frac = 0.0;
    bool primed = false;
    bool stopping = false;
    bool done = false;
};

class Mixer {
  public:
    explicit Mixer(std::uint32_t out_rate);

    // The program's thread.
    std::expected<TrackId, std::string> add_sub_track(std::uint32_t room);
    void set_volume(TrackId track, float db, std::uint32_t ramp_ms);
    bool play_static(TrackId track, std::shared_ptr<const Sample> sample, StaticSound sound);
    bool play_stream(TrackId track, std::shared_ptr<StreamShared> stream, std::uint64_t fade_in_ms);
    std::uint32_t out_rate() const { return out_rate_; }

    // The output thread: interleaved stereo f32.
    void mix(float* out, std::size_t frames);

  private:
    struct Command {
        enum class Kind : std::uint8_t { AddVoice, SetVolume } kind = Kind::AddVoice;
        Voice voice;
        std::uint32_t track = 0;
        float db = 0.0f;
        std::uint32_t ramp_ms = 0;
    };

    bool take_room(TrackId track);
    void post(Command c);
    std::uint64_t ms_to_frames(std::uint64_t ms) const { return ms * out_rate_ / 1000; }
    void take_commands();
    StereoFrame static_frame(Voice& v, double step);
    StereoFrame stream_frame(Voice& v);
    void check_stream(Voice& v);
    void render_voice(Voice& v, std::size_t n);
    void finish_voice(Voice& v);

    static constexpr std::size_t kBlock = 64;  // frames between gain updates

    const std::uint32_t out_rate_;
    // Program thread.
    std::array<std::uint32_t, kMixerTracks> rooms_{};
    std::size_t track_count_ = 1;
    // Shared.
    std::array<std::atomic<std::uint32_t>, kMixerTracks> live_{};  // sounds per track
    std::mutex commands_mutex_;                                    // held only to append or to swap
    std::vector<Command> commands_;
    // Output thread.
    std::array<Ramp, kMixerTracks> tracks_{};
    std::vector<Voice> voices_;
    std::vector<Command> taken_;
    std::array<std::array<float, kBlock * 2>, kMixerTracks> bus_{};
};

}  // namespace kelbo::audio
