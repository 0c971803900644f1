#pragma once
// The yearly industry input rows: what each industry type takes and gives
// in the current year.

#include <cstdint>
#include <vector>

#include "formats/exe_tables.hpp"

namespace kelbo::sim {

// Rebuilds the cargo rows of the set-0 industry input rows from the map
// header and the static tables.
void industry_type_cargo_rows(std::vector<formats::IndustryTypeRow>& rows, formats::ByteView header,
                              const formats::ExeTables* tables);

// Updates one industry input row for a year.
void industry_cargos_in_year(formats::IndustryTypeRow& row, std::uint16_t year);

}  // namespace kelbo::sim
