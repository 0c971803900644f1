#pragma once
// The audio engine as the rest of the audio code sees it: a main output
// track with sub-tracks of fixed room, volumes in decibels changed through
// timed linear ramps, static sounds from frames in memory (optionally
// looped) and sounds streamed from a file with fades and a stopped state.
// The real engine mixes on the output device's thread and decodes each
// stream on a thread of its own; tests use a fake that records the calls.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelbo::audio {

// -60 dB and anything below it is silence.
inline constexpr float kSilenceDb = -60.0f;

struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
    friend bool operator==(const StereoFrame&, const StereoFrame&) = default;
};

// Decoded frames at their own rate; the engine converts rates as it mixes.
struct Sample {
    std::vector<StereoFrame> frames;
    std::uint32_t rate = 0;
};

struct TrackId {
    std::uint32_t value = 0;
    friend bool operator==(const TrackId&, const TrackId&) = default;
};
inline constexpr TrackId kMainTrack{0};

// A static sound starts at once from its first frame.
struct StaticSound {
    float volume_db = 0.0f;
    bool looped = false;  // repeats the whole sample without end
};

// A stream starts at once from the beginning of the file at 0 dB.
struct StreamSound {
    bool looped = false;           // repeats the whole file without end
    std::uint64_t fade_in_ms = 0;  // 0: full volume at once
};

enum class StreamState : std::uint8_t {
    Playing,  // also while the file is being opened and the first frames decoded
    Stopped,  // played to its end, or faded out after a stop
    Failed,   // the file could not be opened or decoded: see failure()
};

// The program's handle of one streamed sound. Dropping the handle leaves the
// sound playing (or fading out); the engine removes it when it ends.
class Stream {
  public:
    virtual ~Stream() = default;
    virtual StreamState state() const = 0;
    // Why the stream failed: the system's or the decoder's description.
    virtual std::string failure() const = 0;
    // Stops the sound with a linear fade-out over fade_ms, beginning at once.
    virtual void stop(std::uint64_t fade_ms) = 0;
};

class AudioEngine {
  public:
    virtual ~AudioEngine() = default;
    // A sub-track of the main track with room for `room` sounds at once;
    // the error is the engine's description when it has no room for it.
    virtual std::expected<TrackId, std::string> add_sub_track(std::uint32_t room) = 0;
    // A linear ramp from the track's present volume to `db` over ramp_ms.
    virtual void set_volume(TrackId track, float db, std::uint32_t ramp_ms) = 0;
    // False when the track already holds as many sounds as it has room for.
    virtual bool play_static(TrackId track, std::shared_ptr<const Sample> sample,
                             StaticSound sound) = 0;
    // Starts streaming the file; the file is opened and decoded on the
    // engine's own thread, so failures to open or decode show up later as
    // StreamState::Failed. The error is the engine's description when the
    // track has no room.
    virtual std::expected<std::unique_ptr<Stream>, std::string> play_stream(
        TrackId track, const std::filesystem::path& file, StreamSound sound) = 0;
};

using EngineStart = std::function<std::expected<std::unique_ptr<AudioEngine>, std::string>()>;

// Decibels to an amplitude factor; -60 dB and below give 0.
float db_to_amplitude(float db);

}  // namespace kelbo::audio
