/*
 * Builds new place and territory records as raw bytes, reads them back into dialog forms, and
 * finds the place standing on a tile. New records start as zeros at no less than the full layout
 * size, and only the fields with other defaults are set. The readers accept records cut short: a
 * missing field reads as zero, false or an empty name.
 */
#include "sim/editor/places.hpp"

#include <algorithm>

#include "formats/text/latin1.hpp"
#include "sim/core/rng.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::sim {
namespace {

using P = PlaceRecord;
using T = TerritoryRecord;

// Bounds the walk along a tile's object chain, which would not end if the links formed a loop.
constexpr std::size_t OBJECT_WALK_LIMIT = 64;
constexpr std::uint16_t DEFAULT_WEIGHT = 100;
constexpr std::uint16_t DEFAULT_TERRITORY_VALUE = 50;

template <typename Layout>
std::string name_of(formats::ByteView record, formats::ByteRun<Layout> run) {
    // Has to come first, as the subtraction below would wrap for a field that starts past the end.
    // A field cut by the end is read as far as it goes: at 16 with length 30 in a 20-byte record
    // gives 4 bytes.
    if (run.at >= record.size()) return {};
    const auto field = record.subspan(run.at, std::min(run.len, record.size() - run.at));
    return formats::latin1_to_string(formats::until_nul(field));
}

template <typename Layout>
TerritoryFlags flags_of(formats::ByteView record, formats::FieldRow<Layout, std::uint8_t> row) {
    formats::RecordFaults faults;
    const formats::RecordView<Layout> v(record, faults);
    TerritoryFlags out{};
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = v.has(row[k]) && v.get(row[k]) != 0;
    return out;
}

}  // namespace

// The field is cleared first so that a shorter name leaves no tail of an older one. The name is
// converted before it is cut, so the limit counts Latin-1 bytes and cannot split a UTF-8
// character.
void store_name(formats::MutableByteView field, std::string_view name, std::size_t max) {
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    const formats::Bytes bytes = formats::string_to_latin1(name);
    const std::size_t n = std::min({bytes.size(), max, field.size()});
    std::copy_n(bytes.begin(), n, field.begin());
}

std::uint16_t place_at_tile(const formats::Map& map, std::int32_t x, std::int32_t y) {
    const formats::Tile* tile = map_tile(map, x, y);
    if (tile == nullptr) return 0;
    std::uint16_t id = tile_first_object(*tile);
    for (std::size_t steps = 0; id != 0 && steps < OBJECT_WALK_LIMIT; ++steps) {
        const TileObject o = tile_object(map, id);
        // A link to an object that does not exist ends the search with no place.
        if (!o.exists) return 0;
        if (o.kind == OBJECT_PLACE) return static_cast<std::uint16_t>(o.ref);
        id = o.next;
    }
    return 0;
}

formats::Bytes place_record_new(std::size_t record_size, std::uint16_t id, std::uint16_t x,
                                std::uint16_t y, std::uint32_t map_width, std::uint32_t map_height,
                                std::uint32_t& rng, std::string_view name) {
    // The lower bound keeps every set below inside the record, even when the caller gives a
    // smaller size.
    formats::Bytes bytes(std::max(P::size, record_size), 0);
    formats::RecordFaults faults;  // the record is built at full length
    const formats::RecordSpan<P> r(bytes, faults);
    r.set(P::id, id);
    r.set(P::x, x);
    r.set(P::y, y);
    // The far corner is inclusive, so a width of 256 gives 255. The near corner stays at the zero
    // the record was filled with.
    r.set(P::bbox_x1, static_cast<std::uint16_t>(map_width - 1));
    r.set(P::bbox_y1, static_cast<std::uint16_t>(map_height - 1));
    r.set(P::architecture, 1);
    store_name(r.run_mut(P::name), name, P::name_max);
    r.set(P::size_class, 2);
    r.set(P::growth_index, 100);
    r.set(P::intensity, static_cast<std::uint16_t>(GameRng::step(rng) % 41 + 80));
    for (std::size_t k = 0; k < P::type_affinity_count; ++k)
        r.set(P::type_affinity[k], DEFAULT_WEIGHT);
    return bytes;
}

std::string place_name_text(formats::ByteView record) {
    return name_of(record, P::name);
}

PlaceForm place_edit_form(formats::ByteView record, std::uint16_t id) {
    formats::RecordFaults faults;  // a short record reads 0, not a fault
    const formats::RecordView<P> r(record, faults);
    PlaceForm f;
    // The id is the caller's and is not read from the record.
    f.id = id;
    f.x = r.get_or_zero(P::x);
    f.y = r.get_or_zero(P::y);
    f.type = r.get_or_zero(P::kind);
    f.size = r.get_or_zero(P::size_class);
    f.architecture = r.get_or_zero(P::architecture);
    f.trend = r.get_or_zero(P::trend);
    f.name = place_name_text(record);
    // Stops at the first weight the record does not hold, so a short record gives a shorter list
    // and not one padded with zeros.
    for (std::size_t k = 0; k < P::type_affinity_count && r.has(P::type_affinity[k]); ++k)
        f.weights.push_back(r.get(P::type_affinity[k]));
    return f;
}

formats::Bytes territory_record_new(std::size_t record_size, std::uint8_t id,
                                    std::string_view name) {
    formats::Bytes bytes(std::max(T::size, record_size), 0);
    formats::RecordFaults faults;  // the record is built at full length
    const formats::RecordSpan<T> r(bytes, faults);
    r.set(T::territory_id, id);
    store_name(r.run_mut(T::name), name, T::name_max);
    // territory_edit_form reads this field back as border_visible.
    r.set(T::own_group, 1);
    r.set(T::remap_right_click, 1);
    for (std::size_t k = 0; k < 4; ++k) {
        r.set(T::default_rights[k], 1);
        r.set(T::buyable[k], 1);
        r.set(T::rights_price[k], static_cast<std::int16_t>(DEFAULT_TERRITORY_VALUE));
    }
    // Holding its own id means the territory is remapped to itself; the form shows this field as
    // remap_id.
    r.set(T::group, id);
    return bytes;
}

std::string territory_name_text(formats::ByteView record) {
    return name_of(record, T::name);
}

TerritoryFlags territory_access_flags(formats::ByteView record) {
    return flags_of(record, T::default_rights);
}

TerritoryFlags territory_buyable_flags(formats::ByteView record) {
    return flags_of(record, T::buyable);
}

TerritoryForm territory_edit_form(formats::ByteView record) {
    formats::RecordFaults faults;  // a short record reads 0, not a fault
    const formats::RecordView<T> r(record, faults);
    TerritoryForm f;
    f.name = territory_name_text(record);
    f.access = territory_access_flags(record);
    f.buyable = territory_buyable_flags(record);
    f.goodwill = r.get_or_zero(T::default_goodwill);
    f.border_visible = r.get_or_zero(T::own_group) != 0;
    f.remap_right_click = r.get_or_zero(T::remap_right_click) != 0;
    f.separate_rights = r.get_or_zero(T::separate_rights) != 0;
    // The form keeps only the low eight bits of the id, the width territory_record_new takes.
    f.id = static_cast<std::uint8_t>(r.get_or_zero(T::territory_id));
    f.remap_id = r.get_or_zero(T::group);
    return f;
}

}  // namespace kelbo::sim
