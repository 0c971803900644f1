#pragma once
// The classic tables and constants of the synthetic executable that the
// rules read beside the engines: track shapes, construction prices, the
// economy's factors, payments, cargos with their cars, the building and
// industry types of towns and stations, station improvements, train motion
// and the personas; and the texts of default2.lng that name them. Values a
// railroad of the 1800s and 1900s would have: track on clear land some
// thousands of dollars a tile, stations tens of thousands, a carload of
// passengers a few thousand.
//
//   test::ExeImageBuilder exe;
//   support::write_classic_tables(exe);
//   support::LngWriter texts;
//   support::add_classic_texts(texts);

#include <array>
#include <cstdint>
#include <string_view>

#include "support/exe_image_builder.hpp"
#include "support/lng_writer.hpp"

namespace kelbo::support {

// Cargo ids of the cargo table.
inline constexpr std::uint8_t CARGO_PASSENGERS = 0;
inline constexpr std::uint8_t CARGO_MAIL = 1;
inline constexpr std::uint8_t CARGO_GRAIN = 3;
inline constexpr std::uint8_t CARGO_LOGS = 12;
inline constexpr std::uint8_t CARGO_LUMBER = 13;
inline constexpr std::uint8_t CARGO_COAL = 15;
inline constexpr std::uint8_t CARGO_GOODS = 17;

// Building types: the stations are size x 8 + the direction their building
// stands from the track; then the houses and the town buildings.
inline constexpr std::uint32_t STATION_SIZES = 3;
constexpr std::uint32_t station_type(std::uint32_t size, std::uint32_t direction) {
    return 8 * size + (direction & 7);
}
inline constexpr std::uint32_t HOUSE_FIRST = 25, HOUSE_LAST = 32;
inline constexpr std::uint32_t TOWN_HALL_FIRST = 90, TOWN_HALL_LAST = 97;
inline constexpr std::uint32_t COMMERCE_FIRST = 98, COMMERCE_LAST = 113;
// The industry kinds of the houses and of the larger town buildings.
inline constexpr std::uint8_t KIND_HOUSE = 18;
inline constexpr std::uint8_t KIND_TOWN_BUILDING = 39;

// The station sizes' base prices (small, medium, large).
inline constexpr std::array<std::int32_t, STATION_SIZES> STATION_PRICES{25000, 50000, 100000};

// The station improvements on offer: the three sizes (bits 0..2) and the
// buildings a station may add, by improvement index, with their names and
// descriptions in the text table (numbers 1043 + index and 1076 + index).
struct ClassicImprovement {
    std::uint32_t index;
    std::int32_t price;
    std::int32_t first_year, last_year;
    std::uint32_t exclusion;  // bits of the improvements that rule it out
    std::string_view name;
    std::string_view description;
};
inline constexpr std::uint16_t IMPROVEMENT_NAME_TEXT = 1043, IMPROVEMENT_DESCRIPTION_TEXT = 1076;
extern const std::array<ClassicImprovement, 14> CLASSIC_IMPROVEMENTS;

// The five-letter code of car row k: the name of its sprites and pictures.
std::string_view classic_car_code(std::uint32_t k);
// The car rows that carry cargo, by cargo id (row 0 for a cargo without).
std::uint32_t classic_car_row(std::uint8_t cargo);

// The building type of an industry kind's works (a house for a kind
// without one).
std::uint32_t classic_industry_building(std::uint8_t kind);

// Writes every table and constant above into the executable's data area.
void write_classic_tables(test::ExeImageBuilder& exe);

// The texts of those tables: cargo, terrain, town and station names, the
// improvements, the engine figures' words, the personas and the managers.
void add_classic_texts(LngWriter& texts);

}  // namespace kelbo::support
