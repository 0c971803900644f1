/*
 * Turns audio requests and a per-frame tick into calls on the engine, with the playlist deciding
 * which music comes next. audio_start builds the service and falls back to a value without an
 * engine when create fails. After that, handle serves requests and music_tick watches the current
 * stream; both hand the playlist's actions to run_music_actions, which starts and stops the
 * streams. One stream at a time is held as current, and failures met while running go through
 * report.
 */
#include "audio/audio.hpp"

#include <fmt/ostream.h>

#include <cmath>
#include <iostream>
#include <limits>

#include "audio/mixer_engine.hpp"

namespace kelbo::audio {

// Level 50 gives 20 * log10(0.5), about -6 dB, and level 1 gives -40 dB. Level 0 is handled first
// because its logarithm would be minus infinity.
float volume_gain_db(std::uint8_t level) {
    if (level == 0) return kSilenceDb;
    if (level >= 100) return 0.0f;
    return 20.0f * std::log10(static_cast<float>(level) / 100.0f);
}

AudioHost default_audio_host() {
    return {start_mixer_engine, &std::cerr, [] { return std::chrono::steady_clock::now(); },
            std::nullopt};
}

std::expected<Audio, AudioError> Audio::create(const std::filesystem::path& game_dir,
                                               AudioHost host) {
    // The samples are loaded before the engine starts, so a sample that fails to load ends the
    // start-up without an output device having been opened.
    auto samples = load_samples(game_dir);
    if (!samples) return std::unexpected(samples.error());
    // No music folder, or one that cannot be read, only means no music.
    std::vector<std::string> names = list_music(game_dir).value_or(std::vector<std::string>{});

    auto engine = host.start_engine();
    if (!engine) return std::unexpected(AudioError::backend(engine.error()));
    const auto effects = (*engine)->add_sub_track(kEffectsRoom);
    if (!effects) return std::unexpected(AudioError::backend(effects.error()));
    const auto music = (*engine)->add_sub_track(kMusicRoom);
    if (!music) return std::unexpected(AudioError::backend(music.error()));

    const std::uint64_t seed = host.seed ? *host.seed : unix_nanos_now();
    // The clock is read here because host is moved away below; this reading becomes the zero point
    // of now_ms.
    ActiveAudio a{std::move(*engine),
                  *effects,
                  *music,
                  std::move(*samples),
                  Playlist(std::move(names), AudioRng::from_clock(seed)),
                  game_dir / "data2",
                  host.clock(),
                  std::nullopt};
    Audio audio;
    audio.host = std::move(host);
    audio.active = std::move(a);
    return audio;
}

Audio Audio::silent(AudioHost host) {
    Audio audio;
    audio.host = std::move(host);
    return audio;
}

Audio audio_start(const std::filesystem::path& game_dir, const AudioSettings& settings,
                  AudioHost host) {
    // The stream pointer is taken first because the silent path moves host away before the line is
    // printed. create gets its own copy of host, which keeps the original usable for that path.
    std::ostream* err = host.err;
    auto created = Audio::create(game_dir, host);
    Audio audio = created ? std::move(*created) : Audio::silent(std::move(host));
    if (!created && err) fmt::print(*err, "audio disabled: {}\n", created.error().message());
    audio.settings = settings;
    audio.error_reported = false;
    audio.apply_volumes();
    return audio;
}

std::uint64_t Audio::now_ms() const {
    if (!active) return 0;
    // A clock reading before the start counts as 0; cast to unsigned, a negative difference would
    // become a huge time for the playlist.
    const auto since = host.clock() - active->started;
    if (since.count() < 0) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<std::uint64_t>(ms);
}

void Audio::apply_volumes() {
    if (!active) return;
    // Mute acts on the main track alone, so the music and effects tracks keep their levels and
    // unmuting needs only the master restored. Levels add up in decibels: master 50 with music 50
    // is heard at about -12 dB.
    const std::uint8_t master = settings.mute ? 0 : std::min<std::uint8_t>(settings.master, 100);
    AudioEngine& engine = *active->engine;
    engine.set_volume(kMainTrack, volume_gain_db(master), kVolumeRampMs);
    engine.set_volume(active->music_track, volume_gain_db(settings.music), kVolumeRampMs);
    engine.set_volume(active->effects_track, volume_gain_db(settings.sfx), kVolumeRampMs);
}

void Audio::handle(const AudioRequest& request) {
    switch (request.kind) {
        case AudioRequest::Kind::PlayMusic:
        case AudioRequest::Kind::NextTrack: {
            if (!active) return;
            const std::uint64_t now = now_ms();
            const MusicActions actions = request.kind == AudioRequest::Kind::PlayMusic
                                             ? active->playlist.play_group(request.group, now)
                                             : active->playlist.next_track(now);
            if (auto done = run_music_actions(actions); !done) report("music", done.error());
            return;
        }
        case AudioRequest::Kind::PlayCue:
            play_cue(request.cue);
            return;
        case AudioRequest::Kind::SetVolumes:
            // The settings are stored even when silent; apply_volumes then returns without
            // touching an engine.
            settings = request.settings;
            apply_volumes();
            return;
    }
}

// Carries out the actions in order and returns at the first stream that cannot start, leaving the
// later actions undone. Any kind other than Stop is a start, whose fade_ms is the fade-in.
std::expected<void, AudioError> Audio::run_music_actions(const MusicActions& actions) {
    if (!active) return {};
    for (const MusicAction& action : actions) {
        if (action.kind == MusicAction::Kind::Stop) {
            if (active->current_stream) {
                active->current_stream->handle->stop(action.fade_ms);
                active->current_stream.reset();
            }
            continue;
        }
        // Ending the previous music comes first, so a start that fails
        // still leaves silence rather than the old track.
        if (active->current_stream) {
            active->current_stream->handle->stop(kRestartFadeMs);
            active->current_stream.reset();
        }
        // at() throws on an index outside the playlist, so actions must come from this same
        // playlist.
        const MusicTrack& track = active->playlist.tracks.at(action.track);
        std::filesystem::path path = active->music_dir / track.name;
        // A designated track is looped; others play to their end, which music_tick then notices.
        auto stream = active->engine->play_stream(active->music_track, path,
                                                  {track.designated, action.fade_ms});
        if (!stream) return std::unexpected(AudioError::music_file(path.string(), stream.error()));
        active->current_stream = CurrentStream{std::move(*stream), std::move(path)};
    }
    return {};
}

void Audio::music_tick() {
    if (!active) return;
    // The playlist is polled before the stream is checked, so actions due by time run ahead of
    // those that follow from a finished track.
    MusicActions actions = active->playlist.poll(now_ms());
    std::optional<AudioError> failed;
    if (active->current_stream) {
        const StreamState state = active->current_stream->handle->state();
        if (state == StreamState::Stopped) {
            active->current_stream.reset();
            for (const auto& a : active->playlist.track_finished())
                actions.push_back(a);
        } else if (state == StreamState::Failed) {
            // The file could not be opened or decoded on the decoder
            // thread: the music stays silent until the next change.
            failed = AudioError::music_file(active->current_stream->path.string(),
                                            active->current_stream->handle->failure());
            active->current_stream.reset();
        }
    }
    // The stream's failure is reported before new actions run, since only the first error is ever
    // written.
    if (failed) report("music", *failed);
    if (auto done = run_music_actions(actions); !done) report("music", done.error());
}

void Audio::report(std::string_view context, const AudioError& error) {
    if (error_reported) return;
    error_reported = true;
    if (host.err)
        fmt::print(*host.err, "audio: {}: {} (further audio errors are not reported)\n", context,
                   error.message());
}

}  // namespace kelbo::audio
