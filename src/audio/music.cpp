/*
 * Decides which music track plays next and when, and returns the steps as actions instead of
 * playing anything. list_music gathers the file names, and the Playlist constructor sorts them,
 * gives them random stamps and sets the themes apart. play_group and next_track choose a track and
 * pass it to schedule, which starts it at once or leaves it pending behind a fade-out; poll must
 * then be called with the same clock to start it. track_finished carries on when a stream ends by
 * itself.
 */
#include "audio/music.hpp"

#include <algorithm>

#include "formats/text/ascii.hpp"
#include "formats/text/utf8.hpp"

namespace kelbo::audio {

namespace {

// Byte-wise comparison, unsigned, a prefix first.
int compare_bytes(std::string_view a, std::string_view b, bool fold) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(fold ? formats::ascii_lower(a[i]) : a[i]);
        const auto y = static_cast<unsigned char>(fold ? formats::ascii_lower(b[i]) : b[i]);
        // Bytes compare as unsigned, so UTF-8 bytes from 0x80 up sort after ASCII.
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool has_mp3_extension(std::string_view name) {
    const auto dot = name.rfind('.');
    // A dot in first place does not count, so a file named just ".mp3" is left out.
    if (dot == std::string_view::npos || dot == 0) return false;
    const auto ext = name.substr(dot + 1);
    return ext.size() == 3 && formats::ascii_lower(ext[0]) == 'm' &&
           formats::ascii_lower(ext[1]) == 'p' && ext[2] == '3';
}

// The entry's name as UTF-8 text, each byte that starts no valid sequence
// replaced by U+FFFD.
std::string entry_name(const std::filesystem::path& p) {
    const auto raw = p.filename().u8string();
    return formats::utf8_lossy_bytewise(
        std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
}

}  // namespace

bool music_name_less(std::string_view a, std::string_view b) {
    const int folded = compare_bytes(a, b, true);
    if (folded != 0) return folded < 0;
    return compare_bytes(a, b, false) < 0;
}

std::expected<std::vector<std::string>, std::error_code> list_music(
    const std::filesystem::path& game_dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(game_dir / "data2", ec);
    if (ec) return std::unexpected(ec);
    std::vector<std::string> names;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return std::unexpected(ec);
        std::string name = entry_name(it->path());
        if (has_mp3_extension(name)) names.push_back(std::move(name));
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // is caught here.
    if (ec) return std::unexpected(ec);
    return names;
}

Playlist::Playlist(std::vector<std::string> names, AudioRng generator) : rng(generator) {
    std::erase_if(names, [](const std::string& n) { return n.size() > kMusicNameMax; });
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return music_name_less(a, b);
    });
    // Cut after sorting, so the tracks kept are the first 60 in name order.
    if (names.size() > kMusicTracksMax) names.resize(kMusicTracksMax);

    tracks.reserve(names.size());
    // The random stamps of 0 to 1000 stay below next_stamp's first value of 2000, so a track
    // chosen by pick counts as newer than all unchosen ones.
    for (auto& name : names)
        tracks.push_back({std::move(name), rng.below(1001), false, 1});
    if (tracks.empty()) return;

    std::size_t title = 0;
    // Compares raw bytes, not folded ones: "Zoo.mp3" comes before "alpha.mp3" here, as 'Z' is 0x5A
    // and 'a' is 0x61.
    for (std::size_t i = 1; i < tracks.size(); ++i)
        if (compare_bytes(tracks[i].name, tracks[title].name, false) < 0) title = i;
    tracks[title].designated = true;
    tracks[title].group = kMusicTitleGroup;

    // Gives the first track in list order that starts with the letter, in either case, to the
    // group. It runs after the title choice and overrides it for a track that fits both.
    const auto theme_by_letter = [&](char upper, std::uint8_t group) {
        for (auto& t : tracks) {
            if (!t.name.empty() &&
                (t.name[0] == upper || t.name[0] == formats::ascii_lower(upper))) {
                t.designated = true;
                t.group = group;
                return;
            }
        }
    };
    theme_by_letter('C', 2);
    theme_by_letter('W', 3);
}

std::optional<std::size_t> Playlist::newest_of(std::uint8_t group) const {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].group == group && (!best || tracks[i].stamp > tracks[*best].stamp)) best = i;
    return best;
}

std::optional<std::size_t> Playlist::pick(std::uint8_t group) {
    if (tracks.empty()) return std::nullopt;
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].group == group) candidates.push_back(i);
    if (candidates.empty()) {
        candidates.resize(tracks.size());
        for (std::size_t i = 0; i < tracks.size(); ++i)
            candidates[i] = i;
    }
    const std::size_t c = candidates.size();
    // At least one candidate must stay: five candidates lose the three newest and leave two, two
    // lose one, and a single one is kept.
    const std::size_t k = std::min<std::size_t>(c - 1, 3);
    for (std::size_t n = 0; n < k; ++n) {
        auto newest = candidates.begin();
        for (auto it = candidates.begin(); it != candidates.end(); ++it)
            if (tracks[*it].stamp > tracks[*newest].stamp) newest = it;
        candidates.erase(newest);
    }
    const std::size_t chosen = candidates[rng.below(static_cast<std::uint32_t>(c - k))];
    tracks[chosen].stamp = next_stamp;
    next_stamp += 1000;
    return chosen;
}

MusicActions Playlist::schedule(std::size_t track, std::uint64_t now) {
    MusicActions actions;
    // With a track playing at 5000, the fade-out is ordered now and the new track is due at 6300.
    // A later call replaces the pending track and its time.
    const std::uint64_t start = playing ? now + kMusicChangeFadeMs : now;
    pending = PendingTrack{track, start};
    if (playing) actions.push_back(MusicAction::stop(kMusicChangeFadeMs));
    if (start <= now) {
        pending.reset();
        playing = track;
        actions.push_back(MusicAction::start(track, kMusicFadeInMs));
    }
    return actions;
}

MusicActions Playlist::play_group(std::uint32_t group, std::uint64_t now) {
    if (group > 255 || current_group == group) return {};
    const auto g = static_cast<std::uint8_t>(group);
    // Returns to the group's latest track, without a new stamp; pick is used only when the group
    // has no track.
    std::optional<std::size_t> idx = newest_of(g);
    if (!idx) idx = pick(g);
    if (!idx) return {};
    current_group = g;
    if (pending && pending->track == *idx) return {};
    return schedule(*idx, now);
}

MusicActions Playlist::next_track(std::uint64_t now) {
    const auto idx = pick(current_group.value_or(kMusicGeneralGroup));
    if (!idx) return {};
    return schedule(*idx, now);
}

MusicActions Playlist::poll(std::uint64_t now) {
    if (!pending || now < pending->start_ms) return {};
    const std::size_t idx = pending->track;
    pending.reset();
    playing = idx;
    return {MusicAction::start(idx, kMusicFadeInMs)};
}

MusicActions Playlist::track_finished() {
    // During a change the old stream's end is expected, and poll starts the next track.
    if (pending || !playing) return {};
    // A theme repeats itself; other tracks give way to a new pick, also without a fade-in.
    if (tracks[*playing].designated) return {MusicAction::start(*playing, 0)};
    const auto idx = pick(current_group.value_or(kMusicGeneralGroup));
    if (!idx) {
        playing.reset();
        return {};
    }
    playing = idx;
    return {MusicAction::start(*idx, 0)};
}

}  // namespace kelbo::audio
