#pragma once
// A game whose computer company makes cars all the time: one loop of track
// with six stations and five trains of that company, each stop asking for
// another car than the stop before, so that every arrival frees the train's
// cargo car and makes a new one. Human persons in slots 1, 2, ... take the
// players' seats; person 8, a computer, chairs company 1, which owns every
// train.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/exe/data_image.hpp"
#include "formats/map/map.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/trainstep_loops.hpp"
#include "sim/world/world.hpp"
#include "support/seat_map.hpp"

namespace kelbo::net::fixtures {

inline constexpr std::uint32_t CAR_COMPANY_CHAIRMAN = 8;

// The loops' data with two cargo cars, one for cargo 1 and one for cargo 2,
// offered over the whole century of the game.
inline sim::SharedTables car_making_tables() {
    test::DataImageBuilder data;
    test::loops::write_loop_data(data);
    for (const std::uint8_t cargo : {1, 2}) {
        const std::uint32_t row = formats::car_row_va(test::loops::CAR_TYPE + cargo);
        data.set_u16(row + sim::CarTypeRow::length.at, 20);
        data.set_u8(row + sim::CarTypeRow::cargo.at, cargo);
        data.set_u16(row + sim::CarTypeRow::first_year.at, 1800);
        data.set_u16(row + sim::CarTypeRow::last_year.at, 1950);
    }
    auto tables = std::make_shared<formats::ExeTables>();
    tables->data_image = data.image();
    return tables;
}

inline sim::World car_making_world(std::uint32_t humans) {
    std::vector<support::SeatPerson> persons;
    for (std::uint32_t slot = 1; slot <= humans; ++slot)
        persons.push_back({.slot = slot, .human = true});
    persons.push_back({.slot = CAR_COMPANY_CHAIRMAN, .human = false});
    auto builder = support::seat_map_builder(persons, {}, 136, 60);
    support::add_company(builder, 1, static_cast<std::int32_t>(CAR_COMPANY_CHAIRMAN));
    auto parsed = formats::Map::parse(builder.build());
    EXPECT_TRUE(parsed.has_value());
    formats::Map map = test::loops::loop_network(std::move(*parsed), 1, 1);
    auto company = *sim::find_record_mut<sim::CompanyRecord>(map, 1);
    company.set(sim::CompanyRecord::company_id, 1);
    company.set(sim::CompanyRecord::active, 1);
    // The map has no territories: the company's trains may run on every tile.
    company.set(sim::CompanyRecord::all_train_rights, 1);
    // The company owns the trains and the track they run on.
    for (const std::int32_t train : sim::pool_ids_i32(map, formats::MapPool::Trains))
        sim::find_record_mut<sim::TrainRecord>(map, train)->set(sim::TrainRecord::company, 1);
    for (const std::int32_t piece : sim::pool_ids_i32(map, formats::MapPool::TrackPieces))
        sim::find_record_mut<sim::TrackRecord>(map, piece)->set(sim::TrackRecord::owner, 1);
    // Each train's three stops ask for one car of cargo 1, 2 and 1: the
    // first two arrivals of a round change the car, the third keeps it.
    for (formats::TrainExtras& extras : map.train_extras)
        for (std::size_t stop = 0; stop < 3; ++stop) {
            const std::size_t at = stop * sim::TrainStop::size;
            extras.cars[at + sim::TrainStop::consist_slot_count.at] = 1;
            extras.cars[at + sim::TrainStop::consist_slots[0].at] = stop == 1 ? 2 : 1;
        }
    return sim::World::from_loaded(map, car_making_tables(), 7);
}

}  // namespace kelbo::net::fixtures
