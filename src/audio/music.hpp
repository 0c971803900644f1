#pragma once
// The music list and the playlist: which MP3 file of the installation's
// music folder plays next, and how a change sounds (fade-out, delay,
// fade-in). The playlist plays nothing itself; it returns the steps for the
// engine as music actions.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "audio/rng.hpp"

namespace kelbo::audio {

inline constexpr std::size_t kMusicNameMax = 40;  // bytes
inline constexpr std::size_t kMusicTracksMax = 60;
inline constexpr std::uint64_t kMusicChangeFadeMs = 1300;
inline constexpr std::uint64_t kMusicFadeInMs = 500;

// The music groups the application asks for.
inline constexpr std::uint8_t kMusicTitleGroup = 0;    // front-end screens
inline constexpr std::uint8_t kMusicGeneralGroup = 1;  // in a game

struct MusicTrack {
    std::string name;         // relative to the music folder
    std::uint32_t stamp = 0;  // larger = chosen more recently
    bool designated = false;  // a group's own theme: loops
    std::uint8_t group = kMusicGeneralGroup;
    friend bool operator==(const MusicTrack&, const MusicTrack&) = default;
};

struct MusicAction {
    enum class Kind : std::uint8_t { Stop, Start };
    Kind kind = Kind::Stop;
    std::uint64_t fade_ms = 0;  // Stop: fade-out; Start: fade-in (0: full volume at once)
    std::size_t track = 0;      // Start

    static MusicAction stop(std::uint64_t fade_ms) { return {Kind::Stop, fade_ms, 0}; }
    static MusicAction start(std::size_t track, std::uint64_t fade_in_ms) {
        return {Kind::Start, fade_in_ms, track};
    }
    friend bool operator==(const MusicAction&, const MusicAction&) = default;
};

using MusicActions = std::vector<MusicAction>;

struct PendingTrack {
    std::size_t track = 0;
    std::uint64_t start_ms = 0;  // playlist clock
    friend bool operator==(const PendingTrack&, const PendingTrack&) = default;
};

struct Playlist {
    std::vector<MusicTrack> tracks;
    std::optional<std::size_t> playing;  // playing, or fading out during a change
    std::optional<PendingTrack> pending;
    std::optional<std::uint8_t> current_group;
    AudioRng rng;
    std::uint32_t next_stamp = 2000;

    // Drops names over 40 bytes, sorts, keeps 60 and sorts them into groups.
    Playlist(std::vector<std::string> names, AudioRng rng);

    MusicActions play_group(std::uint32_t group, std::uint64_t now);
    MusicActions next_track(std::uint64_t now);
    // Starts the pending track once its start time has come.
    MusicActions poll(std::uint64_t now);
    // The current stream stopped by itself.
    MusicActions track_finished();
    // A track of the group, never one of its three most recently chosen
    // (all tracks when the group has none); stamps the choice.
    std::optional<std::size_t> pick(std::uint8_t group);

  private:
    std::optional<std::size_t> newest_of(std::uint8_t group) const;
    MusicActions schedule(std::size_t track, std::uint64_t now);
};

// Names are compared with A..Z folded to lower case, byte by byte, a prefix
// first; equal folded names fall back to their own bytes.
bool music_name_less(std::string_view a, std::string_view b);

// The names of the *.mp3 entries of the game folder's "data2", unsorted.
std::expected<std::vector<std::string>, std::error_code> list_music(
    const std::filesystem::path& game_dir);

}  // namespace kelbo::audio
