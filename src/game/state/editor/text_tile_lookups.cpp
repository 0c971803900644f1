/*
 * Both lookups only read their arguments and answer a missing text or an off-map cell with an
 * empty string or false.
 */
#include "game/state/editor/text_tile_lookups.hpp"

#include "formats/map/map_blocks.hpp"

namespace kelbo::game {

std::string lng_text_or_empty(const Lang& lang, std::uint32_t number) {
    if (!lang.merged) return {};
    const auto text = lang.merged->get(number);
    // The text is copied, so the result stays valid whatever later happens to `lang`.
    return text ? std::string(*text) : std::string();
}

bool track_near_in_row(const formats::Map& map, std::int32_t x, std::int32_t y, std::int32_t dy) {
    // Wrapping sums, as 32-bit arithmetic does; the bounds test catches them.
    const auto r =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(y) + static_cast<std::uint32_t>(dy));
    if (r < 0 || static_cast<std::uint32_t>(r) >= map.height) return false;
    for (std::int32_t step = -1; step <= 1; ++step) {
        const auto c = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) +
                                                 static_cast<std::uint32_t>(step));
        // Only this column is skipped: at x = 0 the first step gives -1, yet columns 0 and 1 are
        // still tested.
        if (c < 0 || static_cast<std::uint32_t>(c) >= map.width) continue;
        // Tiles lie row by row: with width 64, row 2 and column 5 give 133.
        const std::size_t i = static_cast<std::size_t>(r) * map.width + static_cast<std::size_t>(c);
        // The size test keeps the read in bounds should `tiles` hold fewer than width times height
        // entries.
        if (i < map.tiles.size() && map.tiles[i].get(formats::TileFields::track) != 0) return true;
    }
    return false;
}

}  // namespace kelbo::game
