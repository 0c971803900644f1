/*
 * Prepares the industry type rows for a map and derives a year's inputs and output rates from
 * them. The rows are a copy of the set the header chooses, and set 0 is then adjusted from the
 * header. industry_cargos_in_year writes a stock index into each valid slot, and
 * industry_cargo_rate looks up its stock through those indexes, so the row must be prepared for
 * the same year first. The check of the map's own type reads the header directly and needs no
 * prepared rows.
 */
#include "sim/industries/industry.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "formats/numeric.hpp"
#include "sim/core/records.hpp"

namespace kelbo::sim {

namespace {

using formats::HeaderBlock;
using formats::IndustrySlot;
using formats::NO_CARGO;

constexpr std::size_t TYPE_18 = 18;
constexpr std::size_t OWN_TYPE = 28;
constexpr std::int16_t OPEN_END = 9999;
constexpr std::uint16_t EARLIEST_YEAR = 1800;

// Both years are inclusive.
bool valid_in(const IndustrySlot& s, std::int32_t year) {
    return s.first_year <= year && year <= s.last_year;
}

// The header bytes hold the map's own type (and the economy byte before it).
bool holds_own_type(formats::ByteView header) {
    return header.size() >= HeaderBlock::own_industry_row.end();
}

// Whether the map's own type is in use: the rows of industry set 0.
bool own_type_used(formats::ByteView header) {
    formats::RecordFaults faults;
    const formats::RecordView<HeaderBlock> h(header, faults);
    // A header without the set field counts as set 0, the same choice map_industry_type_rows
    // makes.
    return holds_own_type(header) &&
           (!h.has(HeaderBlock::industry_set) || h.get(HeaderBlock::industry_set) == 0);
}

// Call this only after holds_own_type: subspan and first have no defined result on a shorter
// header.
formats::IndustryTypeRow own_type_row(formats::ByteView header) {
    return formats::industry_row_decode(
        header.subspan(HeaderBlock::own_industry_row.at).first<formats::INDUSTRY_ROW_LEN>());
}

// The first year of a cargo, read as the unsigned year it is compared as;
// nothing for "none" or a cargo without a row.
std::uint16_t intro_year(const std::vector<formats::CargoRow>& cargos, std::uint8_t cargo) {
    // Zero is neutral here, because the caller takes the maximum with 1800.
    if (cargo == NO_CARGO || cargo >= cargos.size()) return 0;
    return static_cast<std::uint16_t>(cargos[cargo].intro_year);
}

bool is_cargo(std::uint8_t cargo) {
    return cargo < formats::CARGO_COUNT || cargo == NO_CARGO;
}

// Saturates first, then keeps the low eight bits, so a large sum wraps instead of stopping at 255:
// 300 becomes 44.
std::uint8_t low_byte(double v) {
    return static_cast<std::uint8_t>(
        static_cast<std::uint64_t>(formats::saturating_cast<std::int64_t>(v)));
}

}  // namespace

std::vector<formats::IndustryTypeRow> map_industry_type_rows(const formats::Map& map,
                                                             const formats::ExeTables* tables) {
    if (!tables) return {};
    const auto h = header_block(map);
    const bool second = h.has(HeaderBlock::industry_set) && h.get(HeaderBlock::industry_set) != 0;
    // Works on a copy, so the adjustments for one map do not reach the shared tables.
    std::vector<formats::IndustryTypeRow> rows = tables->industry_types[second ? 1 : 0];
    if (!second) industry_type_cargo_rows(rows, map.header, tables);
    return rows;
}

void industry_type_cargo_rows(std::vector<formats::IndustryTypeRow>& rows, formats::ByteView header,
                              const formats::ExeTables* tables) {
    // The size test covers both rows written below, 18 and 28.
    if (rows.size() <= OWN_TYPE || !holds_own_type(header)) return;
    formats::RecordFaults faults;
    const formats::RecordView<HeaderBlock> h(header, faults);
    const std::uint8_t economy = h.get(HeaderBlock::economy_a);
    auto& t18 = rows[TYPE_18].slots;
    // Slots 0, 2 and 3 get 0.6, 0.5, 0.4 for economy 0, then 0.5, 0.4, 0.3 for economy 1, and 0.5,
    // 0.4, 0.2 for other values. Slot 1 keeps its table rate.
    t18[0].slot_rate = economy == 0 ? 0.6f : 0.5f;
    t18[2].slot_rate = economy == 0 ? 0.5f : 0.4f;
    t18[3].slot_rate = economy == 0 ? 0.4f : economy == 1 ? 0.3f : 0.2f;

    static const std::vector<formats::CargoRow> no_cargos;
    // Without tables no cargo has a first year, so every slot of the own type starts in 1800.
    const auto& cargos = tables ? tables->cargo_types : no_cargos;
    formats::IndustryTypeRow own = own_type_row(header);
    for (IndustrySlot& s : own.slots) {
        s.cargo_b = NO_CARGO;
        s.last_year = OPEN_END;
        std::uint16_t first = std::max(EARLIEST_YEAR, intro_year(cargos, s.output_cargo));
        // The first input delays only a slot without a fixed rate. With an output from 1850 and an
        // input from 1870, such a slot starts in 1870, a fixed-rate one in 1850.
        if (s.fixed_rate == 0) first = std::max(first, intro_year(cargos, s.cargo_a));
        s.first_year = static_cast<std::int16_t>(first);
    }
    rows[OWN_TYPE] = own;
}

// Works in two passes, since the demands are summed under the indexes the first pass assigns.
// Inputs 4 and 7 in one slot and 7 and 2 in the next give the list 4, 7, 2, and index 1 collects
// the demand of both slots for cargo 7.
YearInputs industry_cargos_in_year(formats::IndustryTypeRow& row, std::int32_t year) {
    std::array<std::uint8_t, 8> list;
    list.fill(NO_CARGO);
    std::uint32_t n = 0;
    auto index_of = [&](std::uint8_t cargo, std::uint8_t& stock) {
        if (cargo == NO_CARGO) return;
        const auto at = std::find(list.begin(), list.begin() + n, cargo);
        if (at != list.begin() + n) {
            stock = static_cast<std::uint8_t>(at - list.begin());
        } else if (n < list.size()) {
            list[n] = cargo;
            stock = static_cast<std::uint8_t>(n++);
        }
    };
    for (IndustrySlot& s : row.slots) {
        // A slot outside its years keeps its old stock indexes, which industry_cargo_rate does not
        // read because it tests the same years.
        if (!valid_in(s, year)) continue;
        index_of(s.cargo_a, s.stock_a);
        index_of(s.cargo_b, s.stock_b);
    }
    YearInputs out;
    auto add = [&](std::uint8_t cargo, std::uint8_t stock, float demand) {
        if (cargo == NO_CARGO || stock >= out.demand.size()) return;
        // Each partial sum is cut to a byte before the next addition, so fractions are lost at
        // every step and not once at the end.
        out.demand[stock] = low_byte(static_cast<double>(demand) + out.demand[stock]);
    };
    for (const IndustrySlot& s : row.slots) {
        if (!valid_in(s, year)) continue;
        add(s.cargo_a, s.stock_a, s.demand_a);
        add(s.cargo_b, s.stock_b, s.demand_b);
    }
    row.input_cargo = list;
    row.input_demand = out.demand;
    out.count = n;
    return out;
}

double industry_cargo_rate(const std::array<IndustrySlot, formats::INDUSTRY_SLOT_COUNT>& slots,
                           std::uint32_t k, std::uint8_t industry_type, std::int32_t year,
                           std::uint8_t level_zero, std::uint8_t credit_mode,
                           const std::array<float, 8>& stock) {
    constexpr std::uint8_t TYPE_TRIPLE = 32;
    constexpr std::uint8_t TYPE_SINGLE = 14;
    if (k >= slots.size()) return 0.0;
    const IndustrySlot& s = slots[k];
    if (s.output_cargo == NO_CARGO || !valid_in(s, year) || s.slot_rate == 0.0f) return 0.0;
    double base = 0.0;
    if (s.fixed_rate != 0) {
        base = static_cast<double>(s.slot_rate);
    } else {
        // A bitwise test: 0 and 1, 1 and 0, or 1 and 1 pass, while 0 and 0 or 2 and 1 give no
        // output.
        if ((level_zero | credit_mode) != 1) return 0.0;
        const std::uint32_t only = valid_in(slots[1], year) && !valid_in(slots[0], year) ? 1 : 0;
        if (k != only) return 0.0;
        base = industry_type == TYPE_TRIPLE ? 3.0 : industry_type == TYPE_SINGLE ? 1.0 : 2.0;
    }
    auto held = [&](std::uint8_t index) { return index < stock.size() ? stock[index] : 0.0f; };
    double m = 1.0;
    // The bonus is all or nothing, at or above the required amount. With base 2, amount_a 2 and
    // amount_b 1, the rate is 2 without inputs, 6 with the first, 4 with the second and 8 with
    // both.
    if (s.cargo_a != NO_CARGO && held(s.stock_a) >= s.amount_a)
        m = static_cast<double>(s.amount_a) + 1.0;
    if (s.cargo_b != NO_CARGO && held(s.stock_b) >= s.amount_b)
        m += static_cast<double>(s.amount_b);
    return base * m;
}

std::expected<void, std::string> check_own_industry_type(const formats::Map& map) {
    // A map whose own type is not in use passes, whatever its header bytes hold.
    if (!own_type_used(map.header)) return {};
    const formats::IndustryTypeRow own = own_type_row(map.header);
    // The second input is dropped when the row is installed, so only the
    // output and the first input are read.
    for (std::size_t k = 0; k < own.slots.size(); ++k) {
        for (const std::uint8_t cargo : {own.slots[k].output_cargo, own.slots[k].cargo_a}) {
            if (is_cargo(cargo)) continue;
            const auto run = HeaderBlock::own_industry_row;
            return std::unexpected(fmt::format(
                "the map's own industry type (header bytes {}..{}): slot {} names cargo {}, "
                "which is not a cargo",
                run.at, run.end() - 1, k, cargo));
        }
    }
    return {};
}

}  // namespace kelbo::sim
