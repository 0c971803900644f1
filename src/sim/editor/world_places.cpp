// The World's editor operations on places and territories.

#include <algorithm>

#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/places.hpp"
#include "sim/editor/refusal.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/ground_blocks.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {
namespace {

using P = PlaceRecord;
using T = TerritoryRecord;
// place_edit_apply lowers larger form values to these limits instead of refusing the form.
constexpr std::uint16_t MAX_WEIGHT = 200;
constexpr std::uint8_t MAX_PLACE_TYPE = 2;
constexpr std::uint8_t MAX_PLACE_SIZE = 4;

}  // namespace

// Checks the tile first, then allocates a record, fills it and hangs it on the tile. Each failure
// after the allocation frees the record again, so a refused call leaves no place without a tile
// object.
std::int64_t World::editor_add_place(std::int32_t x, std::int32_t y, std::uint8_t type,
                                     std::string_view name) {
    if (!sim) return editor_refused(EditorRefusal::NoMap);
    formats::Map& map = sim->map;
    if (map_tile(map, x, y) == nullptr) return editor_refused(EditorRefusal::Placement);
    if (place_at_tile(map, x, y) != 0) return editor_refused(EditorRefusal::PlaceTaken);
    // A new place may grow a town, which changes ground the flags read.
    ground_flags_before_change(*sim);
    // The pool may read records longer than the known fields; the larger length serves both cases.
    const std::size_t len = std::max<std::size_t>(P::size, pool_read_len(map, P::pool));
    // A zeroed record is stored first because the real one needs the id that the allocation
    // returns.
    const auto id = pool_alloc(map, P::pool, formats::Bytes(len, 0));
    if (!id) return editor_refused(EditorRefusal::NoPlace);
    // Place ids live in 16-bit fields of the tiles' objects and buildings.
    if (*id > 0xFFFF) {
        pool_free(map.pool(P::pool), *id);
        return editor_refused(EditorRefusal::NoPlace);
    }
    const auto pid = static_cast<std::uint16_t>(*id);
    formats::Bytes bytes =
        place_record_new(len, pid, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                         map.width, map.height, seed_word, name);
    record_span<P>(map, bytes).set(P::kind, type);
    // The record keeps the pool's length, so the image stays readable.
    formats::Bytes& stored = *pool_get_mut(map.pool(P::pool), pid);
    std::copy_n(bytes.begin(), std::min(bytes.size(), stored.size()), stored.begin());
    // A result of 0 means the tile took no object, and the new record is given back.
    if (tile_add_object(map, x, y, OBJECT_PLACE, pid) == 0) {
        pool_free(map.pool(P::pool), pid);
        return editor_refused(EditorRefusal::NoPlace);
    }
    // Place 5 gives 5 << 16 = 327680. Bit 0 stays clear, so editor_is_refused tells it from a
    // refusal.
    return std::int64_t{pid} << 16;
}

std::uint8_t World::place_edit_apply(const PlaceForm& form) {
    if (!sim) return code(EditorRefusal::NoMap);
    const auto r = find_record_mut<P>(sim->map, form.id);
    // Id 0 stands for no place, so it is refused even if a record could be found under it.
    if (form.id == 0 || !r) return code(EditorRefusal::NoPlace);
    if (r->has(P::name)) store_name(r->run_mut(P::name), form.name, P::name_max);
    // Out-of-range values are capped, not refused: a type of 7 is stored as 2.
    r->set(P::kind, std::min(form.type, MAX_PLACE_TYPE));
    r->set(P::size_class, std::min(form.size, MAX_PLACE_SIZE));
    r->set(P::architecture, form.architecture);
    r->set(P::trend, form.trend);
    const std::size_t n = std::min(form.weights.size(), P::type_affinity_count);
    // Stops at the first weight the record has no room for. A form with fewer weights leaves the
    // remaining ones unchanged, and a weight of 250 becomes 200.
    for (std::size_t k = 0; k < n && r->has(P::type_affinity[k]); ++k)
        r->set(P::type_affinity[k], std::min(form.weights[k], MAX_WEIGHT));
    return code(EditorRefusal::Done);
}

// Unlinks the place from its buildings and its tile before freeing the record, so that neither
// still points at the id when the pool may hand it out again.
std::uint8_t World::place_remove(std::uint16_t id) {
    if (!sim) return code(EditorRefusal::NoMap);
    formats::Map& map = sim->map;
    const auto r = find_record<P>(map, id);
    if (id == 0 || !r) return code(EditorRefusal::NoPlace);
    // The position is copied out now, because r views the record that is freed at the end.
    const std::int32_t px = r->get(P::x);
    const std::int32_t py = r->get(P::y);
    // The buildings stay on the map without a place; a damaged chain ends
    // after as many steps as the pool has records.
    std::uint16_t cur = r->get(P::first_building);
    const std::size_t limit = map.pool(IndustryRecord::pool).records.size();
    for (std::size_t steps = 0; cur != 0 && steps < limit; ++steps) {
        const auto b = find_record_mut<IndustryRecord>(map, cur);
        // A link to a building that does not exist ends the walk, and the place is still removed.
        if (!b) break;
        // Must be read before the link is zeroed below, or the walk would stop after the first
        // building.
        const std::uint16_t next = b->get(IndustryRecord::next_in_place);
        b->set(IndustryRecord::place, 0);
        b->set(IndustryRecord::next_in_place, 0);
        cur = next;
    }
    // A record may carry a position off the map; then there is no tile object to remove, but the
    // record is still freed.
    if (map_tile(map, px, py) != nullptr) tile_remove_object(map, px, py, OBJECT_PLACE, id);
    pool_free(map.pool(P::pool), id);
    return code(EditorRefusal::Done);
}

// Returns the plain id or the refusal, not the packed form editor_add_place uses. The new
// territory covers no tiles until its id is painted on them.
std::expected<std::uint8_t, EditorRefusal> World::territory_new(std::string_view name) {
    if (!sim) return std::unexpected(EditorRefusal::NoMap);
    formats::Map& map = sim->map;
    formats::SlotPool& pool = map.pool(T::pool);
    // Counts the records in the pool, so the call that would make a 32nd territory is refused
    // before anything is allocated.
    if (pool.records.size() >= MAX_TERRITORIES)
        return std::unexpected(EditorRefusal::TerritoriesFull);
    const std::size_t len = std::max<std::size_t>(T::size, pool_read_len(map, T::pool));
    const auto id = pool_alloc(map, T::pool, formats::Bytes(len, 0));
    if (!id) return std::unexpected(EditorRefusal::NoTerritory);
    // Tiles keep the territory id in one byte.
    if (*id > 0xFF) {
        // Frees the record just allocated, so the refusal leaves the territory count as it was.
        pool_free(pool, *id);
        return std::unexpected(EditorRefusal::NoTerritory);
    }
    const auto tid = static_cast<std::uint8_t>(*id);
    const formats::Bytes bytes = territory_record_new(len, tid, name);
    formats::Bytes& stored = *pool_get_mut(pool, tid);
    // Copies over the zeroed record in place, bounded by the shorter length, so the stored record
    // keeps its size.
    std::copy_n(bytes.begin(), std::min(bytes.size(), stored.size()), stored.begin());
    return tid;
}

std::uint8_t World::territory_edit_apply(const TerritoryForm& form) {
    if (!sim) return code(EditorRefusal::NoMap);
    const auto r = find_record_mut<T>(sim->map, form.id);
    if (form.id == 0 || !r) return code(EditorRefusal::NoTerritory);
    // The name is skipped when the record is too short to hold it; the other fields are set
    // without such a test.
    if (r->has(T::name)) store_name(r->run_mut(T::name), form.name, T::name_max);
    r->set(T::default_goodwill, form.goodwill);
    r->set(T::own_group, form.border_visible ? 1 : 0);
    r->set(T::remap_right_click, form.remap_right_click ? 1 : 0);
    r->set(T::group, form.remap_id);
    r->set(T::separate_rights, form.separate_rights ? 1 : 0);
    // The four rights in record order: trains, track, buildings, stations. Each flag is stored as
    // exactly 0 or 1.
    for (std::size_t k = 0; k < 4; ++k) {
        r->set(T::default_rights[k], form.access[k] ? 1 : 0);
        r->set(T::buyable[k], form.buyable[k] ? 1 : 0);
    }
    return code(EditorRefusal::Done);
}

}  // namespace kelbo::sim
