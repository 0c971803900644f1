/*
 * Answers a question about a map tile or an industry with a message box pushed onto the App's
 * dialogs. For a tile, the entry point picks what lies there and passes it to the building,
 * station, city or terrain box, with terrain as the fallback. For a building, the facts are first
 * gathered from its map record, the data tables and the session, and a separate function then
 * turns them into text and buttons without needing the App. The simulation is only read, through
 * const references.
 */
#include "game/state/info_ui/building_info.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/map/map_blocks.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/buildtools/building_price.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/places/info_cities.hpp"
#include "game/info/record_names.hpp"
#include "game/info/transport/info_stations.hpp"
#include "game/options/options_actions.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/dialog_content.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/overview/tile_queries.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/world/world.hpp"
#include "ui/text/text_case.hpp"

namespace kelbo::game {

namespace {

using IR = sim::IndustryRecord;

// Whether an industry type may be owned: one byte per type in the data image.
constexpr std::uint32_t TRADABLE_TYPE_VA = 0x535C39;
// Distance between the flags of neighbouring types: type 5 is read 195 bytes past the first.
constexpr std::uint32_t TRADABLE_TYPE_STRIDE = 39;
// The trade mode the map's state block must hold before a Buy or Sell button is considered.
constexpr std::uint8_t TRADE_MODE_INDUSTRIES = 2;

// Inclusive lower bounds in ascending order. Five bounds separate six levels, so LEVEL_TEXTS needs
// one entry more than this table.
constexpr std::array<std::uint16_t, 5> LEVEL_FLOORS = {75, 100, 125, 150, 180};
constexpr std::array<std::string_view, 6> LEVEL_TEXTS = {
    "Poor", "Mediocre", "Good", "Lucrative", "Very Lucrative", "Gushing Cash"};
// Indexed by the two low bits of the rights byte, so it must have four entries.
constexpr std::array<std::string_view, 4> ACCESS_TEXTS = {"None", "Train running only",
                                                          "Track laying only", "Full"};

// A u16 field of a record that may end inside it: the bytes present, the
// missing high byte read as 0.
std::optional<std::uint16_t> u16_cut(formats::ByteView bytes,
                                     formats::Field<IR, std::uint16_t> field) {
    // A record ending right before the field has no value at all, while one ending after its low
    // byte still gives a number from 0 to 255.
    if (bytes.size() <= field.at) return std::nullopt;
    const std::uint16_t high = bytes.size() > field.at + 1 ? bytes[field.at + 1] : 0;
    return static_cast<std::uint16_t>(bytes[field.at] | high << 8);
}

std::string line(std::string caption, const std::string& value) {
    return caption + ": " + value;
}

std::string xy_line(const App& app, std::int32_t x, std::int32_t y) {
    return tr(app.lang, "X,Y: ") + std::to_string(x) + ", " + std::to_string(y);
}

MessageButton ok_button(const Lang& lang) {
    return message_button(lng_text(lang, 451, "OK"), ButtonAction::Close);
}

std::string owner_none(const Lang& lang) {
    return lng_text(lang, 2332, "Owned by no one");
}

// A station whose record is not found, or whose owner is zero or negative, is shown as owned by no
// one.
void station_box(App& app, const InfoCtx& ctx, std::int32_t station, std::int32_t x,
                 std::int32_t y) {
    const auto r = sim::find_record<sim::StationRecord>(ctx.sim.map, station);
    const std::int32_t owner = r ? r->get_or_zero(sim::StationRecord::owner) : 0;
    const std::string owner_text = owner > 0 ? company_name(ctx.sim, owner) : owner_none(app.lang);
    app.push_dialog(
        message_box_dialog(info_station(ctx, station).title,
                           line(tr(app.lang, "Ownership"), owner_text) + "\n" + xy_line(app, x, y),
                           {ok_button(app.lang)}));
}

void terrain_box(App& app, const sim::Sim& sim, std::int32_t x, std::int32_t y) {
    const formats::Map& map = sim.map;
    // Must come before the tile index is formed, as coordinates outside the map would read past
    // the tile array. Nothing is shown for them.
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= map.width ||
        static_cast<std::uint32_t>(y) >= map.height)
        return;
    const std::string terrain = terrain_name(app.lang, sim::tile_terrain_type(map, x, y));
    // The tile's byte is the territory's index, the key of the rights.
    const std::uint8_t index =
        map.tiles[static_cast<std::size_t>(y) * map.width + static_cast<std::size_t>(x)].get(
            formats::TileFields::territory);
    auto territory = tile_territory(sim, index);
    // A territory without a name counts as none, which also removes the access line further down.
    if (territory && territory->second.empty()) territory.reset();
    std::vector<std::string> lines = {
        line(tr(app.lang, "Type of Terrain"), terrain),
        line(lng_text(app.lang, 2325, "Territory"),
             territory ? territory->second : lng_text(app.lang, 2326, "None"))};
    // Maps older than this version give no player company here, so the line about access rights is
    // left out for them.
    const auto player =
        map.version >= formats::MAP_VERSION_2348 ? player_company_id(app) : std::nullopt;
    // The rights are looked up by the territory's key, the first of the pair, not by its name.
    if (player && territory)
        lines.push_back(line(tr(app.lang, "Your Access Rights"),
                             access_rights_text(app.lang, company_territory_rights(
                                                              sim, *player, territory->first))));
    lines.push_back(xy_line(app, x, y));
    std::string text;
    for (const std::string& l : lines)
        text += (text.empty() ? "" : "\n") + l;
    app.push_dialog(
        message_box_dialog(tr(app.lang, "Terrain"), std::move(text), {ok_button(app.lang)}));
}

}  // namespace

// Joins the names with commas and capitalises only the first, as in "Coal, iron". The capital is
// applied only to an ASCII first byte, because changing one byte of a longer UTF-8 sequence would
// corrupt the letter.
std::string cargo_list_text(const std::vector<std::uint8_t>& cargos, const Lang& lang) {
    std::string text;
    for (const std::string& name : cargo_names(cargos, lang))
        text += (text.empty() ? "" : ", ") + name;
    if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80)
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// The fallback carries the number as given, so terrain 20 reads "Terrain 20", and a type 18 whose
// section text is absent would not be shown as 13.
std::string terrain_name(const Lang& lang, std::uint32_t terrain) {
    // Type 18 is named as type 13; types past 13 have no classic name.
    const std::uint32_t k = terrain == 18 ? 13 : terrain;
    const std::string fallback = tr_fmt(lang, "Terrain %1", {std::to_string(terrain)});
    return k > 13 ? fallback : lng_section_text(lang, "TERRAIN_TYPES", k, fallback);
}

// Counts the floors reached, which equals the level because they ascend. A value of 130 passes 75,
// 100 and 125 and gives 3, "Lucrative"; 74 gives 0 and 180 gives 5.
std::uint8_t profitability_level(std::uint16_t value) {
    std::uint8_t level = 0;
    for (const std::uint16_t floor : LEVEL_FLOORS)
        if (value >= floor) ++level;
    return level;
}

// The six level texts have consecutive numbers from 2466, so level 3 uses 2469.
std::string profitability_text(const Lang& lang, std::uint16_t value) {
    const std::uint8_t level = profitability_level(value);
    return lng_text(lang, 2466 + level, LEVEL_TEXTS[level]);
}

// The mask keeps the index within the four texts whatever the higher bits hold: rights 7 read as
// level 3, "Full". Level 0 shares text 2326 with the terrain box's missing territory.
std::string access_rights_text(const Lang& lang, std::uint8_t rights) {
    const std::uint8_t level = rights & 3;
    return lng_text(lang, 2326 + level, ACCESS_TEXTS[level]);
}

// Works from the facts alone. Supplies and demands each get a line only if they have entries, and
// a single sentence stands in when both are empty.
MessageBoxDialog building_box(const Lang& lang, const BuildingFacts& f) {
    std::string text = line(tr(lang, "Ownership"), f.owner_text);
    text += "\n" +
            line(lng_text(lang, 2333, "Profitability"), profitability_text(lang, f.profitability));
    text += "\n" + line(lng_text(lang, 2334, "Purchase Price"), format_money(f.price));
    if (!f.cargos.supplied.empty())
        text +=
            "\n" + line(lng_text(lang, 151, "Supplies"), cargo_list_text(f.cargos.supplied, lang));
    if (!f.cargos.demanded.empty())
        text +=
            "\n" + line(lng_text(lang, 152, "Demands"), cargo_list_text(f.cargos.demanded, lang));
    if (f.cargos.supplied.empty() && f.cargos.demanded.empty())
        text += "\n" + tr(lang, "Nothing is supplied or demanded here.");
    // Selling and buying use the same action and differ in the argument after it, 0 to sell and 1
    // to buy, followed by the industry id. The OK button comes last and is there in every case.
    std::vector<MessageButton> buttons;
    // The buttons only ask: the trade checks owner, rights, price and cash
    // again when it runs.
    if (f.trade == BuildingFacts::Trade::Sell)
        buttons.push_back(
            message_button(lng_text(lang, 2337, "Sell"), ButtonAction::BuyBuilding, 0, f.id));
    if (f.trade == BuildingFacts::Trade::Buy)
        buttons.push_back(
            message_button(lng_text(lang, 2335, "Buy"), ButtonAction::BuyBuilding, 1, f.id));
    buttons.push_back(ok_button(lang));
    const std::string name =
        lng_text(lang, 920 + std::uint32_t{f.industry_type}, std::to_string(f.industry_type));
    return message_box_dialog(tr_fmt(lang, "Building %1", {name}), std::move(text),
                              std::move(buttons));
}

// Shows nothing without a running simulation, loaded data tables, a positive id and a matching
// record. `offer_trade` only permits a trade button; the conditions near the end still decide.
void building_info_dialog(App& app, std::int32_t industry, bool offer_trade) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim || !app.data_tables || industry <= 0) return;
    const sim::Sim& sim = *g->world.sim;
    const auto r = sim::find_record<IR>(sim.map, industry);
    if (!r) return;
    const formats::ByteView bytes = r->bytes();
    const auto player =
        sim.map.version >= formats::MAP_VERSION_2348 ? player_company_id(app) : std::nullopt;
    // Integer division drops the part of the clock that lies within the year.
    const std::int32_t year = g->world.clock / 483840;

    BuildingFacts f;
    f.id = static_cast<std::uint32_t>(industry);
    f.industry_type = r->get_or_zero(IR::industry_type);
    f.profitability = u16_cut(bytes, IR::profitability).value_or(0);
    // The owner is there only in records of the full layout's length.
    const auto owner_field = formats::Field<IR, std::uint16_t>{IR::owner.at};
    const std::optional<std::uint16_t> owner = u16_cut(bytes, owner_field);
    // An absent owner and an owner of 0 mean the same, here and in the choice of trade below.
    if (!owner || *owner == 0)
        f.owner_text = owner_none(app.lang);
    else
        f.owner_text = company_name(sim, *owner);
    // Company 0 stands for having no player company when the price is worked out.
    f.price = building_purchase_price(*app.data_tables, sim, player.value_or(0), industry);
    f.cargos = industry_cargo_lists(sim::map_industry_type_rows(sim.map, &*app.data_tables),
                                    f.industry_type, year);

    const formats::StateBlock::U8 trade_mode = formats::StateBlock::industry_trade_mode;
    const auto state = sim::state_block(sim.map);
    // Past the data image the flag reads 0: no trade.
    const std::uint8_t tradable =
        app.data_tables->data_image
            .u8_at(TRADABLE_TYPE_VA + TRADABLE_TYPE_STRIDE * std::uint32_t{f.industry_type})
            .value_or(0);
    // A trade needs all of these at once: the caller's permission, a player company, the right
    // mode, a nonzero trade setting and a type flag of exactly 1. An unowned building can then be
    // bought and the player's own sold; one owned by another company leaves `trade` at its
    // default.
    if (offer_trade && player && state.get_or_zero(trade_mode) == TRADE_MODE_INDUSTRIES &&
        state.get_or_zero(formats::StateBlock::industry_trade) != 0 && tradable == 1) {
        if (!owner || *owner == 0)
            f.trade = BuildingFacts::Trade::Buy;
        else if (*owner == *player)
            f.trade = BuildingFacts::Trade::Sell;
    }
    app.push_dialog(building_box(app.lang, f));
}

// Each handled kind returns after its own box, so at most one dialog is pushed per call. Leaving
// the switch by `break` leads to the terrain box.
void terrain_info_dialog(App& app, std::int32_t x, std::int32_t y) {
    const GameSession* g = app.game();
    if (!g || !g->world.sim) return;
    const sim::Sim& sim = *g->world.sim;
    const std::optional<InfoCtx> ctx = info_ctx(app);
    // Both contexts are needed to pick an entity; if either is absent the tile is described as
    // terrain only.
    if (const auto pick = pick_context(app); ctx && pick) {
        const PickedEntity what = pick_entity_at(*pick, x, y);
        switch (what.kind) {
            case PickedEntity::Kind::Industry:
                // The tile query never offers a trade, so the building box opened from here has
                // just its OK button.
                building_info_dialog(app, what.id, false);
                return;
            case PickedEntity::Kind::Station:
                station_box(app, *ctx, what.id, x, y);
                return;
            case PickedEntity::Kind::City:
                // A city may be picked for a tile that no object covers; such a tile is described
                // by its terrain instead.
                if (object_covers_tile(sim, x, y)) {
                    app.push_dialog(message_box_dialog(info_city(*ctx, what.id).title,
                                                       xy_line(app, x, y), {ok_button(app.lang)}));
                    return;
                }
                break;
            case PickedEntity::Kind::Territory:
            case PickedEntity::Kind::Nothing:
                break;
        }
    }
    terrain_box(app, sim, x, y);
}

}  // namespace kelbo::game
