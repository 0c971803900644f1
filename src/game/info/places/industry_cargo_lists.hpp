#pragma once
// Which cargos an industry type makes and takes in a year, the overview
// record of one industry, and the cargos of a list that have proper names.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/exe/industry_row.hpp"
#include "game/info/places/industry_info.hpp"
#include "game/info/info_ctx.hpp"

namespace kelbo::game {

struct CargoLists {
    std::vector<std::uint8_t> supplied;  // ascending, without repeats, never 127
    std::vector<std::uint8_t> demanded;
    friend bool operator==(const CargoLists&, const CargoLists&) = default;
};

// The rows are the map's own (sim::map_industry_type_rows); a type past
// them has no cargos. Outputs of the production rows whose years hold the
// year, inputs of the year's distinct input slots.
CargoLists industry_cargo_lists(std::span<const formats::IndustryTypeRow> rows,
                                std::uint8_t industry_type, std::int32_t year);
// None for a record shorter than 8 bytes or a station building (type 0).
std::optional<IndustryInfo> industry_info(std::span<const formats::IndustryTypeRow> rows,
                                          std::int32_t year, formats::ByteView record);
// The ids ascending without repeats, each with its cargo_name, keeping the
// proper names only.
std::vector<std::pair<std::uint8_t, std::string>> named_cargos(const InfoCtx& ctx,
                                                               std::span<const std::uint8_t> ids);
// Not proper: empty, the fallback name of a cargo without a classic name, or
// ending in an ASCII digit.
bool is_proper_cargo_name(const InfoCtx& ctx, std::uint8_t cargo, std::string_view name);

}  // namespace kelbo::game
