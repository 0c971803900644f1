#pragma once
// What the in-game dialogs cut out of, or derive from, data that other
// screens build: parts of a company's finance page, the cargos offered for
// cars or named in a building's box, the message box's button ids, engine
// names of the fleet lists and the nearest station to a point. Each is a
// pure function of its inputs.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/exe/data_image.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/info/classic_names.hpp"
#include "game/info/documents.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/places/industry_cargo_lists.hpp"
#include "game/info/record_names.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

// The Income tab: the 4-column tables of the page's blocks, each cut to its
// columns 0 and 2; every other block is dropped.
std::vector<InfoBlock> income_tables(const std::vector<InfoBlock>& blocks);

// The first `n` Pairs blocks, in order.
std::vector<InfoBlock> first_pairs_block(const std::vector<InfoBlock>& blocks, std::size_t n);

// The cargos that cars are offered for, ascending, each with its name; a
// cargo without a real name (empty, the fallback, or ending in a digit) is
// left out.
std::vector<std::pair<std::uint8_t, std::string>> car_cargo_kinds(const InfoCtx& ctx);

// The classic name of each cargo, in order.
std::vector<std::string> cargo_names(const std::vector<std::uint8_t>& cargos, const Lang& lang);

// The i-th text becomes the button with id 710 + first + i.
std::vector<std::pair<std::string, std::uint32_t>> message_box_buttons(
    const std::vector<std::string>& texts, std::uint32_t first);

// An entry of the fleet and purchase lists: its text and engine type, and
// three numbers the list carries along.
struct EngineListEntry {
    std::string text;
    std::uint32_t engine_type = 0;
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t c = 0;
    friend bool operator==(const EngineListEntry&, const EngineListEntry&) = default;
};
// The entries with their engine type's name as their text, in order.
std::vector<EngineListEntry> engine_names_closure(std::vector<EngineListEntry> entries,
                                                  const formats::DataImage& image,
                                                  const Lang& lang);

// The station of `ids` nearest to the point, by squared tile distance in
// f32, starting from `start`: a station replaces the best pair only when
// strictly nearer in the total order of floats, so ties keep the earlier
// one; ids of 0 or below and missing records are skipped.
std::pair<std::int32_t, float> station_ids_closure(const std::vector<std::int32_t>& ids,
                                                   std::pair<std::int32_t, float> start,
                                                   std::pair<float, float> point,
                                                   const formats::Map& map);

}  // namespace kelbo::game
