// The Map Options window's later pages: what their numeric fields show and
// store, and their clicks.
#include <algorithm>
#include <cmath>

#include "formats/map_blocks.hpp"
#include "formats/map_options.hpp"
#include "game/app/app.hpp"
#include "game/state/editor_options_pages.hpp"
#include "sim/core/records.hpp"

namespace kelbo::game {
namespace {

using formats::HeaderBlock;

// A port entry's field, at the entry's start plus its offset.
template <typename T>
formats::Field<HeaderBlock, T> port_field(std::uint32_t entry, std::size_t offset) {
    return {HeaderBlock::option_entry[entry].at + offset};
}

// The quantity level of a port entry as a whole number; 0 beyond the block.
std::int64_t port_level(const formats::Map& map, std::uint32_t entry) {
    const float level = sim::header_block(map).get_or_zero(
        port_field<float>(entry, HeaderBlock::option_entry_level));
    if (!std::isfinite(level)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(level, -1e9f, 1e9f)));
}

}  // namespace

std::string options_stored_text(const GameSession& g, const MapOptionsWindow& window,
                                std::uint32_t field) {
    if (!g.world.sim) return {};
    const formats::Map& map = g.world.sim->map;
    if (field >= 30 && field <= 33) {
        const auto robber = map.robber_entry(field - 30);
        return robber ? robber->name : std::string();
    }
    if (field >= 34 && field <= 37) {
        const auto robber = map.robber_entry(field - 34);
        return robber && robber->year != 0 ? std::to_string(robber->year) : std::string();
    }
    if (field == 38) return std::to_string(map.robbery_level());
    if (field == 39) return players_cash_text(g, window);
    if (field >= 40 && field <= 43) return std::to_string(port_level(map, field - 40));
    if (field == 46) return std::to_string(map.start_offset_days());
    return {};
}

void options_store_field(GameSession& g, const MapOptionsWindow& window, std::uint32_t field,
                         std::string_view text) {
    if (!g.world.sim) return;
    formats::Map& map = g.world.sim->map;
    const std::uint64_t value = options_digits_value(text);
    if (field >= 30 && field <= 33) {
        map.set_robber_name(field - 30, text);
    } else if (field >= 34 && field <= 37) {
        // A year is kept only once it is a whole year of the robbers' range;
        // until then the digits stay in the field alone.
        if (text.empty())
            map.set_robber_year(field - 34, 0);
        else if (value >= formats::ROBBER_YEAR_MIN && value <= formats::ROBBER_YEAR_MAX)
            map.set_robber_year(field - 34, static_cast<std::uint32_t>(value));
    } else if (field == 38) {
        map.set_robbery_level(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(value, formats::ROBBERY_LEVEL_MAX)));
    } else if (field == 39) {
        players_store_cash(g, window, text);
    } else if (field >= 40 && field <= 43) {
        if (!text.empty())
            map.set_opt_entry_level(field - 40,
                                    static_cast<std::int32_t>(std::min<std::uint64_t>(value, 99)));
    } else if (field == 46) {
        map.set_start_offset_days(static_cast<std::uint32_t>(
            std::min<std::uint64_t>(value, formats::START_OFFSET_DAYS_MAX)));
    }
}

bool other_pages_command(App&, std::uint32_t, MapOptionsWindow&, bool&) {
    // TODO: the Economy, Industry, Restrictions, Ports, Robbers, Special
    // Restrictions, Regional and Computer A.I. pages' clicks.
    return false;
}

}  // namespace kelbo::game
