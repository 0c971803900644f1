#pragma once
// The train record (pool Train), owned by the train code: every field the
// simulation reads or writes, named once. Adding a field: one
// `static constexpr Field<TrainRecord, T> name{offset};` line below with the
// width and sign the train record gives it (formats/record.hpp has the rules
// of the views); no other file spells a train offset.

#include <cstddef>
#include <cstdint>

#include "formats/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct TrainRecord {
    using F8 = formats::Field<TrainRecord, std::uint8_t>;
    static constexpr formats::MapPool pool = formats::MapPool::Trains;
    static constexpr std::size_t size = 333;

    static constexpr formats::Field<TrainRecord, std::int32_t> head_car{0};
    static constexpr formats::Field<TrainRecord, std::int32_t> tail_car{4};
    // The fields that size the train's extras are read by the map reader too,
    // which names them beside the file layout.
    static constexpr F8 cars{formats::TRAIN_CAR_COUNT_OFFSET};
    static constexpr formats::Field<TrainRecord, std::int32_t> route_steps{
        formats::TRAIN_ROUTE_STEPS_OFFSET};
    // Index of the current stop, read signed; 255 (−1) before the first.
    static constexpr formats::Field<TrainRecord, std::int8_t> current_stop{60};
    static constexpr std::uint8_t no_stop = 255;
    static constexpr formats::Field<TrainRecord, std::int32_t> company{65};
    // Slots of each route column once a route exists.
    static constexpr std::int32_t route_slots = 32;
    static constexpr formats::Field<TrainRecord, std::int32_t> route_tail{93};
    static constexpr formats::Field<TrainRecord, std::int32_t> route_count{97};
    static constexpr formats::Field<TrainRecord, std::int32_t> route_flag{
        formats::TRAIN_ROUTE_FLAG_OFFSET};
    static constexpr formats::Field<TrainRecord, std::int32_t> speed{105};
    static constexpr F8 path_failed{146};
    static constexpr formats::Field<TrainRecord, std::int16_t> window_start{149};
    static constexpr F8 active{156};
    // Cleared with bit 4 of `train_flags` when a train crashes, and by
    // `train_delete`; unnamed in the classic record.
    static constexpr formats::Field<TrainRecord, std::uint32_t> word_171{171};
    static constexpr F8 train_flags{187};
    static constexpr std::uint8_t flag_off_wire = 0x08;
    static constexpr formats::Field<TrainRecord, std::uint16_t> built_year{223};
    static constexpr F8 territory{243};
    // Construction: the wait base time, the replan mark and the placement mark.
    static constexpr formats::Field<TrainRecord, std::int32_t> wait_base{109};
    static constexpr F8 replan{147};
    static constexpr F8 mark{157};
    // Sending a train to a stop: its state, wait timer and the stop work.
    static constexpr formats::Field<TrainRecord, std::int32_t> word_47{47};
    static constexpr formats::Field<TrainRecord, std::int32_t> wait_timer{113};
    static constexpr formats::Field<TrainRecord, std::int16_t> stop_work_a{123};
    static constexpr formats::Field<TrainRecord, std::int16_t> stop_work_b{125};
    static constexpr formats::Field<TrainRecord, std::int16_t> stop_work_c{127};
    static constexpr F8 stop_work_flag{129};
    static constexpr F8 state{154};
    static constexpr formats::Field<TrainRecord, std::int16_t> tile_column{203};
};

}  // namespace kelbo::sim
