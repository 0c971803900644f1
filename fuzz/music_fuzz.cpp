// The music folder from outside: whatever entries "data2" holds, the list
// gives names ending in ".mp3" as UTF-8 text, and the playlist made from
// them keeps its bounds, its order and every track index it hands out
// inside the list, through a run of changes driven by the input.
//
// Input: a piece of steps (one-byte length), then the folder (folder_input.hpp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/music.hpp"
#include "folder_input.hpp"
#include "formats/text/utf8.hpp"

namespace {

using namespace kelbo;

void require(bool ok) {
    if (!ok) std::abort();
}

void require_in_list(const audio::Playlist& list, const audio::MusicActions& actions) {
    for (const audio::MusicAction& a : actions)
        if (a.kind == audio::MusicAction::Kind::Start) require(a.track < list.tracks.size());
    if (list.playing) require(*list.playing < list.tracks.size());
    if (list.pending) require(list.pending->track < list.tracks.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader in(data, size);
    const auto steps = in.piece8();
    const fuzz::FolderInput folder(in);

    auto names = audio::list_music(folder.path());
    if (!names) {
        require(!names.error().message().empty());
        return 0;
    }
    for (const std::string& name : *names) {
        require(formats::is_valid_utf8(name));
        require(name.size() >= 5 && name[name.size() - 4] == '.' && name.back() == '3');
    }

    std::uint64_t seed = 1;
    for (const std::uint8_t b : steps.first(std::min<std::size_t>(steps.size(), 8)))
        seed = seed * 257 + b;
    audio::Playlist list(*names, audio::AudioRng(seed));
    require(list.tracks.size() <= audio::kMusicTracksMax);
    for (std::size_t i = 0; i < list.tracks.size(); ++i) {
        require(list.tracks[i].name.size() <= audio::kMusicNameMax);
        if (i > 0) require(!audio::music_name_less(list.tracks[i].name, list.tracks[i - 1].name));
    }

    std::uint64_t now = 0;
    for (const std::uint8_t step : steps) {
        now += std::uint64_t{step} * 37;
        audio::MusicActions actions;
        switch (step % 5) {
            case 0:
                actions = list.play_group(step >> 3, now);
                break;
            case 1:
                actions = list.next_track(now);
                break;
            case 2:
                actions = list.poll(now);
                break;
            case 3:
                actions = list.track_finished();
                break;
            default:
                if (const auto pick = list.pick(static_cast<std::uint8_t>(step >> 3)))
                    require(*pick < list.tracks.size());
                break;
        }
        require_in_list(list, actions);
    }
    return 0;
}
