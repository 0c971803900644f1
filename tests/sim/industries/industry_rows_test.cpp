// The industry-type rows adjusted to the map and the year, and the rate of
// one output slot.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "sim/industries/industry.hpp"
#include "sim/trains/record_check.hpp"
#include "sim_fixture.hpp"

namespace kelbo::sim {
namespace {

using formats::IndustrySlot;
using formats::IndustryTypeRow;
constexpr std::uint8_t NONE = formats::NO_CARGO;
constexpr std::size_t OWN_ROW = 34563;

// One classic 32-byte slot of the map's own type in the header.
void put_slot(formats::Bytes& header, std::size_t k, std::uint8_t fixed, std::uint8_t output,
              std::uint8_t input_a, std::uint8_t input_b) {
    const std::size_t at = OWN_ROW + 32 * k;
    formats::store_le<std::int16_t>(header, at, 1700);
    formats::store_le<std::int16_t>(header, at + 2, 1750);
    header[at + 4] = fixed;
    header[at + 5] = output;
    header[at + 10] = input_a;
    header[at + 21] = input_b;
}

TEST(IndustryRows, Type18RatesFollowTheEconomySetting) {
    struct Case {
        std::uint8_t h;
        float s0, s2, s3;
    };
    for (const Case c :
         {Case{0, 0.6f, 0.5f, 0.4f}, Case{1, 0.5f, 0.4f, 0.3f}, Case{2, 0.5f, 0.4f, 0.2f}}) {
        std::vector<IndustryTypeRow> rows(53);
        formats::Bytes header(34707, 0);
        header[568] = c.h;
        rows[18].slots[1].slot_rate = 7.0f;
        industry_type_cargo_rows(rows, header, nullptr);
        EXPECT_EQ(rows[18].slots[0].slot_rate, c.s0) << int{c.h};
        EXPECT_EQ(rows[18].slots[1].slot_rate, 7.0f);
        EXPECT_EQ(rows[18].slots[2].slot_rate, c.s2);
        EXPECT_EQ(rows[18].slots[3].slot_rate, c.s3);
    }
    // A header too short for the map's own type changes nothing.
    std::vector<IndustryTypeRow> rows(53);
    industry_type_cargo_rows(rows, formats::Bytes(34706, 0), nullptr);
    EXPECT_EQ(rows, std::vector<IndustryTypeRow>(53));
}

TEST(IndustryRows, OwnTypeStartsWhenItsCargosExist) {
    formats::ExeTables tables;
    tables.cargo_types.resize(formats::CARGO_COUNT);
    tables.cargo_types[3].intro_year = 1830;
    tables.cargo_types[5].intro_year = 1850;
    tables.cargo_types[6].intro_year = 1790;
    formats::Bytes header(34707, 0);
    put_slot(header, 0, 0, 3, 5, 9);        // made from input A: the later year
    put_slot(header, 1, 1, 3, 5, NONE);     // a fixed rate ignores its input
    put_slot(header, 2, 1, 6, NONE, NONE);  // never before 1800
    put_slot(header, 3, 0, NONE, NONE, NONE);
    header[34691] = 42;  // the first input-list byte
    std::vector<IndustryTypeRow> rows(53);
    industry_type_cargo_rows(rows, header, &tables);
    const auto& own = rows[28];
    const std::array<std::int16_t, 4> first{1850, 1830, 1800, 1800};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(own.slots[k].first_year, first[k]) << k;
        EXPECT_EQ(own.slots[k].last_year, 9999);
        EXPECT_EQ(own.slots[k].cargo_b, NONE);
    }
    EXPECT_EQ(own.slots[0].cargo_a, 5);
    EXPECT_EQ(own.input_cargo[0], 42);
}

TEST(IndustryRows, InputsOfTheYearShareStockIndices) {
    IndustryTypeRow row;
    auto slot = [](std::int16_t first, std::int16_t last, std::uint8_t a, float da, std::uint8_t b,
                   float db) {
        IndustrySlot s;
        s.first_year = first;
        s.last_year = last;
        s.cargo_a = a;
        s.demand_a = da;
        s.cargo_b = b;
        s.demand_b = db;
        s.stock_a = 5;
        s.stock_b = 5;
        return s;
    };
    row.slots[0] = slot(1800, 1900, 3, 2.5f, 4, 1.0f);
    row.slots[1] = slot(1800, 1900, 3, 1.6f, NONE, 0.0f);
    row.slots[2] = slot(1950, 1999, 7, 9.0f, NONE, 0.0f);  // not yet
    const YearInputs in = industry_cargos_in_year(row, 1850);
    EXPECT_EQ(in.count, 2u);
    EXPECT_EQ(row.slots[0].stock_a, 0);
    EXPECT_EQ(row.slots[0].stock_b, 1);
    EXPECT_EQ(row.slots[1].stock_a, 0);  // the same cargo, the same index
    EXPECT_EQ(row.slots[2].stock_a, 5);  // untouched
    // Each demand is truncated as it is added: 2.5 -> 2, then 1.6 + 2 -> 3.
    const std::array<std::uint8_t, 8> demand{3, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(in.demand, demand);
    EXPECT_EQ(row.input_demand, demand);
    const std::array<std::uint8_t, 8> cargos{3, 4, NONE, NONE, NONE, NONE, NONE, NONE};
    EXPECT_EQ(row.input_cargo, cargos);
}

TEST(IndustryRows, CargoRate) {
    std::array<IndustrySlot, 4> slots{};
    for (auto& s : slots) {
        s.first_year = 1800;
        s.last_year = 1900;
        s.output_cargo = 3;
        s.slot_rate = 0.5f;
    }
    slots[0].fixed_rate = 1;
    slots[0].cargo_a = 8;
    slots[0].amount_a = 2.0f;
    slots[0].stock_a = 2;
    slots[2].fixed_rate = 1;
    slots[2].first_year = 1860;  // not yet
    slots[3].fixed_rate = 1;
    slots[3].output_cargo = NONE;
    slots[3].slot_rate = 100.0f;
    std::array<float, 8> stock{};
    auto rate = [&](std::uint32_t k, std::uint8_t type, std::uint8_t level_zero,
                    std::uint8_t credit) {
        return industry_cargo_rate(slots, k, type, 1850, level_zero, credit, stock);
    };
    stock[2] = 3.0f;
    EXPECT_EQ(rate(0, 5, 0, 0), 0.5 * 3.0);  // input in stock: m = 2 + 1
    stock[2] = 1.9f;
    EXPECT_EQ(rate(0, 5, 0, 0), 0.5);
    EXPECT_EQ(rate(2, 5, 0, 0), 0.0);
    EXPECT_EQ(rate(3, 5, 0, 0), 0.0);
    EXPECT_EQ(rate(4, 5, 1, 0), 0.0);
    // Slot 1 has no fixed rate: it makes its type's base amount only when
    // the levels give 1, and only as the one such slot of the year.
    EXPECT_EQ(rate(1, 14, 0, 0), 0.0);
    EXPECT_EQ(rate(1, 14, 1, 0), 0.0);  // slot 0 runs this year: slot 0 is the one
    slots[0].first_year = 1860;
    EXPECT_EQ(rate(1, 14, 1, 0), 1.0);
    EXPECT_EQ(rate(1, 32, 0, 1), 3.0);
    EXPECT_EQ(rate(1, 9, 1, 0), 2.0);
    EXPECT_EQ(rate(1, 9, 1, 1), 2.0);  // 1 | 1 is 1
    EXPECT_EQ(rate(1, 9, 2, 0), 0.0);
    slots[1].cargo_b = 4;
    slots[1].amount_b = 0.5f;
    slots[1].stock_b = 1;
    stock[1] = 0.5f;
    EXPECT_EQ(rate(1, 9, 1, 0), 2.0 * 1.5);
}

TEST(IndustryRows, OwnTypeNamingNoCargoIsRefused) {
    formats::Map m = testing::small_map();
    m.header.resize(35200);
    put_slot(m.header, 1, 0, 3, 12, 200);  // a bad second input is dropped, not read
    EXPECT_TRUE(check_train_records(m));
    put_slot(m.header, 2, 0, 46, NONE, NONE);
    const auto bad = check_train_records(m);
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().message().find("header bytes 34563..34706"), std::string::npos)
        << bad.error().message();
    EXPECT_NE(bad.error().message().find("cargo 46"), std::string::npos);
    // Industry set 1 never reads the map's own type.
    m.header[35188] = 1;
    EXPECT_TRUE(check_train_records(m));
}

}  // namespace
}  // namespace kelbo::sim
