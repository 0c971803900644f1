#pragma once
// What every information document is built from: the running game's Sim,
// the classic data record, the language and the date of the game clock.

#include <cstdint>
#include <optional>

#include "game/info/places/pick.hpp"

#include "formats/exe/exe_tables.hpp"
#include "game/settings/lang.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

struct App;

struct InfoCtx {
    const sim::Sim& sim;
    const formats::ExeTables& data;
    const Lang& lang;
    std::uint16_t year = 0;  // clock / 483840, cut to 16 bits
    std::uint8_t month = 1;  // 1..12
    std::uint8_t day = 1;    // 1..28
    std::int32_t minutes = 0;

    // The date fields of a clock in minutes since the start of year 0.
    static InfoCtx at(const sim::Sim& sim, const formats::ExeTables& data, const Lang& lang,
                      std::int32_t minutes);
};

// Whether the save has the full record layout (layout word 0x2348 or
// above); an older save shows names and positions only.
inline bool full_layout(const InfoCtx& ctx) {
    return ctx.sim.map.version >= formats::MAP_VERSION_2348;
}

// Only in a game with a Sim and the classic data record.
std::optional<InfoCtx> info_ctx(const App& app);
// The map picking context at the running game's date; none without its Sim
// and data.
std::optional<PickContext> pick_context(const App& app);

}  // namespace kelbo::game
