// The company the screens show first: a human's active company on the full
// layout, else the first active one, else the first.
#include <gtest/gtest.h>

#include "game/info/focus_company.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "support/empty_map.hpp"

namespace kelbo::game {
namespace {

struct CompanySpec {
    bool active;
    bool human_chairman;
    std::size_t person_size = sim::PersonRecord::size;
};

// Companies in pool order, each with its own chairman.
sim::Sim sim_with(const std::vector<CompanySpec>& companies, std::uint32_t version) {
    sim::Sim s;
    s.map = support::empty_map(8);
    s.map.version = version;
    for (const CompanySpec& c : companies) {
        formats::Bytes person_bytes(c.person_size, 0);
        const auto person = static_cast<std::int32_t>(
            *sim::pool_alloc(s.map, sim::PersonRecord::pool, std::move(person_bytes)));
        if (c.person_size > 293)
            sim::find_record_mut<sim::PersonRecord>(s.map, person)
                ->set(sim::PersonRecord::human, c.human_chairman ? 1 : 0);
        const auto company = static_cast<std::int32_t>(
            *sim::pool_alloc(s.map, sim::CompanyRecord::pool,
                             formats::Bytes(s.map.pool(sim::CompanyRecord::pool).record_size, 0)));
        auto record = *sim::find_record_mut<sim::CompanyRecord>(s.map, company);
        record.set(sim::CompanyRecord::active, c.active ? 1 : 0);
        record.set(sim::CompanyRecord::chairman, person);
    }
    return s;
}

TEST(FocusCompany, ThreePassesOverTheCompanies) {
    const std::uint32_t full = formats::MAP_VERSION_2348, older = formats::MAP_VERSION_233C;
    struct Case {
        std::vector<CompanySpec> companies;
        std::uint32_t version;
        std::optional<std::size_t> want;  // position in pool order
    };
    const Case cases[] = {
        {{}, full, std::nullopt},
        {{{true, false}, {true, true}}, full, 1},
        {{{true, false}, {false, true}}, full, 0},   // the human's company is not active
        {{{false, false}, {true, false}}, full, 1},  // the first active one
        {{{false, false}, {false, false}}, full, 0},
        {{{true, false}, {true, true}}, older, 0},       // the older layout: the first
        {{{false, false}, {true, true, 290}}, full, 1},  // a short person is no human
        {{{true, false, 200}, {true, true, 291}}, full, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const sim::Sim s = sim_with(c.companies, c.version);
        const auto ids = sim::pool_ids(s.map.pool(sim::CompanyRecord::pool));
        const auto got = focus_company_id(s);
        if (!c.want) {
            EXPECT_EQ(got, std::nullopt);
        } else {
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, ids[*c.want]);
        }
    }
}

}  // namespace
}  // namespace kelbo::game
