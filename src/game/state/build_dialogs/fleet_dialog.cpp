/*
 * Draws the Fleet Management dialog and does the counting and pricing behind it. draw_fleet_dialog
 * lays out the frame, packs the measures into a FleetFrame and hands that to the drawer of the
 * chosen tab. The fleet count and the rule for eligible trains also serve the click handling, so
 * the number shown and the status texts rest on the same figures. Each model row carries its
 * engine in its id: replace_model_row_id and new_model_row_id write it, fleet_model_of_id reads it
 * back, and the three must change together.
 */
#include "game/state/build_dialogs/fleet_dialog.hpp"

#include <algorithm>
#include <limits>

#include "game/app/app.hpp"
#include "game/buildtools/owned_records.hpp"
#include "game/info/classic_names.hpp"
#include "game/state/build_dialogs/dialog_blocks.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/consist_templates.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t FD_GOLD = 0xFF6AC2E6;
constexpr std::uint32_t FD_CREAM = 0xFFC8E4EE;
constexpr std::uint32_t FD_CLOSE = 5199, FD_TAB = 5200, FD_ALL_MODELS = 5210;
// The low ranges lie end to end: replace ids run from 5211 to 5239, new model ids from 5240 to
// 5269, and 5270 is the Replace Fleet button. Engines above 28 or 29 find no room there and take
// ids counted from 5500 or 5600.
constexpr std::uint32_t FD_REPLACE_LOW = 5211, FD_NEW_LOW = 5240;
constexpr std::uint32_t FD_REPLACE_HIGH = 5500, FD_NEW_HIGH = 5600;
constexpr std::uint8_t FD_LAST_LOW_REPLACE = 28, FD_LAST_LOW_NEW = 29;
constexpr std::uint8_t FD_ENGINE_TYPES = 0x80;  // an engine byte from 0x80 up is no engine
constexpr std::uint32_t FD_REPLACE_FLEET = 5270, FD_TEMPLATE = 5275;
constexpr std::uint32_t FD_ALL_STOPS = 5286, FD_NEXT_STOP = 5287, FD_TO_FLEET = 5288;
constexpr std::size_t FD_REPLACE_ROWS = 6, FD_NEW_ROWS = 7;

// Sizes are kept at 1 or more, because a row height such as 24 * s - 2 turns negative at a small
// scale: s = 0.05 gives -0.8.
ui::Placement fleet_box(float x, float y, float w, float h,
                        ui::Anchor anchor = ui::Anchor::TopLeft) {
    return {x, y, std::max(w, 1.0f), std::max(h, 1.0f), anchor};
}

// The measures and the tree that both tabs share for one drawing. s is the scale that the layout's
// figures are multiplied by, col_w the width of a column and col2_x the left edge of the second.
// It holds references, so it must not outlive the draw call.
struct FleetFrame {
    App& app;
    ui::UiTree& tree;
    ui::NodeIndex root;
    float s, dw, dh, col_w, col2_x;

    void label(std::string text, float factor, std::uint32_t colour, ui::Placement at) const {
        tree.add_child(
            root,
            ui::Label{std::move(text), dialog_font(1, factor), colour, false, ui::TextAlign::Left},
            at);
    }
    void toggle(std::string text, float factor, std::uint32_t id, bool selected,
                ui::Placement at) const {
        tree.add_child(root,
                       ui::ToggleButton{std::move(text), dialog_font(1, factor), id, selected}, at);
    }
    void button(std::string text, float factor, std::uint32_t id, bool enabled,
                ui::Placement at) const {
        tree.add_child(
            root, ui::Button{std::move(text), ui::kNoShortcut, dialog_font(1, factor), id, enabled},
            at);
    }
    std::string trains_text(std::uint64_t n) const {
        return tr_count(app.lang, static_cast<std::int64_t>(n), "(%1 train)", "(%1 trains)");
    }
};

// The engine type of a car type, from the car table; none for a car that is
// no engine or a type past the data image.
std::optional<std::uint8_t> fd_car_type_engine(const formats::ExeTables& tables,
                                               std::uint8_t car_type) {
    const auto e = tables.data_image.u8_at(formats::car_row_va(car_type) + formats::CAR_ENGINE);
    if (!e || *e >= FD_ENGINE_TYPES) return std::nullopt;
    return *e;
}

std::string fd_model_name(const FleetFrame& f, std::uint8_t engine) {
    // The lookup follows data_tables without a test of its own, so it relies on
    // ready_player_company having succeeded. Otherwise the row reads like "Engine 12".
    if (ready_player_company(f.app)) return engine_type_name(f.app, *f.app.data_tables, engine);
    return "Engine " + std::to_string(engine);
}

void draw_bulk_replace(const FleetFrame& f, const FleetDialog& d) {
    const float s = f.s;
    const FleetCount count = count_fleet(f.app, d.company);
    f.label(tr(f.app.lang, "Replace Model:"), 0.9f * s, FD_GOLD,
            fleet_box(14 * s, 72 * s, f.col_w, 20 * s));
    f.toggle(tr(f.app.lang, "All Models") + " " + f.trains_text(count.total), 0.8f * s,
             FD_ALL_MODELS, d.model_chosen == 0, fleet_box(14 * s, 96 * s, f.col_w, 24 * s - 2));
    // Row 0 is taken by All Models, so the models start at 1. The third model, for instance, sits
    // at 96 + 3 * 24 = 168, times the scale. Models after the sixth get no row, but All Models
    // still counts their trains.
    std::size_t k = 1;
    for (const auto& [engine, n] : count.by_engine) {
        if (k > FD_REPLACE_ROWS) break;
        f.toggle(fd_model_name(f, engine) + " " + f.trains_text(n), 0.8f * s,
                 replace_model_row_id(engine), d.model_chosen != 0 && d.replace_model == engine,
                 fleet_box(14 * s, 96 * s + static_cast<float>(k) * 24 * s, f.col_w, 24 * s - 2));
        ++k;
    }

    f.label(tr(f.app.lang, "New Model:"), 0.9f * s, FD_GOLD,
            fleet_box(f.col2_x, 72 * s, f.col_w, 20 * s));
    const std::vector<EngineOffer> offers = purchase_engine_list(f.app);
    std::optional<std::int64_t> price;
    for (std::size_t row = 0; row < offers.size(); ++row) {
        const EngineOffer& o = offers[row];
        const auto engine = static_cast<std::uint8_t>(o.engine);
        if (o.engine == d.new_model && !price) price = o.price;
        // Skips the drawing but not the loop: the chosen model may stand below the seventh row,
        // and its price is still needed for the cost line.
        if (row >= FD_NEW_ROWS) continue;
        f.toggle(
            fd_model_name(f, engine) + " - $" + std::to_string(o.price) + " (" +
                std::to_string(o.top_speed) + " mph)",
            0.78f * s, new_model_row_id(engine), d.new_model == engine,
            fleet_box(f.col2_x, 96 * s + static_cast<float>(row) * 24 * s, f.col_w, 24 * s - 2));
    }

    const std::uint64_t eligible = fleet_eligible_trains(count, d);
    const std::int32_t total = fleet_total_cost(price.value_or(0), eligible);
    // A company id beyond a byte names no company the World is asked about.
    const GameSession* g = f.app.game();
    // Without a session or with a company id above 255 the cash counts as 0.
    const double cash =
        g && d.company <= 0xFF ? g->world.company_cash(static_cast<std::uint8_t>(d.company)) : 0.0;
    f.label(
        tr_fmt(f.app.lang, "Eligible Trains: %1", {std::to_string(eligible)}) + "   " +
            tr_fmt(f.app.lang, "Cost per Engine: %1", {"$" + std::to_string(price.value_or(0))}) +
            "   " + tr_fmt(f.app.lang, "Total Cost: %1", {"$" + std::to_string(total)}),
        0.82f * s, FD_CREAM, fleet_box(14 * s, f.dh - 79 * s, f.dw - 28 * s, 20 * s));
    // The button needs at least one eligible train and cash for all of them: 3 trains at $40000
    // ask for $120000.
    f.button(tr(f.app.lang, "Replace Fleet"), 0.85f * s, FD_REPLACE_FLEET,
             eligible != 0 && static_cast<double>(total) <= cash,
             fleet_box(f.dw - 14 * s - 180 * s, f.dh - 55 * s, 180 * s, 32 * s));
}

void draw_consist_templates(const FleetFrame& f, const FleetDialog& d) {
    const float s = f.s;
    const std::vector<sim::ConsistTemplate> templates = sim::default_consist_templates();
    f.label(tr(f.app.lang, "Consist Templates"), 0.9f * s, FD_GOLD,
            fleet_box(14 * s, 72 * s, f.col_w, 20 * s));
    // Template i gets the id 5275 + i. fleet_management_event takes ten such ids, up to 5284, so a
    // longer list needs a wider range there.
    for (std::size_t i = 0; i < templates.size(); ++i)
        f.toggle(tr(f.app.lang, templates[i].name), 0.82f * s,
                 FD_TEMPLATE + static_cast<std::uint32_t>(i), d.template_index == i,
                 fleet_box(14 * s, 96 * s + static_cast<float>(i) * 28 * s, f.col_w, 28 * s - 2));
    if (!templates.empty()) {
        // An index past the list shows the first template in detail, while no row on the left is
        // marked.
        const sim::ConsistTemplate& shown =
            d.template_index < templates.size() ? templates[d.template_index] : templates.front();
        f.tree.add_child(f.root,
                         ui::Label{tr(f.app.lang, shown.name), dialog_font(2, 0.85f * s), FD_GOLD,
                                   false, ui::TextAlign::Left},
                         fleet_box(f.col2_x, 72 * s, f.col_w, 24 * s));
        // Cargo names are looked up only with a running world and loaded tables; otherwise the
        // line shows the bare number, like "Cargo 3".
        const bool names = f.app.game() && f.app.game()->world.sim && f.app.data_tables;
        for (std::size_t j = 0; j < shown.cargos.size(); ++j) {
            const std::uint8_t car = shown.cargos[j];
            const std::string name =
                names ? cargo_name(f.app.lang, car) : "Cargo " + std::to_string(car);
            f.label(std::to_string(j + 1) + ". " + name, 0.8f * s, FD_CREAM,
                    fleet_box(f.col2_x + 8 * s, 102 * s + static_cast<float>(j) * 24 * s,
                              f.col_w - 16 * s, 24 * s - 2));
        }
    }
    const float y = f.dh - 55 * s;
    // With one_train 0 there is no single train whose stops could be told apart, so one button for
    // the whole company takes the place of the two stop buttons.
    if (d.one_train == 0) {
        f.button(tr(f.app.lang, "Apply to Fleet"), 0.8f * s, FD_TO_FLEET, true,
                 fleet_box(f.col2_x, y, 200 * s, 30 * s));
    } else {
        f.button(tr(f.app.lang, "Apply to Next Stop"), 0.78f * s, FD_NEXT_STOP, true,
                 fleet_box(f.col2_x, y, 170 * s, 30 * s));
        f.button(tr(f.app.lang, "Apply to All Stops"), 0.78f * s, FD_ALL_STOPS, true,
                 fleet_box(f.col2_x + 176 * s, y, 170 * s, 30 * s));
    }
}

}  // namespace

// total counts every train of the company, by_engine only those whose head car leads to a known
// engine type. Of 5 trains with one lacking a head car, total is 5 and the models add up to 4.
// Without a world or the tables the count stays empty.
FleetCount count_fleet(const App& app, std::uint32_t company) {
    FleetCount out;
    const GameSession* g = app.game();
    if (!g || !g->world.sim || !app.data_tables) return out;
    const formats::Map& map = g->world.sim->map;
    for (const std::uint64_t id : map.pool(sim::TrainRecord::pool).order) {
        const auto t = sim::find_record<sim::TrainRecord>(map, id);
        // A company beyond 32 signed bits matches no train's field.
        if (!t || company > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
            t->get_or_zero(sim::TrainRecord::company) != static_cast<std::int32_t>(company))
            continue;
        ++out.total;
        // Zero or a negative number stands for no head car and is not looked up.
        const std::int32_t head = t->get_or_zero(sim::TrainRecord::head_car);
        const auto car = head > 0 ? sim::find_record<sim::CarRecord>(map, head) : std::nullopt;
        if (!car) continue;
        if (const auto engine =
                fd_car_type_engine(*app.data_tables, car->get_or_zero(sim::CarRecord::car_type)))
            ++out.by_engine[*engine];
    }
    return out;
}

std::uint64_t fleet_eligible_trains(const FleetCount& count, const FleetDialog& fleet) {
    const auto of = [&](std::uint8_t engine) {
        const auto it = count.by_engine.find(engine);
        return it == count.by_engine.end() ? std::uint64_t{0} : it->second;
    };
    // With All Models, the trains that already have the new model drop out: 10 trains, 3 of them
    // with it, leave 7. Trains of unknown engine stay in. The min keeps the unsigned subtraction
    // from wrapping below 0.
    if (fleet.model_chosen == 0) return count.total - std::min(count.total, of(fleet.new_model));
    // Replacing a model by itself would change nothing, so no train is eligible.
    if (fleet.replace_model == fleet.new_model) return 0;
    return of(fleet.replace_model);
}

// The cost is held within 32 signed bits instead of wrapping: 30000 trains at 100000 would make
// 3000000000 and give 2147483647.
std::int32_t fleet_total_cost(std::int64_t price, std::uint64_t trains) {
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    if (trains == 0 || price == 0) return 0;
    const auto n = static_cast<std::int64_t>(std::min<std::uint64_t>(trains, hi));
    // The product of two values within 32 bits fits in 64.
    const std::int64_t p = std::clamp<std::int64_t>(price, lo, hi) * n;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(p, lo, hi));
}

// Engine 28 gets 5239, the last low id, and engine 29 gets 5529. The high id adds the whole engine
// number, so 5500 to 5528 are never given out.
std::uint32_t replace_model_row_id(std::uint8_t engine) {
    return engine <= FD_LAST_LOW_REPLACE ? FD_REPLACE_LOW + engine : FD_REPLACE_HIGH + engine;
}

std::uint32_t new_model_row_id(std::uint8_t engine) {
    return engine <= FD_LAST_LOW_NEW ? FD_NEW_LOW + engine : FD_NEW_HIGH + engine;
}

// Undoes the two functions above and accepts only ids they can produce for an engine below 0x80.
// The high ranges are 5529 to 5627 and 5630 to 5727, so 5610 is still engine 110 to replace,
// although it lies above 5600.
std::optional<FleetModelPick> fleet_model_of_id(std::uint32_t id) {
    const auto pick = [](bool replace, std::uint32_t engine) {
        return FleetModelPick{replace, static_cast<std::uint8_t>(engine)};
    };
    if (id >= FD_REPLACE_LOW && id <= FD_REPLACE_LOW + FD_LAST_LOW_REPLACE)
        return pick(true, id - FD_REPLACE_LOW);
    if (id >= FD_NEW_LOW && id <= FD_NEW_LOW + FD_LAST_LOW_NEW) return pick(false, id - FD_NEW_LOW);
    if (id > FD_REPLACE_HIGH + FD_LAST_LOW_REPLACE && id < FD_REPLACE_HIGH + FD_ENGINE_TYPES)
        return pick(true, id - FD_REPLACE_HIGH);
    if (id > FD_NEW_HIGH + FD_LAST_LOW_NEW && id < FD_NEW_HIGH + FD_ENGINE_TYPES)
        return pick(false, id - FD_NEW_HIGH);
    return std::nullopt;
}

void draw_fleet_dialog(App& app, ui::UiTree& tree, const FleetDialog& fleet) {
    const BuildDialogFrame bf = add_build_dialog_frame(app, tree, 740, 480);
    const float s = bf.s, dw = bf.w, dh = bf.h;
    const ui::NodeIndex root = bf.root;
    // The 42 is three gaps of 14: left, between the columns and right. At scale 1 and a width of
    // 740 a column is 349 wide, the second starts at 377 and ends at 726, 14 short of the edge.
    const float col_w = (dw - 42 * s) / 2;
    const FleetFrame f{app, tree, root, s, dw, dh, col_w, 28 * s + col_w};
    tree.add_child(root,
                   ui::Label{tr(app.lang, "Fleet Management"), dialog_font(3, 0.7f * s), FD_GOLD,
                             false, ui::TextAlign::Left},
                   fleet_box(14 * s, 8.4f * s, 0.5f * dw, 28 * s));
    f.button(tr(app.lang, "Close"), 0.8f * s, FD_CLOSE, true,
             fleet_box(14 * s, 8.4f * s, 90 * s, 26 * s, ui::Anchor::TopRight));
    const char* tabs[] = {"Bulk Replace", "Consist Templates"};
    for (std::uint32_t i = 0; i < 2; ++i)
        f.toggle(tr(app.lang, tabs[i]), 0.82f * s, FD_TAB + i, fleet.tab == i,
                 fleet_box(14 * s + static_cast<float>(i) * 166 * s, 36 * s, 160 * s, 26 * s));
    // Tab 0 is the bulk replacement; any other value shows the templates.
    if (fleet.tab == 0)
        draw_bulk_replace(f, fleet);
    else
        draw_consist_templates(f, fleet);
}

}  // namespace kelbo::game
