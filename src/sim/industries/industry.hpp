#pragma once
// The yearly industry input rows: what each industry type takes and gives
// in the current year, and how fast one of its outputs is made.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

// Adjusts the set-0 rows to the map: the rates of type 18 follow the map's
// economy setting (header byte 568), and type 28 becomes the map's own
// industry type from the header, without a second input, open-ended, and
// starting no earlier than its cargos exist. Nothing changes for fewer than
// 29 rows or a header too short to hold the map's own type.
void industry_type_cargo_rows(std::vector<formats::IndustryTypeRow>& rows, formats::ByteView header,
                              const formats::ExeTables* tables);

// The industry type rows a map plays with: the set its header chooses
// (set 1 when header byte `industry_set` is non-zero), the set-0 rows
// adjusted to the map as above. Empty without the tables.
std::vector<formats::IndustryTypeRow> map_industry_type_rows(const formats::Map& map,
                                                             const formats::ExeTables* tables);

// The inputs of a row in one year.
struct YearInputs {
    std::array<std::uint8_t, 8> demand{};  // summed demand per stock index
    std::uint32_t count = 0;               // distinct input cargos
};

// Gives the inputs of the slots valid in the year one stock index per
// distinct cargo (in order of first appearance) and sums their demands per
// index; the row's input lists are replaced by the result.
YearInputs industry_cargos_in_year(formats::IndustryTypeRow& row, std::int32_t year);

// The production rate of output slot k (0..3) in the year; 0 when the slot
// makes nothing. A slot without a fixed rate makes its type's base amount
// only when `level_zero` | `credit_mode` is 1, and only in its one slot (1
// when slot 1 runs that year and slot 0 does not, else 0). Inputs in stock
// raise the rate.
double industry_cargo_rate(
    const std::array<formats::IndustrySlot, formats::INDUSTRY_SLOT_COUNT>& slots, std::uint32_t k,
    std::uint8_t industry_type, std::int32_t year, std::uint8_t level_zero,
    std::uint8_t credit_mode, const std::array<float, 8>& stock);

// A map whose own industry type names a cargo that is no cargo cannot be
// played: the error names the header row, the slot and the cargo.
std::expected<void, std::string> check_own_industry_type(const formats::Map& map);

}  // namespace kelbo::sim
