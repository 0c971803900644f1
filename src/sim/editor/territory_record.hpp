#pragma once
// The territory record (pool Territory), owned by the map editing code.
// Adding a field: one `static constexpr Field<TerritoryRecord, T>
// name{offset};` line below with the width and sign the territory record
// gives it (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct TerritoryRecord {
    static constexpr formats::MapPool pool = formats::MapPool::Territories;
    static constexpr std::size_t size = 788;

    using U8 = formats::Field<TerritoryRecord, std::uint8_t>;
    static constexpr formats::Field<TerritoryRecord, std::uint32_t> territory_id{0};
    // NUL-terminated Latin-1, at most 31 bytes.
    static constexpr formats::ByteRun<TerritoryRecord> name{4, 32};
    static constexpr std::size_t name_max = 31;
    // Non-zero: the territory stays out of group rights. The editor shows it
    // as "border is visible", and the map preview outlines such borders.
    static constexpr U8 own_group{36};
    // The editor's "remap on a right mouse click".
    static constexpr U8 remap_right_click{37};
    // The rights every company gets by default (the editor's default access):
    // trains, track, buildings, stations (0 or 1 each).
    static constexpr formats::FieldRow<TerritoryRecord, std::uint8_t> default_rights{38};
    // Its group, a territory id (a new territory starts with its own); the
    // editor's "remap to".
    static constexpr U8 group{42};
    // Per right r (trains, track, buildings, stations): its price in
    // thousands, 50 in a new territory.
    static constexpr formats::FieldRow<TerritoryRecord, std::int16_t> rights_price{59};
    static constexpr U8 separate_rights{67};
    // Whether trains, track, buildings, stations rights can be bought.
    static constexpr formats::FieldRow<TerritoryRecord, std::uint8_t> buyable{68};
    static constexpr formats::FieldRow<TerritoryRecord, std::int32_t> variables{43};
    static constexpr formats::Field<TerritoryRecord, std::uint16_t> loads_to_this_year{82};
    static constexpr formats::Field<TerritoryRecord, std::uint32_t> loads_to_lifetime{84};
    // Cost percentages per category k, from here to the record's end.
    static constexpr formats::FieldRow<TerritoryRecord, std::int16_t> modifiers{88};
    // Track pieces laid in the territory.
    static constexpr formats::Field<TerritoryRecord, std::int16_t> track_tiles{80};
    // The goodwill a new company starts with there, in hundredths; 0: not set.
    static constexpr formats::Field<TerritoryRecord, std::uint16_t> default_goodwill{78};
    // Its land tiles (water left out), counted by a new game.
    static constexpr formats::Field<TerritoryRecord, std::int32_t> land_tiles{72};
};

}  // namespace kelbo::sim
