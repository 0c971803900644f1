#pragma once
// Names from the classic texts with a built-in English fallback: engines,
// cargos, kinds of place, station sizes, building types, city sizes and the
// labels of the map editor's Industry Weightings list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/settings/lang.hpp"

namespace kelbo::game {

// "-" for a type of 128 or more; the classic text of the engine-name table
// when the table holds it (even empty), else "Engine <type>".
std::string engine_name(const formats::ExeTables& data, const Lang& lang, std::uint8_t engine);
std::string engine_name(const formats::DataImage& image, const Lang& lang, std::uint8_t engine);
// Entry `cargo` of CARGO_TYPES when not empty, else "cargo <n>"; the first
// character upper-cased by the full Unicode mapping.
std::string cargo_name(const Lang& lang, std::uint8_t cargo);
// The cargo's classic name as written, "cargo N" without one.
std::string cargo_classic_name(const Lang& lang, std::uint32_t cargo);
// Entry `kind` of CITY_TYPE when not empty, else "Type <kind>".
std::string city_type_name(const Lang& lang, std::uint8_t kind);
// The name of size 2, 1 or 0 by bits 2 and 1 of the improvement word (the
// classic text of that improvement bit), else "Station".
std::string station_size_name(const Lang& lang, std::uint32_t improvements);
// The classic text number naming building type t: 920 + t below 38, else
// 2972 + t.
constexpr std::uint32_t building_type_name_number(std::uint8_t type) {
    return type < 38 ? 920u + type : 2972u + type;
}
// The classic name of building type t; none when no classic text table is
// loaded or it has no such text. A text that exists may be empty.
std::optional<std::string> building_type_name(const Lang& lang, std::uint8_t type);
// That name (even empty), else "Building <type>".
std::string industry_type_name(const Lang& lang, std::uint8_t type);
// Entry `size_class` of CITY_SIZE when not empty, else "Class <n>".
std::string city_size_name(const Lang& lang, std::uint8_t size_class);
// One label per existing entry of the building types first..last (inclusive):
// "<name>[ (disabled)]   [<group>]".
std::vector<std::string> industry_weight_label(const formats::Map& map,
                                               const formats::ExeTables& data, const Lang& lang,
                                               std::uint32_t first, std::uint32_t last);

}  // namespace kelbo::game
