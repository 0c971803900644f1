#pragma once
// The place record (pool Place): a city, a region or a map label. Owned by
// the town code. Adding a field: one `static constexpr Field<PlaceRecord, T>
// name{offset};` line below with the width and sign the place record gives
// it (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct PlaceRecord {
    using U16 = formats::Field<PlaceRecord, std::uint16_t>;
    static constexpr formats::MapPool pool = formats::MapPool::Places;
    static constexpr std::size_t size = 180;

    static constexpr U16 id{0};
    static constexpr U16 first_building{2};
    static constexpr U16 x{4};
    static constexpr U16 y{6};
    // The area the place's growth may use, in tiles, inclusive: least x,
    // least y, greatest x, greatest y (town growth reads these, and x and y,
    // as signed).
    static constexpr U16 bbox_x0{8};
    static constexpr U16 bbox_y0{10};
    static constexpr U16 bbox_x1{12};
    static constexpr U16 bbox_y1{14};
    // 0 city, 1 region, 2 label.
    static constexpr formats::Field<PlaceRecord, std::uint8_t> kind{16};
    // 0 Victorian, 1 Colonial, 2 Mission, 3 Tudor, 5 Kyoto.
    static constexpr formats::Field<PlaceRecord, std::uint8_t> architecture{17};
    // NUL-terminated Latin-1, at most 21 bytes.
    static constexpr formats::ByteRun<PlaceRecord> name{22, 22};
    static constexpr std::size_t name_max = 21;
    // 0 Village, 1 Town, 2 City, 3 Metropolis, 4 Megalopolis.
    static constexpr formats::Field<PlaceRecord, std::uint8_t> size_class{44};
    static constexpr formats::Field<PlaceRecord, std::int32_t> growth_index{46};
    static constexpr formats::Field<PlaceRecord, std::uint8_t> station_mark{45};
    static constexpr formats::Field<PlaceRecord, std::int32_t> connection_bonus{54};
    static constexpr formats::Field<PlaceRecord, float> production_total{18};
    static constexpr formats::Field<PlaceRecord, std::int32_t> land_tiles{50};
    static constexpr formats::Field<PlaceRecord, float> linked_production{58};
    static constexpr U16 lots_delivered{62};
    static constexpr U16 lots_shipped{64};
    // A game minute before which the place does not decline (compared unsigned).
    static constexpr formats::Field<PlaceRecord, std::int32_t> protected_until{66};
    // Growth percentage: 80..120 for a city, 95..105 for a region.
    static constexpr U16 intensity{70};
    static constexpr formats::Field<PlaceRecord, std::uint8_t> houses{72};
    // -2..6, shown for regions.
    static constexpr formats::Field<PlaceRecord, std::int8_t> trend{73};
    // Per building type k: the place's preference, 0..200.
    static constexpr formats::FieldRow<PlaceRecord, std::uint16_t> type_affinity{74};
    static constexpr std::size_t type_affinity_count = 53;
};

// The place's position and box are words the rules read signed.
inline std::int16_t place_i16(std::uint16_t v) {
    return static_cast<std::int16_t>(v);
}

}  // namespace kelbo::sim
