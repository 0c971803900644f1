#include "game/state/overview/tile_queries.hpp"

#include <algorithm>

#include "formats/text/latin1.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::game {

std::optional<std::pair<std::uint32_t, std::string>> tile_territory(const sim::Sim& sim,
                                                                    std::uint8_t territory) {
    // The tile's byte is the territory's index, the key the rights and the
    // per-territory counts of the simulation use; the territory's group
    // byte would name another territory for every remapped one.
    using T = sim::TerritoryRecord;
    const auto t = sim::find_record<T>(sim.map, territory);
    if (!t) return std::nullopt;
    const formats::ByteView run = t->has(T::name) ? t->run(T::name) : formats::ByteView{};
    const auto end = std::find(run.begin(), run.end(), std::uint8_t{0});
    return std::pair{
        std::uint32_t{territory},
        formats::latin1_to_string(run.first(static_cast<std::size_t>(end - run.begin())))};
}

bool object_covers_tile(const sim::Sim& sim, std::int32_t x, std::int32_t y) {
    using I = sim::IndustryRecord;
    const formats::Map& map = sim.map;
    for (const std::uint64_t id : sim::pool_ids(map.pool(I::pool))) {
        const auto o = sim::find_record<I>(map, id);
        if (!o) continue;
        const std::int32_t x0 = o->get_or_zero(I::rect[0]), y0 = o->get_or_zero(I::rect[1]);
        const std::int32_t x1 = o->get_or_zero(I::rect[2]), y1 = o->get_or_zero(I::rect[3]);
        if (x0 <= x && x <= x1 && y0 <= y && y <= y1) return true;
    }
    return false;
}

}  // namespace kelbo::game
