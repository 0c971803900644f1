#pragma once
// The station record (pool Station), owned by the cargo code: its fields,
// named once. Adding a field: one `static constexpr Field<StationRecord, T>
// name{offset};` line below (a `FieldRow` for a per-cargo run, a `ByteRun`
// for raw bytes) with the width and sign the station record gives it; the
// views and their bounds are described in formats/record.hpp.

#include <cstddef>
#include <cstdint>

#include "formats/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct StationRecord {
    using I32 = formats::Field<StationRecord, std::int32_t>;
    static constexpr formats::MapPool pool = formats::MapPool::Stations;
    static constexpr std::size_t size = 1223;

    static constexpr I32 station_id{0};
    static constexpr I32 building{4};
    static constexpr formats::Field<StationRecord, std::uint8_t> size_class{8};
    static constexpr I32 station_x{10};
    static constexpr I32 station_y{14};
    static constexpr formats::ByteRun<StationRecord> name{26, 32};
    static constexpr I32 owner{57};
    static constexpr I32 link_head{61};
    static constexpr I32 link_count{65};
    static constexpr I32 supply_frozen{69};
    static constexpr I32 improvements{73};
    static constexpr I32 place{83};
    static constexpr formats::FieldRow<StationRecord, std::int16_t> waiting{97};
    static constexpr I32 territory{1197};
    static constexpr formats::Field<StationRecord, std::uint16_t> dropped_head{1214};
    // The station network id (1 upwards, 0 none) and the companies sharing it.
    static constexpr formats::Field<StationRecord, std::uint16_t> network{87};
    static constexpr I32 sharing_companies{1201};
};

}  // namespace kelbo::sim
