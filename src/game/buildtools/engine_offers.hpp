#pragma once
// Which engine types a company can buy at a date, and at what price.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/exe/exe_tables.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

struct EngineOffer {
    std::string short_name;
    std::int32_t engine = 0;
    std::int32_t top_speed = 0;    // miles per hour
    std::int32_t power = 0;        // engine row byte 24
    std::int32_t reliability = 0;  // engine row byte 8
    std::int32_t fuel_rate = 0;    // engine row byte 36
    std::int32_t price = 0;
    std::int32_t running_cost = 0;
    std::uint16_t first_year = 0;
    std::uint8_t kind = 0;  // 0 steam, 1 diesel, 2 electric
    friend bool operator==(const EngineOffer&, const EngineOffer&) = default;
};

// The first and last year of sale of the engine's car type.
std::pair<std::uint16_t, std::uint16_t> engine_service_years(const formats::ExeTables& tables,
                                                             std::int32_t engine);
// A negative summed modifier forbids the engine, a positive one offers it
// at any date; otherwise it needs its row, the map's leave and its years
// (from month 6 of its first year).
bool engine_purchasable(const formats::ExeTables& tables, const sim::Sim& sim, std::int32_t engine,
                        std::int32_t company, std::int32_t year, std::int32_t month);
// The purchasable engines by first year of sale, then engine index.
std::vector<EngineOffer> purchasable_engines(const formats::ExeTables& tables, const sim::Sim& sim,
                                             std::int32_t company, std::int32_t year,
                                             std::int32_t month);
bool electric_engine_available(const formats::ExeTables& tables, const sim::Sim& sim,
                               std::int32_t company, std::int32_t year, std::int32_t month);
// The bytes first..end (exclusive) of car type row `car_type`, up to a NUL,
// appended to `text` as Latin-1.
std::string append_exe_record_name(const formats::ExeTables& tables, std::uint32_t car_type,
                                   std::size_t first, std::size_t end, std::string text);

}  // namespace kelbo::game
