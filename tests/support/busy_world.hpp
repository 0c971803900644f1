/*
 * Builds a map full of records and wraps it in a running world. busy_map starts from empty_map,
 * sets the economy state, then fills the pools in dependency order: people and companies first,
 * because stations and trains pick their owners from the collected company ids, and stations
 * before industries, because each industry is linked to one. busy_world adds rule tables, builds
 * the world from both, sets its clock and finally writes the industry rows into the built
 * simulation. Positions, owners and types come from the loop counters, so equal sizes give equal
 * input to the build.
 */
#pragma once
// A busy synthetic game for the schedule's benchmarks: a square map with
// companies each chaired by a person of its own, towns, industries linked
// to stations, and trains spread over the companies, all in full-length
// records. Header only: the support library itself does not depend on the
// simulation, whose record views write the records here.
//
//   sim::World w = support::busy_world({.side = 512, .trains = 1000});

#include <cstdint>
#include <memory>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "sim/cargo/link_create.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/world/world.hpp"
#include "support/empty_map.hpp"

namespace kelbo::support {

// Sizes of the world. A side above 16 is needed as soon as there are towns, since their positions
// are taken modulo side - 16. Zero companies or stations is allowed: the loops then leave owners
// or links unset.
struct BusyWorldSize {
    std::uint32_t side = 512;
    int companies = 32;  // each with a chairman; at most 36 (32 chairmen) on the rosters
    int towns = 100;
    int industries = 500;
    int stations = 200;
    int trains = 1000;
    // Counted in game minutes, so this is the first minute of 1860.
    std::int32_t start = 1860 * formats::MINUTES_PER_YEAR;
};

inline formats::Map busy_map(const BusyWorldSize& n) {
    using formats::MapPool;
    using formats::StateBlock;
    namespace s = sim;
    // empty_map sets the record size of each pool, which the allocations below read.
    formats::Map m = empty_map(n.side);

    auto st = s::state_block(m);
    st.set(StateBlock::base_interest, 0.07f);
    st.set(StateBlock::share_price_factor, 1.0f);
    st.set(StateBlock::economy_state, 2);
    st.set(StateBlock::stock_buy_allowed, 1);
    st.set(StateBlock::stock_sell_allowed, 1);
    st.set(StateBlock::invest_others, 1);
    // Each of the 44 flags is written as a single byte straight at its offset in the state block,
    // without going through the record view.
    for (std::size_t c = 0; c < 44; ++c)
        m.state[StateBlock::option_flags[c].at] = 1;

    // Allocates a record of zero bytes in the pool's own record length and returns its id. A field
    // that is not set afterwards therefore reads as zero. The result is dereferenced at once, so
    // the allocation has to succeed.
    const auto alloc = [&](MapPool pool) {
        return static_cast<std::int32_t>(
            *s::pool_alloc(m, pool, formats::Bytes(m.pool(pool).record_size, 0)));
    };
    // Company ids in creation order, used further down to share stations and trains out in turn.
    std::vector<std::int32_t> companies;
    for (int k = 0; k < n.companies; ++k) {
        // Both records are allocated before either is filled, because the person stores the
        // company's id and the company stores the person's.
        const std::int32_t p = alloc(s::PersonRecord::pool);
        const std::int32_t c = alloc(s::CompanyRecord::pool);
        auto person = *s::find_record_mut<s::PersonRecord>(m, p);
        person.set(s::PersonRecord::exists, 1);
        // Only the first person is human.
        person.set(s::PersonRecord::human, k == 0 ? 1 : 0);
        person.set(s::PersonRecord::cash, 200000.0 + 1000.0 * k);
        person.set(s::PersonRecord::chaired_company, c);
        // Holdings are indexed by creation order k, not by company id. The 20000 shares are a
        // fifth of the 100000 that the company issues below.
        person.set(s::PersonRecord::holdings[static_cast<std::size_t>(k)], 20000);
        auto company = *s::find_record_mut<s::CompanyRecord>(m, c);
        company.set(s::CompanyRecord::company_id, c);
        company.set(s::CompanyRecord::active, 1);
        company.set(s::CompanyRecord::chairman, p);
        company.set(s::CompanyRecord::shares, 100000);
        company.set(s::CompanyRecord::stored_price, 20.0f);
        company.set(s::CompanyRecord::founding_price, 20.0f);
        company.set(s::CompanyRecord::fair_value, 20.0f);
        company.set(s::CompanyRecord::founding_year, 1850);
        company.set(s::CompanyRecord::dividend, 0.5f);
        company.set(s::CompanyRecord::chairman_salary, 10000);
        company.set(s::CompanyRecord::balance[0], 1e6);
        // The company roster holds 36 ids, the person roster 32.
        if (k < 36)
            st.set(StateBlock::company_ids[static_cast<std::size_t>(k)],
                   static_cast<std::uint16_t>(c));
        if (k < 32)
            st.set(StateBlock::person_ids[static_cast<std::size_t>(k)],
                   static_cast<std::uint16_t>(p));
        companies.push_back(c);
    }
    // The counts stop at the same limits as the roster writes above: 40 companies give 36 listed
    // companies and 32 listed people, though all 40 pairs exist in the pools.
    st.set(StateBlock::company_count, std::min(n.companies, 36));
    st.set(StateBlock::person_count, std::min(n.companies, 32));

    for (int t = 0; t < n.towns; ++t) {
        auto place = *s::find_record_mut<s::PlaceRecord>(m, alloc(s::PlaceRecord::pool));
        // Keeps the centre between 8 and side - 9, so the box of 8 tiles each way stays on the
        // map. With side 512, town 14 gets x = 8 + 518 % 496 = 30 and y = 8 + 742 % 496 = 254, and
        // its box spans x 22 to 38.
        const auto x = static_cast<std::uint16_t>(8 + (t * 37) % (n.side - 16));
        const auto y = static_cast<std::uint16_t>(8 + (t * 53) % (n.side - 16));
        place.set(s::PlaceRecord::x, x);
        place.set(s::PlaceRecord::y, y);
        place.set(s::PlaceRecord::bbox_x0, static_cast<std::uint16_t>(x - 8));
        place.set(s::PlaceRecord::bbox_y0, static_cast<std::uint16_t>(y - 8));
        place.set(s::PlaceRecord::bbox_x1, static_cast<std::uint16_t>(x + 8));
        place.set(s::PlaceRecord::bbox_y1, static_cast<std::uint16_t>(y + 8));
        place.set(s::PlaceRecord::size_class, static_cast<std::uint8_t>(t % 5));
    }
    for (int k = 0; k < n.stations; ++k) {
        auto station = *s::find_record_mut<s::StationRecord>(m, alloc(s::StationRecord::pool));
        // Stations may lie anywhere from 0 to side - 1, as they have no box around them. With side
        // 512, station 13 lands at 533 % 512 = 21 and 871 % 512 = 359.
        station.set(s::StationRecord::station_x, static_cast<std::int32_t>((k * 41) % n.side));
        station.set(s::StationRecord::station_y, static_cast<std::int32_t>((k * 67) % n.side));
        // Owners go round the companies in turn. The test also keeps the remainder from dividing
        // by zero.
        if (!companies.empty())
            station.set(s::StationRecord::owner,
                        companies[static_cast<std::size_t>(k) % companies.size()]);
        for (std::size_t c = 0; c < s::StationRecord::cargo_slots; ++c)
            station.set(s::StationRecord::delivered[c], 50.0f);
    }
    for (int i = 0; i < n.industries; ++i) {
        const std::int32_t g = alloc(s::IndustryRecord::pool);
        auto ind = *s::find_record_mut<s::IndustryRecord>(m, g);
        // Types cycle through 1 to 4, the same rows that busy_industry_rows fills.
        ind.set(s::IndustryRecord::industry_type, static_cast<std::uint8_t>(1 + i % 4));
        // Caught up to the start, as in a running game.
        for (std::size_t k = 0; k < 4; ++k)
            ind.set(s::IndustryRecord::slot_dates[k], n.start);
        // Linked to a station when the world has any.
        if (n.stations > 0)
            (void)s::link_create(m, static_cast<std::uint16_t>(g), 1 + i % n.stations, 2);
    }
    // Only the owning company is set; the other train fields keep the zeros of the allocation.
    for (int t = 0; t < n.trains; ++t) {
        auto train = *s::find_record_mut<s::TrainRecord>(m, alloc(s::TrainRecord::pool));
        if (!companies.empty())
            train.set(s::TrainRecord::company,
                      companies[static_cast<std::size_t>(t) % companies.size()]);
    }
    // The date copies and the minute counter must name the same moment, and busy_world gives the
    // world's clock that value too.
    sim::write_date_copies(m, n.start);
    m.game_minutes = n.start;
    return m;
}

// Four industry types: two producers of fixed rates, a converter of one
// input and a consumer.
inline void busy_industry_rows(sim::Sim& s) {
    // Replaces the whole table with 40 default rows. Inputs are then marked as no cargo in each
    // row, because a zero there would be a cargo number.
    s.industry_inputs.assign(40, {});
    for (auto& row : s.industry_inputs)
        row.input_cargo.fill(formats::NO_CARGO);
    // Row t puts out cargo t and takes cargo 10 + t. Row 3, for example, has slot rate 36, input
    // cargo 13 and fixed_rate 0, while rows 1 and 2 have fixed_rate 1.
    for (std::uint8_t t = 1; t <= 4; ++t) {
        auto& row = s.industry_inputs[t];
        auto& slot = row.slots[0];
        slot.last_year = 3000;
        slot.output_cargo = t;
        slot.fixed_rate = t <= 2 ? 1 : 0;
        slot.slot_rate = 12.0f * t;
        row.input_cargo[0] = static_cast<std::uint8_t>(10 + t);
        row.input_demand[0] = 8;
    }
}

// The tables must be filled before the build, which receives them. The clock and industry rows
// come after it, because they are written into the finished world.
inline sim::World busy_world(const BusyWorldSize& n = {}) {
    auto tables = std::make_shared<formats::ExeTables>();
    tables->economy_factors.fill(1.0f);
    for (std::size_t k = 0; k < tables->town_bonus_amounts.size(); ++k)
        tables->town_bonus_amounts[k] = 10000 * static_cast<std::int32_t>(k + 1);
    tables->cargo_types.resize(44);
    for (auto& c : tables->cargo_types)
        c.lifetime = 60 * formats::MINUTES_PER_DAY * 4;
    sim::World w = sim::World::build(busy_map(n), tables, 12345, 6789);
    w.clock = n.start;
    busy_industry_rows(*w.sim);
    return w;
}

}  // namespace kelbo::support
