#pragma once
// The audio service: one value that plays the sound cues and streams the
// music. It is active (holding the engine) or silent for the whole run;
// the rest of the program only queues requests for it.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string_view>

#include "audio/audio_error.hpp"
#include "audio/engine.hpp"
#include "audio/music.hpp"
#include "audio/sfx.hpp"

namespace kelbo::audio {

inline constexpr std::uint32_t kEffectsRoom = 256;
inline constexpr std::uint32_t kMusicRoom = 8;
inline constexpr std::uint32_t kVolumeRampMs = 10;
inline constexpr std::uint64_t kRestartFadeMs = 10;  // a Start ends the music before it

// The player's levels in percent; above 100 acts as 100.
struct AudioSettings {
    std::uint8_t master = 100;
    std::uint8_t music = 100;
    std::uint8_t sfx = 100;
    bool mute = false;
    friend bool operator==(const AudioSettings&, const AudioSettings&) = default;
};

// A level to a gain: 0 gives -60 dB (silence), 100 and more 0 dB, others
// 20 log10(level / 100) in single precision.
float volume_gain_db(std::uint8_t level);

struct AudioRequest {
    enum class Kind : std::uint8_t { PlayMusic, PlayCue, NextTrack, SetVolumes };
    Kind kind = Kind::NextTrack;
    std::uint32_t group = 0;  // PlayMusic
    std::uint8_t cue = 0;     // PlayCue
    AudioSettings settings;   // SetVolumes

    static AudioRequest play_music(std::uint32_t group) { return {Kind::PlayMusic, group, 0, {}}; }
    static AudioRequest play_cue(std::uint8_t cue) { return {Kind::PlayCue, 0, cue, {}}; }
    static AudioRequest next_track() { return {Kind::NextTrack, 0, 0, {}}; }
    static AudioRequest set_volumes(AudioSettings s) { return {Kind::SetVolumes, 0, 0, s}; }
    friend bool operator==(const AudioRequest&, const AudioRequest&) = default;
};

using AudioClock = std::function<std::chrono::steady_clock::time_point()>;

// What the service needs from its surroundings, so that tests can give it
// a fake engine, a clock of their own and a stream to read its lines from.
struct AudioHost {
    EngineStart start_engine;           // the output device's engine
    std::ostream* err = nullptr;        // standard error
    AudioClock clock;                   // monotonic
    std::optional<std::uint64_t> seed;  // wall-clock nanoseconds by default
};

// The real engine on the default output device, standard error and the
// steady clock.
AudioHost default_audio_host();

struct CurrentStream {
    std::unique_ptr<Stream> handle;
    std::filesystem::path path;  // for the text of a failure
};

struct ActiveAudio {
    std::unique_ptr<AudioEngine> engine;  // its main track carries the master level
    TrackId effects_track;
    TrackId music_track;
    SampleBank samples;
    Playlist playlist;
    std::filesystem::path music_dir;
    std::chrono::steady_clock::time_point started;
    std::optional<CurrentStream> current_stream;
};

struct Audio {
    std::optional<ActiveAudio> active;  // none: silent
    AudioSettings settings;
    bool error_reported = false;
    AudioHost host;

    // The start-up steps; an error leaves the caller to go on silent.
    static std::expected<Audio, AudioError> create(const std::filesystem::path& game_dir,
                                                   AudioHost host);
    static Audio silent(AudioHost host);

    void handle(const AudioRequest& request);
    // The per-frame music step: starts a pending track, notices the end or
    // the failure of the current stream.
    void music_tick();
    void play_cue(std::uint8_t cue);
    void apply_volumes();
    std::expected<void, AudioError> run_music_actions(const MusicActions& actions);
    // Writes only the first runtime error; later ones are dropped.
    void report(std::string_view context, const AudioError& error);

    // Milliseconds since start-up on the playlist's clock.
    std::uint64_t now_ms() const;
};

// Never fails: without a working start-up one line goes to standard error
// and the game runs silent.
Audio audio_start(const std::filesystem::path& game_dir, const AudioSettings& settings,
                  AudioHost host = default_audio_host());

}  // namespace kelbo::audio
