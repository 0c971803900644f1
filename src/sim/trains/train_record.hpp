#pragma once
// The train record (pool Train), owned by the train code: every field the
// simulation reads or writes, named once. Adding a field: one
// `static constexpr Field<TrainRecord, T> name{offset};` line below with the
// width and sign the train record gives it (formats/record.hpp has the rules
// of the views); no other file spells a train offset.

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct TrainRecord {
    using F8 = formats::Field<TrainRecord, std::uint8_t>;
    using I16 = formats::Field<TrainRecord, std::int16_t>;
    using U16 = formats::Field<TrainRecord, std::uint16_t>;
    using I32 = formats::Field<TrainRecord, std::int32_t>;
    using F32 = formats::Field<TrainRecord, float>;
    static constexpr formats::MapPool pool = formats::MapPool::Trains;
    static constexpr std::size_t size = 333;

    static constexpr I32 head_car{0};
    static constexpr I32 tail_car{4};
    // The price paid, whole units; written off when the train goes.
    static constexpr I32 price{8};
    static constexpr formats::ByteRun<TrainRecord> name{12, 32};
    // Non-zero: an arrival never counts as a speed record.
    static constexpr F8 speed_record_exempt{41};
    static constexpr I32 consist_cache{47};
    // The length of a round of the stops, plus 8 a leg.
    static constexpr I32 orders_distance{51};
    // The fields that size the train's extras are read by the map reader too,
    // which names them beside the file layout.
    static constexpr F8 cars{formats::TRAIN_CAR_COUNT_OFFSET};
    // Index of the current stop, read signed; 255 (−1) before the first.
    static constexpr formats::Field<TrainRecord, std::int8_t> current_stop{60};
    static constexpr std::uint8_t no_stop = 255;
    static constexpr I32 occupancy_key{61};
    static constexpr I32 company{65};
    static constexpr I32 route_steps{formats::TRAIN_ROUTE_STEPS_OFFSET};
    // Slots of each route column once a route exists.
    static constexpr std::int32_t route_slots = 32;
    static constexpr I32 route_tail{93};
    static constexpr I32 route_count{97};
    static constexpr I32 route_flag{formats::TRAIN_ROUTE_FLAG_OFFSET};
    static constexpr I32 speed{105};
    // The speed's whole miles per hour: the upper half of `speed`.
    static constexpr I16 speed_whole{107};
    static constexpr I32 wait_base{109};
    static constexpr I32 wait_timer{113};
    static constexpr I16 planned_tiles{123};
    static constexpr I16 entered_tiles{125};
    static constexpr I16 trip_steps_own{127};
    static constexpr F8 trip_owner_count{129};
    static constexpr formats::FieldRow<TrainRecord, std::uint16_t> trip_owner{130};
    static constexpr formats::FieldRow<TrainRecord, std::int16_t> trip_owner_steps{138};
    static constexpr F8 path_failed{146};
    static constexpr F8 path_retry{147};
    static constexpr F8 being_built{148};
    static constexpr I16 window_start{149};
    static constexpr I16 window_end{151};
    static constexpr F8 held{153};
    static constexpr F8 state{154};
    static constexpr F8 state_value{155};
    static constexpr F8 active{156};
    static constexpr F8 start_ordered{157};
    static constexpr U16 last_station{158};
    static constexpr I16 motion_count{160};
    static constexpr I32 weight_tiles{162};
    static constexpr F8 departed{166};
    static constexpr F8 may_run{167};
    static constexpr F8 incident_mark{168};
    static constexpr U16 purchase_year{169};
    // Cleared with bit 4 of `train_flags` when a train crashes, and by
    // `train_delete`; unnamed in the classic record.
    static constexpr formats::Field<TrainRecord, std::uint32_t> word_171{171};
    static constexpr I32 train_weight{175};
    static constexpr I32 weight_kind2{179};
    static constexpr I32 leg_costs{183};
    static constexpr F8 train_flags{187};
    static constexpr std::uint8_t flag_cargo44 = 0x01;
    static constexpr std::uint8_t flag_reduced_risk = 0x02;
    static constexpr std::uint8_t flag_cargo0_bonus = 0x04;
    static constexpr std::uint8_t flag_off_wire = 0x08;
    // Set while `word_171` is non-zero.
    static constexpr std::uint8_t flag_171 = 0x10;
    // Recomputed with the consist's weights.
    static constexpr std::uint8_t flag_bit5 = 0x20;
    static constexpr F8 incident_guard{188};
    static constexpr U16 service_year{189};
    static constexpr I32 step_speed{191};
    static constexpr I32 step_start{195};
    static constexpr I32 leg_start{199};
    static constexpr I16 redraw_tile_x{203};
    static constexpr I16 redraw_tile_y{205};
    // Sand, maintenance and water levels, 0..100.
    static constexpr F32 condition_a{207};
    static constexpr F32 condition_b{211};
    static constexpr F32 condition_c{215};
    static constexpr F32 throttle{219};
    static constexpr U16 built_year{223};
    static constexpr I32 month_tiles{225};
    static constexpr I32 round_start{229};
    static constexpr F32 trip_time{233};
    static constexpr F8 broken{237};
    static constexpr I32 repair_time{238};
    static constexpr F8 crashed{242};
    static constexpr F8 territory{243};
    static constexpr U16 transfer_station{245};
    static constexpr I32 transfer_time{247};
    static constexpr F8 deletion_mark{244};
    static constexpr F8 pending_state{251};
    // Money tallies: year y (0..3), category c at 16y + 4c.
    static constexpr formats::FieldRow<TrainRecord, std::int32_t> tally_a{253};
    static constexpr formats::FieldRow<TrainRecord, std::int32_t> tally_b{317};
};

}  // namespace kelbo::sim
