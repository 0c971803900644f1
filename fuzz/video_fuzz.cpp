// The video folder and the prober's answer from outside: a video found is
// an absolute path in the folder's "anim" whose stem is the asked name and
// whose extension is ".smk" (ASCII case ignored); a probe read gives a frame
// rate the player can use and a filter text for the decoder.
//
// Input: the asked name and the probe output (one-byte lengths), then the
// folder (folder_input.hpp).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "folder_input.hpp"
#include "game/state/video/video.hpp"

namespace {

using namespace kelbo;

void require(bool ok) {
    if (!ok) std::abort();
}

std::string ascii_lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader in(data, size);
    const std::string name(fuzz::as_text(in.piece8()));
    const std::string probe_text(fuzz::as_text(in.piece8()));
    const fuzz::FolderInput folder(in);

    if (const auto found = game::video_find(folder.path(), name)) {
        require(found->is_absolute());
        require(found->parent_path().filename() == "anim");
        require(ascii_lowered(found->stem().string()) == ascii_lowered(name));
        require(ascii_lowered(found->extension().string()) == ".smk");
    }

    if (const auto probe = game::parse_video_probe(probe_text)) {
        const float fps = game::video_fps(probe->rate);
        require(std::isfinite(fps) && fps > 1.0f);
        require(!game::video_filter(probe->width, probe->height, fps).empty());
    }
    return 0;
}
