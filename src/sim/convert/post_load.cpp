#include "sim/convert/post_load.hpp"

namespace kelbo::sim {

void post_load_rebuild(Sim&, World&, std::uint32_t) {
    // TODO: free stale planned routes of old files, apply the trailer
    // options, recompute track tiles and junction bytes, rebuild the terrain
    // cells and the junction cache, the post-conversion fix-ups and the
    // station-industry links of files older than 0x2344.
}

void map_normalize_new_game(formats::Map&) {
    // TODO: the new-game normalisation of a 0x2348 map.
}

void to_save_roster(formats::Map&) {
    // TODO: write the roster flags and the layout copies for saving.
}

}  // namespace kelbo::sim
