/*
 * Picks, reshapes and names data for the dialogs, returning new values and leaving what it gets by
 * reference unchanged. The functions keep no state between calls and do not call one another, so
 * their order is free. The results feed other code: car_cargo_kinds fills the consist editor's add
 * buttons, and message_box_buttons numbers the buttons of a message box.
 */
#include "game/state/dialogs/dialog_content.hpp"
#include "game/info/classic_names.hpp"

#include <algorithm>
#include <compare>

#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"

namespace kelbo::game {

namespace {

// The cargo ids that cars (class 2) are built for, below the 44 cargos.
constexpr std::uint8_t CAR_CLASS = 2;
// The highest cargo, 43, added to CONSIST_ADD_ID gives 11273, which is CONSIST_ADD_LAST_ID; a
// larger limit would leave that id range.
constexpr std::uint8_t CARGO_LIMIT = 44;

}  // namespace

std::vector<InfoBlock> income_tables(const std::vector<InfoBlock>& blocks) {
    std::vector<InfoBlock> out;
    for (const InfoBlock& block : blocks) {
        const auto* table = std::get_if<InfoTable>(&block);
        // The column count is checked before columns 0 and 2 are read below.
        if (!table || table->columns.size() != 4) continue;
        // The row ids are copied whole, so a row must be pushed for every source row, even an
        // empty one, to stay in step with them.
        InfoTable cut{table->title, {table->columns[0], table->columns[2]}, {}, table->row_ids};
        cut.rows.reserve(table->rows.size());
        for (const auto& row : table->rows) {
            // A row holds a cell for every column; a short one keeps what it has.
            std::vector<std::string> cells;
            if (row.size() > 0) cells.push_back(row[0]);
            if (row.size() > 2) cells.push_back(row[2]);
            cut.rows.push_back(std::move(cells));
        }
        out.emplace_back(std::move(cut));
    }
    return out;
}

std::vector<InfoBlock> first_pairs_block(const std::vector<InfoBlock>& blocks, std::size_t n) {
    std::vector<InfoBlock> out;
    for (const InfoBlock& block : blocks) {
        // Tested before a block is added, so n 0 gives an empty list and a large n gives all the
        // Pairs blocks.
        if (out.size() >= n) break;
        if (std::holds_alternative<InfoPairs>(block)) out.push_back(block);
    }
    return out;
}

std::vector<std::pair<std::uint8_t, std::string>> car_cargo_kinds(const InfoCtx& ctx) {
    std::vector<std::uint8_t> ids;
    for (const formats::CarTypeEntry& car : ctx.data.car_types)
        if (car.kind == CAR_CLASS && car.cargo < CARGO_LIMIT) ids.push_back(car.cargo);
    // unique drops only equal neighbours, so the ids must be sorted first; several car types may
    // carry the same cargo.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<std::pair<std::uint8_t, std::string>> out;
    for (const std::uint8_t id : ids) {
        std::string name = cargo_name(ctx.lang, id);
        // The empty test comes first because back() needs a character. Cargo 12 is dropped if its
        // name equals the translated "cargo %1" filled with 12, or ends in a digit.
        const bool real = !name.empty() &&
                          name != tr_fmt(ctx.lang, "cargo %1", {std::to_string(id)}) &&
                          !(name.back() >= '0' && name.back() <= '9');
        if (real) out.emplace_back(id, std::move(name));
    }
    return out;
}

std::vector<std::string> cargo_names(const std::vector<std::uint8_t>& cargos, const Lang& lang) {
    std::vector<std::string> out;
    out.reserve(cargos.size());
    for (const std::uint8_t id : cargos)
        out.push_back(cargo_classic_name(lang, id));
    return out;
}

std::vector<std::pair<std::string, std::uint32_t>> message_box_buttons(
    const std::vector<std::string>& texts, std::uint32_t first) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    out.reserve(texts.size());
    // The id follows the place in the list, so the order of the texts decides which button a click
    // means: with first 0 the third text gets 712.
    for (std::size_t i = 0; i < texts.size(); ++i)
        out.emplace_back(texts[i], MESSAGE_BUTTON_FIRST_ID + first + static_cast<std::uint32_t>(i));
    return out;
}

std::vector<EngineListEntry> engine_names_closure(std::vector<EngineListEntry> entries,
                                                  const formats::DataImage& image,
                                                  const Lang& lang) {
    // Types above 0xFF get a dash, since the cast to a byte would turn 0x105 into type 5 and show
    // a wrong engine's name.
    for (EngineListEntry& e : entries)
        e.text = e.engine_type > 0xFF
                     ? std::string("-")
                     : engine_name(image, lang, static_cast<std::uint8_t>(e.engine_type));
    return entries;
}

std::pair<std::int32_t, float> station_ids_closure(const std::vector<std::int32_t>& ids,
                                                   std::pair<std::int32_t, float> start,
                                                   std::pair<float, float> point,
                                                   const formats::Map& map) {
    // The distance in start is also a limit: with {0, 25} only a station less than 5 tiles away is
    // taken, otherwise start comes back unchanged.
    std::pair<std::int32_t, float> best = start;
    for (const std::int32_t id : ids) {
        if (id <= 0) continue;
        const auto s = sim::find_record<sim::StationRecord>(map, static_cast<std::uint32_t>(id));
        if (!s) continue;
        const float dx =
            static_cast<float>(s->get_or_zero(sim::StationRecord::station_x)) - point.first;
        const float dy =
            static_cast<float>(s->get_or_zero(sim::StationRecord::station_y)) - point.second;
        const float d = dx * dx + dy * dy;
        // strong_order ranks every float, NaN included, where a plain comparison with NaN would be
        // false either way. Of two stations at squared distance 9, the first in ids stays.
        if (std::strong_order(d, best.second) < 0) best = {id, d};
    }
    return best;
}

}  // namespace kelbo::game
