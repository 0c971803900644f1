#pragma once
// The territory record (pool Territory), owned by the map editing code.
// Adding a field: one `static constexpr Field<TerritoryRecord, T>
// name{offset};` line below with the width and sign the territory record
// gives it (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct TerritoryRecord {
    static constexpr formats::MapPool pool = formats::MapPool::Territories;
    static constexpr std::size_t size = 788;

    static constexpr formats::Field<TerritoryRecord, std::uint32_t> territory_id{0};
    // Non-zero: the territory stays out of group rights.
    static constexpr formats::Field<TerritoryRecord, std::uint8_t> own_group{36};
    // The rights every company gets by default: trains, track, buildings,
    // stations (0 or 1 each).
    static constexpr formats::FieldRow<TerritoryRecord, std::uint8_t> default_rights{38};
    // Its group, a territory id (a new territory starts with its own).
    static constexpr formats::Field<TerritoryRecord, std::uint8_t> group{42};
    // Cost percentages per category k, from here to the record's end.
    static constexpr formats::FieldRow<TerritoryRecord, std::int16_t> modifiers{88};
    // Per right r (trains, track, buildings, stations): its price in thousands.
    static constexpr formats::FieldRow<TerritoryRecord, std::int16_t> rights_price{59};
    // Track pieces laid in the territory.
    static constexpr formats::Field<TerritoryRecord, std::int16_t> track_tiles{80};
    // The goodwill a new company starts with there; 0: not set.
    static constexpr formats::Field<TerritoryRecord, std::uint16_t> default_goodwill{78};
};

}  // namespace kelbo::sim
