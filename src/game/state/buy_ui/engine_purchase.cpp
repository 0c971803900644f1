/*
 * Lays out the engine purchase dialog as a tree of nodes and turns clicks on its list and arrows
 * into new dialog state. On a build, engine_purchase_screen fetches the current offers, clamps the
 * requested scroll position and selection against them, and passes the results to the helpers for
 * the rows, the scroll bar and the details. On a click, engine_list_navigate fetches the offers
 * again, writes the new position, selection or car weight into the dialog and has the interface
 * rebuilt. The composed engine picture is the one thing kept between builds; the session remembers
 * which engine its canvas holds.
 */
#include "game/state/buy_ui/engine_purchase.hpp"

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/artwork/artwork.hpp"
#include "game/info/money.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/buy_ui/engine_figures.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "render/atlas.hpp"
#include "sim/trains/type_rows.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

// The design size. Coordinates below are in these units and are scaled by PurchaseLayout.
constexpr float EP_DIALOG_W = 774, EP_DIALOG_H = 578;
// Colours hold alpha, blue, green and red from the high byte down: here red ee, green e4, blue c8.
constexpr std::uint32_t EP_CREAM = 0xffc8e4ee;
constexpr std::uint32_t EP_GOLD = 0xff6ac2e6;
// Dark enough that the cream name reads on it over the lightest artwork.
constexpr std::uint32_t EP_SELECTED_ROW = 0xC8000000;
constexpr std::uint32_t EP_BUTTON_TEXT = 0xff101e2a;
// engine_list_navigate tests these six ids as one range, from EP_WEIGHT_UP to EP_PAGE_DOWN, so
// they must stay consecutive, with these two at the ends.
constexpr std::uint32_t EP_WEIGHT_UP = 5290, EP_WEIGHT_DOWN = 5291;
constexpr std::uint32_t EP_SCROLL_UP = 5292, EP_SCROLL_DOWN = 5293;
constexpr std::uint32_t EP_PAGE_UP = 5294, EP_PAGE_DOWN = 5295;
// The entry at list index i has id 5300 + i, so the range covers indices 0 to 199.
constexpr std::uint32_t EP_FIRST_ROW_ID = 5300, EP_LAST_ROW_ID = 5499;
constexpr std::uint32_t EP_PURCHASE_ID = 5152, EP_CANCEL_ID = 5199;
// In tons per car, as the caption above the speed table shows it.
constexpr std::int32_t EP_WEIGHT_STEP = 5, EP_LIGHTEST = 5, EP_HEAVIEST = 100;
// The signed twin of PURCHASE_ROWS, for scroll arithmetic that may pass below zero; the two must
// stay equal.
constexpr std::int64_t EP_PAGE = 8;
// Eight rows of 54 units from 44 end at 476, inside the scroll bar's lower end at 494.
constexpr float EP_LIST_TOP = 44, EP_LIST_BOTTOM = 494, EP_ROW_STEP = 54;

// Positions and sizes of the 774 x 578 layout at the dialog's scale.
struct PurchaseLayout {
    // Window units per design unit.
    float x;
    // Sizes are held at 1 or more, so a thin piece at a small scale never shrinks to nothing.
    ui::Placement at(float px, float py, float w, float h,
                     ui::Anchor anchor = ui::Anchor::TopLeft) const {
        return {px * x, py * x, std::max(w * x, 1.0f), std::max(h * x, 1.0f), anchor};
    }
    // Text stops shrinking at size 8: 10.5 at scale 0.5 would be 5.25 and becomes 8.
    ui::TextStyle font(float size, std::uint8_t size_class = 1) const {
        return ui::text_style(size_class, std::max(size * x, 8.0f));
    }
};

// The clock counts game minutes from year 0, so the whole quotient is the calendar year.
std::int32_t purchase_year(const GameSession& g) {
    return g.world.clock / formats::MINUTES_PER_YEAR;
}

// The classic text of a number, "label:" style.
std::string figure_caption(const App& app, std::uint32_t number, const char* english) {
    return lng_text(app.lang, number, english) + ":";
}

// The purchase picture of the engine, composed into the canvas only when
// another engine is shown than the one it holds.
bool compose_purchase_picture(App& app, const EngineOffer& offer, const EngineFigures& f) {
    const BuyArt& art = app.artwork.images.buy;
    GameSession* g = app.game();
    if (!art.purchase_canvas || !app.archives || !app.data_tables || !g) return false;
    // The canvas still holds this engine's picture, so nothing is read or uploaded again. The key
    // is the engine alone: the car weight doesn't alter the picture.
    if (g->caches.purchase_picture_engine == offer.engine) return true;
    const std::string first =
        append_exe_record_name(*app.data_tables, f.car_type, formats::CAR_CODE,
                               formats::CAR_CODE + formats::CAR_CODE_LEN, "");
    // Stays empty unless the figures report a second car; the picture is then composed from the
    // first car alone.
    std::optional<std::string> second;
    if (f.has_second == 1)
        second = append_exe_record_name(*app.data_tables, f.second_car_type, formats::CAR_CODE,
                                        formats::CAR_CODE + formats::CAR_CODE_LEN, "");
    const auto picture =
        compose_trainbuy_window(*app.archives, first, second, f.picture, f.second_picture);
    // A failure here or in the canvas update leaves the remembered engine as it was, so the next
    // build tries again.
    if (!picture) return false;
    auto update = canvas_update(art.purchase_canvas, PURCHASE_CANVAS, render::scale2x(*picture));
    if (!update) return false;
    app.image_uploads.push_back(std::move(*update));
    // Set only once the upload is queued; set earlier, a failed update would make later builds
    // show another engine's picture under this name.
    g->caches.purchase_picture_engine = offer.engine;
    return true;
}

void purchase_label(ui::UiTree& tree, ui::NodeIndex root, std::string text, ui::TextStyle style,
                    std::uint32_t colour, ui::TextAlign align, ui::Placement at,
                    bool wrap = false) {
    tree.add_child(root, ui::Label{std::move(text), style, colour, wrap, align}, at);
}

// Draws up to PURCHASE_ROWS entries from index first on. The caller has clamped first and selected
// to the list.
void add_engine_rows(App& app, ui::UiTree& tree, ui::NodeIndex root, const PurchaseLayout& l,
                     const std::vector<EngineOffer>& engines, std::size_t first,
                     std::size_t selected) {
    const BuyArt& art = app.artwork.images.buy;
    const std::size_t last = std::min(engines.size(), first + PURCHASE_ROWS);
    for (std::size_t i = first; i < last; ++i) {
        // The place on screen depends on the distance from first: with first 2, entry 4 is drawn
        // at 44 + 54 * 2 = 152.
        const float y = EP_LIST_TOP + EP_ROW_STEP * static_cast<float>(i - first);
        // Added before the picture and the name, so that both lie on top of the dark panel.
        if (i == selected)
            tree.add_child(root, ui::Panel{{ui::PanelFillKind::Solid, EP_SELECTED_ROW}},
                           l.at(68, y, 197, 53));
        // car_type_row requires it; what it collects isn't read here, since a faulty record merely
        // costs the row its picture.
        formats::RecordFaults faults;
        const auto engine = static_cast<std::uint32_t>(engines[i].engine);
        // The picture comes from the engine's first car; a byte that can't be read counts as car
        // type 0.
        const std::uint8_t car =
            app.data_tables->data_image
                .u8_at(formats::engine_row_va(engine) + formats::ENGINE_FIRST_CAR)
                .value_or(0);
        const std::uint16_t side = sim::car_type_row(app.data_tables->data_image, car, faults)
                                       .get_or_zero(sim::CarTypeRow::side_picture);
        // The index comes from the data tables, so it is checked against the loaded pieces.
        // Without a present piece the row still gets its name and its click area.
        if (side < art.side_pieces.size())
            if (const ArtPiece& p = art.side_pieces[side]; p.present)
                tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, p.image},
                               l.at(75 + static_cast<float>(p.offset_x),
                                    y - 39 + static_cast<float>(p.offset_y), p.width, p.height));
        purchase_label(tree, root, engine_type_name(app, *app.data_tables, engine), l.font(11.5f),
                       EP_CREAM, ui::TextAlign::Left, l.at(78, y + 38, 185, 15));
        // The id carries the list index and not the visible row, so a click needs no knowledge of
        // the scroll position.
        tree.add_child(root,
                       ui::Hotspot{EP_FIRST_ROW_ID + static_cast<std::uint32_t>(i), false, true},
                       l.at(68, y, 197, 53));
    }
}

// The arrows keep their own heights at both ends, and the thumb travels over what is left between
// them. Without the pictures there is neither a bar nor its click areas.
void add_engine_scroll_bar(App& app, ui::UiTree& tree, ui::NodeIndex root, const PurchaseLayout& l,
                           std::size_t count, std::size_t first) {
    const auto& pieces = app.artwork.images.buy.trainblb_pieces;
    if (!pieces) return;
    const auto& [track, up, down, thumb] = *pieces;
    const float track_top = EP_LIST_TOP + up.height, track_bottom = EP_LIST_BOTTOM - down.height;
    // The thumb's travel: the track less the thumb's own height, held at 1 or more.
    const float free = std::max(track_bottom - EP_LIST_TOP - up.height - thumb.height, 1.0f);
    // The share of the scroll range already passed: with 20 engines and first 3 it is 3 / 12 =
    // 0.25. A list that fits stays at 0, which also avoids dividing by zero.
    const float f = count > PURCHASE_ROWS
                        ? static_cast<float>(first) / static_cast<float>(count - PURCHASE_ROWS)
                        : 0.0f;
    const float t = track_top + f * free;
    const auto image = [&](const ArtPiece& p, float x, float y, float h) {
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, p.image},
                       l.at(x, y, p.width, h));
    };
    // The track goes in before the thumb, which has to lie on it.
    image(track, 270, track_top, track_bottom - track_top);
    image(up, 270, EP_LIST_TOP, up.height);
    image(down, 270, track_bottom, down.height);
    image(thumb, 276, t, thumb.height);
    const bool enabled = count > PURCHASE_ROWS;
    // A part without a gap gets no area: a node of no height would
    // stretch over the whole dialog.
    const auto spot = [&](std::uint32_t id, float y, float w, float h) {
        if (h > 0) tree.add_child(root, ui::Hotspot{id, false, enabled}, l.at(270, y, w, h));
    };
    spot(EP_SCROLL_UP, EP_LIST_TOP, up.width, up.height);
    spot(EP_SCROLL_DOWN, track_bottom, down.width, down.height);
    // The track above the thumb pages up and the track below it pages down. At the top of the list
    // t equals track_top, so the upper area has no height and is left out.
    spot(EP_PAGE_UP, track_top, track.width, std::max(t - track_top, 0.0f));
    spot(EP_PAGE_DOWN, t + thumb.height, track.width,
         std::max(track_bottom - t - thumb.height, 0.0f));
}

// Needs an offer from a non-empty purchase_engine_list: the data tables, the session and its sim
// are dereferenced here without a test.
void add_engine_details(App& app, ui::UiTree& tree, ui::NodeIndex root, const PurchaseLayout& l,
                        const EngineOffer& offer, std::int32_t car_weight, std::int32_t company) {
    const EngineFigures f =
        engine_figures(*app.data_tables, *app.game()->world.sim, company, offer.engine, car_weight);
    // No such engine: the details side stays blank, while the list and the buttons remain.
    if (f.has_second == 2) return;
    // Without a composed picture only the image is left out; the figures below still appear.
    if (compose_purchase_picture(app, offer, f))
        tree.add_child(
            root,
            ui::Image{{ui::ImageFitKind::Stretch, 100}, *app.artwork.images.buy.purchase_canvas},
            l.at(357, 76, 293, 153));
    const auto centred = [&](std::string text, float x, float y, float w, float h, float size,
                             std::uint32_t colour = EP_CREAM, std::uint8_t size_class = 1) {
        purchase_label(tree, root, std::move(text), l.font(size, size_class), colour,
                       ui::TextAlign::Centre, l.at(x, y, w, h));
    };
    centred(std::to_string(f.first_year), 483.5f, 212, 40, 13, 9.5f);
    centred(engine_type_name(app, *app.data_tables, static_cast<std::uint32_t>(offer.engine)), 357,
            249, 293, 16, 13, EP_GOLD, 2);
    // Text numbers and English names, indexed by the engine's kind.
    static constexpr std::array<std::pair<std::uint32_t, const char*>, 3> KINDS{
        {{2502, "Steam"}, {2503, "Diesel"}, {2504, "Electric"}}};
    // A kind above 2 is read as the last entry, which keeps the index inside the array.
    const auto& [kind_text, kind_name] = KINDS[std::min<std::size_t>(f.kind, 2)];
    // Acceleration and reliability are classes, not amounts, and each selects a text counted from
    // a base number: acceleration class 4 reads text 1255, reliability class 4 text 2479.
    const std::pair<std::string, std::string> rows[] = {
        {figure_caption(app, 154, "Cost"), format_money(f.price)},
        {figure_caption(app, 155, "Maintenance"), format_per_year(app.lang, f.running_cost)},
        {lng_text(app.lang, 157, "Fuel") + " (" + lng_text(app.lang, kind_text, kind_name) + "):",
         format_per_year(app.lang, f.fuel_cost)},
        {figure_caption(app, 156, "Acceleration"), lng_text(app.lang, 1251u + f.acceleration, "")},
        {figure_caption(app, 2340, "Reliability"), lng_text(app.lang, 2475u + f.reliability, "")},
    };
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        const float y = 264 + 13.2f * static_cast<float>(k);
        purchase_label(tree, root, rows[k].first, l.font(10.5f), EP_CREAM, ui::TextAlign::Left,
                       l.at(369, y, 168, 14));
        // Shares the caption's left edge but is wider and right-aligned, so the values line up at
        // 369 + 280 = 649.
        purchase_label(tree, root, rows[k].second, l.font(10.5f), EP_CREAM, ui::TextAlign::Right,
                       l.at(369, y, 280, 14));
    }
    centred(lng_text(app.lang, 441, "Top speed (mph)"), 357, 344, 293, 14, 10.5f);
    centred(fill_placeholders(lng_text(app.lang, 2747, "Cars @ %1 tons each"),
                              {std::to_string(car_weight)}),
            357, 366, 293, 14, 10.5f);
    // The weight arrows use pictures 0 and 2 of the set; without the set the weight can't be
    // changed here.
    if (const auto& arrows = app.artwork.images.buy.train_extras) {
        const struct {
            std::uint32_t image;
            float y;
            std::uint32_t id;
        } steps[] = {{(*arrows)[0], 358, EP_WEIGHT_UP}, {(*arrows)[2], 369, EP_WEIGHT_DOWN}};
        for (const auto& a : steps) {
            tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, a.image},
                           l.at(616, a.y, 17, 9));
            // The click area exceeds its arrow by 2 units at each side and 1 above and below. The
            // two areas, 357 to 368 and 368 to 379, meet without overlapping.
            tree.add_child(root, ui::Hotspot{a.id, false, true}, l.at(614, a.y - 1, 21, 11));
        }
    }
    purchase_label(tree, root, lng_text(app.lang, 443, "Grade"), l.font(8.5f), EP_CREAM,
                   ui::TextAlign::Left, l.at(362, 381, 45, 14));
    for (std::size_t i = 0; i < SPEED_TABLE_CARS; ++i)
        centred(std::to_string(i + 1), 409 + 39.8f * static_cast<float>(i), 381, 38, 14, 10.5f);
    // One line per grade, matching the order of EngineFigures::speeds: r = 2 is the 4% line, and
    // its speed with four cars is at index 2 * 6 + 3 = 15.
    for (std::size_t r = 0; r < SPEED_TABLE_GRADES; ++r) {
        const float y = 381 + 13.75f * static_cast<float>(r + 1);
        purchase_label(tree, root, std::to_string(2 * r) + "%", l.font(10.5f), EP_CREAM,
                       ui::TextAlign::Left, l.at(380, y, 36, 14));
        for (std::size_t i = 0; i < SPEED_TABLE_CARS; ++i)
            centred(std::to_string(f.speeds[r * SPEED_TABLE_CARS + i]),
                    409 + 39.8f * static_cast<float>(i), y, 38, 14, 10.5f);
    }
}

}  // namespace

std::int32_t era_car_weight(std::int32_t year) {
    return year < 1830 ? 10 : year < 1850 ? 20 : year < 1880 ? 30 : year < 1910 ? 40 : 50;
}

std::int32_t purchase_era_weight(const App& app) {
    const GameSession* g = app.game();
    return g ? era_car_weight(purchase_year(*g)) : 20;
}

std::vector<EngineOffer> purchase_engine_list(const App& app) {
    const auto company = ready_player_company(app);
    // Leaves before the session, the tables and the sim are dereferenced, none of which is tested
    // again below.
    if (!company) return {};
    const GameSession* g = app.game();
    // The minutes left over after whole years, divided by a month's minutes, give months passed;
    // adding 1 makes the first month 1. Two and a half months into the year is month 3.
    const std::int32_t minutes = g->world.clock;
    return purchasable_engines(
        *app.data_tables, *g->world.sim, *company, purchase_year(*g),
        minutes % formats::MINUTES_PER_YEAR / formats::MINUTES_PER_MONTH + 1);
}

std::string format_per_year(const Lang& lang, double amount) {
    return fill_placeholders(lng_text(lang, 209, "%1 / year"), {format_money(amount)});
}

void engine_purchase_screen(App& app, ui::UiTree& tree, std::uint64_t engine,
                            std::uint64_t first_row, std::int32_t car_weight, std::uint32_t mode) {
    const WindowUnits win = window_units(app);
    // The largest scale at which the dialog fits with 16 units to spare each way, but at least
    // 0.2. A 1024 x 768 window allows 1.302 across and 1.301 down, so the height decides.
    const PurchaseLayout l{
        std::max(0.2f, std::min((win.w - 16) / EP_DIALOG_W, (win.h - 16) / EP_DIALOG_H))};
    const ui::NodeIndex root =
        tree.add_root(ui::Panel{}, l.at(0, 0, EP_DIALOG_W, EP_DIALOG_H, ui::Anchor::Centre));
    const BuyArt& art = app.artwork.images.buy;
    if (art.train_window)
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, *art.train_window},
                       l.at(0, 0, EP_DIALOG_W, EP_DIALOG_H));
    else
        tree.add_child(root, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                       l.at(0, 0, EP_DIALOG_W, EP_DIALOG_H));

    // Fetched on every build, because the offers depend on the game's date and may differ from
    // those at the last click.
    const std::vector<EngineOffer> engines = purchase_engine_list(app);
    if (engines.empty()) {
        purchase_label(
            tree, root,
            lng_text(app.lang, 355, "There are currently no engines available for purchase"),
            l.font(12), EP_CREAM, ui::TextAlign::Centre, l.at(74, 50, 185, 80), true);
    } else {
        const std::size_t count = engines.size();
        const std::size_t last_page = count > PURCHASE_ROWS ? count - PURCHASE_ROWS : 0;
        // The caller's values may lie beyond the present list. With 10 engines the last page
        // starts at 2, so a first_row of 5 is drawn as 2. Only these local copies are corrected.
        const auto first = static_cast<std::size_t>(std::min<std::uint64_t>(first_row, last_page));
        // The list isn't empty here, so count - 1 can't wrap around.
        const auto selected = static_cast<std::size_t>(std::min<std::uint64_t>(engine, count - 1));
        add_engine_rows(app, tree, root, l, engines, first, selected);
        add_engine_scroll_bar(app, tree, root, l, count, first);
        add_engine_details(app, tree, root, l, engines[selected], car_weight,
                           *session_player_company(*app.game()));
    }

    // The picture numbers 0 and 2 each start a pair: the button as it rests and as it is pressed.
    const PurchaseArtButton art_buttons[] = {
        // Only a replacement reads "Replace"; any other mode buys a train.
        {mode == PURCHASE_MODE_REPLACE ? lng_text(app.lang, 429, "Replace")
                                       : lng_text(app.lang, 1912, "Purchase"),
         336, EP_PURCHASE_ID, 0, 18},
        {lng_text(app.lang, 454, "Cancel"), 534, EP_CANCEL_ID, 2, 15},
    };
    add_purchase_art_buttons(app, tree, root, art_buttons, l.font(14, 5),
                             [&](float x, float y, float w, float h) { return l.at(x, y, w, h); });
}

void add_purchase_art_buttons(const App& app, ui::UiTree& tree, ui::NodeIndex root,
                              std::span<const PurchaseArtButton> entries, ui::TextStyle font,
                              const std::function<ui::Placement(float, float, float, float)>& at) {
    const auto& buttons = app.artwork.images.buy.train_buttons;
    for (const PurchaseArtButton& b : entries) {
        // Both stay empty without the pictures, and no separate label is laid over the button
        // then.
        std::optional<std::uint32_t> up, down;
        if (buttons) {
            up = (*buttons)[b.images];
            down = (*buttons)[b.images + 1];
        }
        tree.add_child(root, ui::ArtButton{b.text, up, down, font, b.id, false},
                       at(b.x, 472, 138, 63));
        if (buttons)
            purchase_label(tree, root, b.text, font, EP_BUTTON_TEXT, ui::TextAlign::Centre,
                           at(b.x + b.label_x, 472 + 23, 108, 26));
    }
}

// Returns true only for an id it has handled, after storing the result in the dialog and
// rebuilding the interface.
bool engine_list_navigate(App& app, std::uint32_t id) {
    GameSession* g = app.game();
    if (!g || !top_dialog<EnginePurchaseDialog>(g->dialogs)) return false;
    // The purchase and cancel ids, 5152 and 5199, lie outside both ranges and so are reported as
    // not handled.
    if (!(id >= EP_WEIGHT_UP && id <= EP_PAGE_DOWN) &&
        !(id >= EP_FIRST_ROW_ID && id <= EP_LAST_ROW_ID))
        return false;
    const auto count = static_cast<std::int64_t>(purchase_engine_list(app).size());
    const std::int64_t last_page = std::max<std::int64_t>(count - EP_PAGE, 0);
    EnginePurchaseDialog& d = g->dialogs.back().get<EnginePurchaseDialog>();
    // Capped before the cast, so that a huge unsigned value can't turn negative.
    auto first = static_cast<std::int64_t>(std::min<std::uint64_t>(d.first_row, INT64_MAX));
    // The row ids lie above all the others accepted, so one comparison separates the two groups.
    if (id >= EP_FIRST_ROW_ID) {
        // A row beyond the end selects the last engine, and an empty list gives 0.
        const std::int64_t selected =
            std::min<std::int64_t>(id - EP_FIRST_ROW_ID, std::max<std::int64_t>(count - 1, 0));
        // Scrolls just far enough to show the selected row: with first 0, choosing index 9 moves
        // first to 9 - 7 = 2.
        if (selected < first)
            first = selected;
        else if (selected >= first + EP_PAGE)
            first = selected - (EP_PAGE - 1);
        d.engine = static_cast<std::uint64_t>(selected);
    } else {
        // Widened to 64 bits so that the step can't overflow before the clamp. At 100 tons a
        // further step up stays at 100.
        const std::int64_t weight = d.car_weight;
        if (id == EP_WEIGHT_UP)
            d.car_weight = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(weight + EP_WEIGHT_STEP, EP_LIGHTEST, EP_HEAVIEST));
        if (id == EP_WEIGHT_DOWN)
            d.car_weight = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(weight - EP_WEIGHT_STEP, EP_LIGHTEST, EP_HEAVIEST));
        if (id == EP_SCROLL_UP) first = std::max<std::int64_t>(first - 1, 0);
        if (id == EP_SCROLL_DOWN) first = std::min(first + 1, last_page);
        if (id == EP_PAGE_UP) first = std::max<std::int64_t>(first - EP_PAGE, 0);
        // Stops at the last full page: with 20 engines, a page down from 8 goes to 12 and not to
        // 16.
        if (id == EP_PAGE_DOWN) first = std::min(first + EP_PAGE, last_page);
        // Applies to the weight arrows too, so a position left over from a longer list is brought
        // back into range by them as well.
        first = std::min(first, last_page);
    }
    d.first_row = static_cast<std::uint64_t>(first);
    app.rebuild_ui();
    return true;
}

void open_engine_replacement(App& app, std::uint32_t train) {
    app.push_dialog(engine_purchase_dialog(PURCHASE_MODE_REPLACE, train, purchase_era_weight(app)));
}

}  // namespace kelbo::game
