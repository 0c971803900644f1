#pragma once
// What each value token of the rule language reads of the running game, the
// goodwill, net worth and network tests behind some of them, and the text
// forms of numbers in rule messages.

#include <cstdint>
#include <string>

#include "formats/map/map.hpp"

namespace kelbo::sim {

struct Sim;

// The ruleset fixes the values read.
inline constexpr std::uint64_t FIX_SCENARIO_PLAYER_ID = 0x40;
inline constexpr std::uint64_t FIX_SCENARIO_INDUSTRY_PROFITS_THIS_YEAR = 0x80;
inline constexpr std::uint64_t FIX_SCENARIO_COMPANY_DEBT = 0x100;
inline constexpr std::uint64_t FIX_GOODWILL_AGE = 0x200;

// The value of token `token` with parameter `p` for company `b`, player `c`
// and territory `d` at minute `now`; 0 for records that are missing or too
// short, for subjects of 0 and for parameters beyond their tables.
std::int64_t scenario_value(Sim& sim, std::int32_t now, std::int32_t token, std::int32_t p,
                            std::uint32_t b, std::int32_t c, std::int32_t d);

// 0..10000; territory 0 for the whole company.
std::int32_t company_goodwill(const Sim& sim, std::int32_t now, std::uint32_t company,
                              std::int32_t territory);
double person_net_worth(const Sim& sim, std::int32_t now, std::int32_t person);

// Whether one track network holds a station of each side: in territories t
// and u, or in territory t and of city `city`; the company's stations only,
// or every station.
bool company_territories_connected(const Sim& sim, std::uint32_t company, std::int32_t t,
                                   std::int32_t u);
bool company_territory_city_connected(const Sim& sim, std::uint32_t company, std::int32_t t,
                                      std::int32_t city);
bool territories_connected(const Sim& sim, std::int32_t t, std::int32_t u);
bool territory_city_connected(const Sim& sim, std::int32_t t, std::int32_t city);

// "$1,234", "-$123,456K" ...: |v| taken in 64 bits.
std::string format_message_money(std::int32_t v);
// A count of at least 0 in at most `width` characters where it can, with K or
// M for thousands or millions; "Error" from 10^12.
std::string format_count_abbrev(double x, std::size_t width);

// Stations whose removed mark is 0 and whose visited byte is set; records too
// short for the byte do not count.
std::int64_t stations_visited(const formats::Map& map);

}  // namespace kelbo::sim
