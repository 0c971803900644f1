#pragma once
// The station record (pool Station), owned by the cargo code: its fields,
// named once. Adding a field: one `static constexpr Field<StationRecord, T>
// name{offset};` line below (a `FieldRow` for a per-cargo run, a `ByteRun`
// for raw bytes) with the width and sign the station record gives it; the
// views and their bounds are described in formats/record.hpp.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/map/map.hpp"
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
    // The centre tile of the terrain survey that chose the scenery class.
    static constexpr I32 survey_x{18};
    static constexpr I32 survey_y{22};
    static constexpr formats::ByteRun<StationRecord> name{26, 32};
    // The name's text ends before the owner: at most 31 bytes of the run.
    static constexpr std::size_t name_max = 31;
    static constexpr I32 owner{57};
    static constexpr I32 link_head{61};
    static constexpr I32 link_count{65};
    static constexpr I32 supply_frozen{69};
    static constexpr I32 improvements{73};
    // Bits of `improvements` the stop work reads: two that shorten the
    // dwell, five that raise the station's own share of a passenger
    // delivery, one that shortens the wait of lots crossing a border.
    static constexpr std::int32_t improvement_dwell_a = 0x08;
    static constexpr std::int32_t improvement_dwell_b = 0x10;
    static constexpr std::int32_t improvement_bonus_b = 0x20;
    static constexpr std::int32_t improvement_bonus_a = 0x40;
    static constexpr std::int32_t improvement_bonus_e = 0x80;
    static constexpr std::int32_t improvement_border = 0x200;
    static constexpr std::int32_t improvement_bonus_c = 0x8000;
    static constexpr std::int32_t improvement_bonus_d = 0x10000;
    static constexpr I32 scenery_class{77};
    // 1 when the linked town buildings weigh 8 or more, and more than 3.
    static constexpr formats::Field<StationRecord, std::uint8_t> serves_large_town{81};
    static constexpr formats::Field<StationRecord, std::uint8_t> serves_town{82};
    static constexpr I32 place{83};
    static constexpr I32 revenue_shipped{89};
    static constexpr I32 revenue_received{93};
    // Per-cargo runs: slot c of each for cargo c below `cargo_slots`. Index
    // them through `cargo_slot`, which has no slot for the special cargo
    // codes 44 and 45 or for "none" (127).
    static constexpr std::size_t cargo_slots = 44;
    static constexpr formats::FieldRow<StationRecord, std::int16_t> waiting{97};
    static constexpr formats::FieldRow<StationRecord, float> supply{185};
    static constexpr formats::FieldRow<StationRecord, std::uint8_t> slot_flag_a{361};
    static constexpr formats::FieldRow<StationRecord, std::uint8_t> slot_flag_b{405};
    static constexpr formats::FieldRow<StationRecord, float> demand{449};
    static constexpr formats::FieldRow<StationRecord, float> delivered{625};
    static constexpr formats::FieldRow<StationRecord, std::uint8_t> demand_level{801};
    static constexpr I32 territory{1197};
    static constexpr formats::Field<StationRecord, std::int16_t> lots_offered{1205};
    static constexpr formats::Field<StationRecord, std::int16_t> lots_shipped{1207};
    static constexpr formats::Field<StationRecord, std::int16_t> lots_received{1209};
    static constexpr formats::Field<StationRecord, std::uint8_t> visited{1211};
    static constexpr formats::Field<StationRecord, std::uint8_t> byte_1212{1212};
    static constexpr I32 word_1217{1217};
    static constexpr formats::Field<StationRecord, std::int16_t> word_1221{1221};
    static constexpr formats::Field<StationRecord, std::uint8_t> cargo17_loaded{1213};
    static constexpr formats::Field<StationRecord, std::uint16_t> dropped_head{1214};
    static constexpr formats::Field<StationRecord, std::uint8_t> cargo17_delivered{1216};
    // The station network id (1 upwards, 0 none) and the companies sharing it.
    static constexpr formats::Field<StationRecord, std::uint16_t> network{87};
    static constexpr I32 sharing_companies{1201};
    // The computer players' fleet review: per cargo slot, what the station
    // offers and how much of it the company's trains already serve.
    static constexpr formats::FieldRow<StationRecord, float> ai_offer{845};
    static constexpr formats::FieldRow<StationRecord, float> ai_service{1021};
};

// The slot of a cargo in one of the station's per-cargo runs; none for a
// cargo code at or past the 44 slots.
template <typename T>
constexpr std::optional<formats::Field<StationRecord, T>> cargo_slot(
    formats::FieldRow<StationRecord, T> row, std::uint32_t cargo) {
    if (cargo >= StationRecord::cargo_slots) return std::nullopt;
    return row[cargo];
}

}  // namespace kelbo::sim
