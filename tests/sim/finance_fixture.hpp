#pragma once
// A game for the finance tests: the small test map with company, person and
// territory pools of full-length records, static tables whose finance words
// and manager table the test chooses, and helpers that add companies and
// persons to the rosters.

#include <bit>
#include <cstdint>
#include <memory>

#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim_fixture.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::sim::testing {

inline constexpr std::uint32_t MANAGER_TABLE_VA = 0x54FDAD;

// Age weights of 1 for every year and an economy factor of 1 in every state.
inline formats::ExeTables finance_tables() {
    formats::ExeTables t;
    for (std::size_t k = 0; k < 20; ++k)
        t.params_550074[k] = 1;
    for (std::size_t s = 0; s < 5; ++s)
        t.params_550074[20 + s] = std::bit_cast<std::uint32_t>(1.0f);
    return t;
}

// A data image whose manager m earns salaries[m] and has no traits.
inline formats::DataImage manager_table(const std::array<std::int32_t, 40>& salaries) {
    test::DataImageBuilder b;
    for (std::uint32_t m = 0; m < 40; ++m)
        b.set_i32(MANAGER_TABLE_VA + 17 * m, salaries[m]);
    return b.image();
}

struct FinanceGame {
    World world;

    explicit FinanceGame(std::int32_t clock = YEAR_1850,
                         formats::ExeTables tables = finance_tables()) {
        formats::Map m = small_map(clock);
        m.pool(CompanyRecord::pool).record_size = CompanyRecord::size;
        m.pool(PersonRecord::pool).record_size = PersonRecord::size;
        m.pool(TerritoryRecord::pool).record_size = TerritoryRecord::size;
        world = World::from_loaded(m, std::make_shared<const formats::ExeTables>(std::move(tables)),
                                   1234);
        world.clock = clock;
        auto st = state();
        st.set(formats::StateBlock::share_price_factor, 1.0f);
        st.set(formats::StateBlock::base_interest, 0.09f);
        st.set(formats::StateBlock::stock_buy_allowed, 1);
        st.set(formats::StateBlock::stock_sell_allowed, 1);
        st.set(formats::StateBlock::invest_others, 1);
    }

    Sim& sim() { return *world.sim; }
    formats::Map& map() { return world.sim->map; }
    RecordSpan<formats::StateBlock> state() { return state_block(map()); }

    RecordSpan<CompanyRecord> company(std::int64_t id) {
        return *find_record_mut<CompanyRecord>(map(), id);
    }
    RecordSpan<PersonRecord> person(std::int64_t id) {
        return *find_record_mut<PersonRecord>(map(), id);
    }

    // An active company in the next roster slot.
    std::int32_t add_company(std::int32_t shares, float price, std::int32_t chairman = 0,
                             bool in_roster = true) {
        const auto id = static_cast<std::int32_t>(add_record(map(), CompanyRecord::pool));
        auto c = company(id);
        c.set(CompanyRecord::company_id, id);
        c.set(CompanyRecord::active, 1);
        c.set(CompanyRecord::shares, shares);
        c.set(CompanyRecord::stored_price, price);
        c.set(CompanyRecord::founding_price, price);
        c.set(CompanyRecord::chairman, chairman);
        c.set(CompanyRecord::founding_year, 1800);
        if (in_roster) {
            const std::int32_t n = state().get(formats::StateBlock::company_count);
            state().set(formats::StateBlock::company_ids[n], static_cast<std::uint16_t>(id));
            state().set(formats::StateBlock::company_count, n + 1);
        }
        return id;
    }

    // An active person in the next roster slot.
    std::int32_t add_person(double cash, bool human = false) {
        const auto id = static_cast<std::int32_t>(add_record(map(), PersonRecord::pool));
        auto p = person(id);
        p.set(PersonRecord::exists, 1);
        p.set(PersonRecord::human, human ? 1 : 0);
        p.set(PersonRecord::cash, cash);
        const std::int32_t n = state().get(formats::StateBlock::person_count);
        state().set(formats::StateBlock::person_ids[n], static_cast<std::uint16_t>(id));
        state().set(formats::StateBlock::person_count, n + 1);
        return id;
    }
};

}  // namespace kelbo::sim::testing
