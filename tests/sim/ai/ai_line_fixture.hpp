#pragma once
// A world where a computer company can build lines: station types of every
// orientation and size (a track cell on the site and one building cell
// beside it, across the track), catchment radii, an engine with a car and
// cities with their bounding boxes.

#include <cstdint>
#include <map>

#include "ai_fixture.hpp"
#include "formats/exe/data_image.hpp"
#include "formats/exe/footprint.hpp"
#include "formats/exe/image_addresses.hpp"
#include "formats/exe/industry_row.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/inputs.hpp"
#include "sim/track/rules.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/stops/arrive.hpp"

namespace kelbo::sim::testing {

inline constexpr std::int32_t AI_ENGINE = 2;

inline test::DataImageBuilder line_data() {
    test::DataImageBuilder d = build_data();
    for (std::int32_t size = 0; size < 3; ++size)
        for (std::int32_t o = 0; o < 8; ++o) {
            const std::int32_t type = o + 8 * size;
            const std::uint32_t row = formats::BUILDING_TABLE_VA + 340 * type;
            d.set_u8(row + 1, static_cast<std::uint8_t>(size));
            d.set_u8(row + 2, static_cast<std::uint8_t>(o));
            d.set_u8(row + 3, 3).set_u8(row + 4, 3);
            d.set_i32(row - 9, 1000 * (size + 1));
            // Cell (i, j) covers (site x + 1 - j, site y + 1 - i).
            d.set_u16(formats::footprint_cell_va(type, 1, 1), 0x50);
            const auto k = static_cast<std::size_t>(o);
            d.set_u16(formats::footprint_cell_va(type, static_cast<std::uint32_t>(1 - DIR_DY[k]),
                                                 static_cast<std::uint32_t>(1 - DIR_DX[k])),
                      0x01);
        }
    d.set_i32(formats::STATION_REACH_VA, 2)
        .set_i32(formats::STATION_REACH_VA + 4, 3)
        .set_i32(formats::STATION_REACH_VA + 8, 4);
    set_running_engine(d, AI_ENGINE);
    // The engine's own car serves from 1800 to 1900, so the engine is chosen.
    d.set_u16(formats::car_row_va(1) + CarTypeRow::first_year.at, 1800);
    d.set_u16(formats::car_row_va(1) + CarTypeRow::last_year.at, 1900);
    return d;
}

struct LineWorld : AiWorld {
    LineWorld(std::uint32_t w, std::uint32_t h) : AiWorld(w, h, line_data()) {}
    // A city at (x, y) with a box of 5 tiles each way and the growth figure.
    std::int32_t city(std::int16_t x, std::int16_t y, float growth = 1.0f) {
        const std::int32_t p = add_place(x, y, 0);
        auto r = rec<PlaceRecord>(p);
        r.set(PlaceRecord::bbox_x0, static_cast<std::uint16_t>(x - 5));
        r.set(PlaceRecord::bbox_y0, static_cast<std::uint16_t>(y - 5));
        r.set(PlaceRecord::bbox_x1, static_cast<std::uint16_t>(x + 5));
        r.set(PlaceRecord::bbox_y1, static_cast<std::uint16_t>(y + 5));
        r.set(PlaceRecord::production_total, growth);
        r.set(PlaceRecord::size_class, 1);
        return p;
    }
    // A computer company: active, with the cash and every right.
    std::int32_t computer(double cash) {
        const std::int32_t c = add_company(cash);
        rec<CompanyRecord>(c).set(CompanyRecord::active, 1);
        return c;
    }
    // A computer company chaired by a computer person.
    std::int32_t chaired(double cash) {
        const std::int32_t c = computer(cash);
        const std::int32_t p = add<PersonRecord>();
        rec<PersonRecord>(p).set(PersonRecord::exists, 1);
        rec<CompanyRecord>(c).set(CompanyRecord::chairman, p);
        return c;
    }
    // The map lets computer companies invest.
    void permit_investment() {
        state(461, 1);
        state(462, 1);
        state(463, 1);
    }
    // Runs whole months: the days, then the persons' and the companies' turns
    // at the month's end.
    void run_months(std::int32_t months) {
        for (std::int32_t m = 0; m < months; ++m) {
            world.advance(formats::MINUTES_PER_MONTH);
            at(world.clock, [](TrainStepView& v) { return ai_monthly_turn(v); });
            at(world.clock, [](TrainStepView& v) { return ai_company_turns(v); });
        }
    }
};

// A game of computer companies on a square map with cities on a grid, each
// `spacing` tiles from the next; the clock at the start of 1850.
struct AiGame : LineWorld {
    AiGame(std::uint32_t side, std::int32_t grid, std::int32_t spacing, std::int32_t companies)
        : LineWorld(side, side) {
        world.clock = 1850 * formats::MINUTES_PER_YEAR;
        permit_investment();
        for (std::int32_t j = 0; j < grid; ++j)
            for (std::int32_t i = 0; i < grid; ++i)
                city(static_cast<std::int16_t>(12 + spacing * i),
                     static_cast<std::int16_t>(12 + spacing * j), 10.0f);
        for (std::int32_t k = 0; k < companies; ++k)
            chaired(5e6);
    }

    // Buildings of type 1 make passengers (cargo 0) in every year, for the
    // stations they are linked to: the industry tables say so, so the yearly
    // rebuild of the industries' inputs keeps it.
    void passenger_houses() {
        auto tables = std::make_shared<formats::ExeTables>(*sim().tables);
        for (auto& rows : tables->industry_types) {
            if (rows.size() < 2) rows.resize(2);
            rows[1].slots[0].first_year = 0;
            rows[1].slots[0].last_year = 3000;
            rows[1].slots[0].output_cargo = 0;
        }
        sim().tables = tables;
        industry_rebuild_inputs(
            sim(), static_cast<std::uint16_t>(world.clock / formats::MINUTES_PER_YEAR));
    }

    // Keeps every station supplied as a town's houses would: each station
    // gets a building of its own that makes `lots` lots of passengers a
    // month, real lots the trains load (a station's waiting count alone
    // gives them nothing to take).
    void supply_stations(std::int32_t lots) {
        if (!houses) passenger_houses();
        houses = true;
        for (const std::int32_t s : pool_ids_i32(map(), StationRecord::pool)) {
            std::int32_t& house = suppliers[s];
            if (house == 0) {
                house = add<IndustryRecord>();
                rec<IndustryRecord>(house).set(IndustryRecord::industry_id,
                                               static_cast<std::uint16_t>(house));
                rec<IndustryRecord>(house).set(IndustryRecord::industry_type, 1);
                if (!link_create(map(), static_cast<std::uint16_t>(house),
                                 static_cast<std::uint16_t>(s), 1))
                    continue;
            }
            at(world.clock, [&](TrainStepView& v) {
                for (std::int32_t i = 0; i < lots; ++i)
                    industry_make_lot(v, house, 0);
                return 0;
            });
        }
    }
    // Whole months with the stations supplied before each.
    void run_supplied_months(std::int32_t months, std::int32_t lots) {
        for (std::int32_t m = 0; m < months; ++m) {
            supply_stations(lots);
            run_months(1);
        }
    }

    // The supplying building of each station, and whether the tables know
    // them yet.
    std::map<std::int32_t, std::int32_t> suppliers;
    bool houses = false;
};

}  // namespace kelbo::sim::testing
