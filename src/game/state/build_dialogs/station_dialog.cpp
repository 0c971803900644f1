/*
 * Draws a station's information window and the window in which its improvements are ticked and
 * bought. The station picture is described by a key of scenery class, architecture and normalised
 * improvement bits; it is composed again only when that key differs from the one cached in the
 * session, and its upload is queued in the app. The purchase window turns improvement offers into
 * rows and the selected offer into a price block. Row widgets carry a base id plus the improvement
 * index, not the row number, so ids stay right when the list of purchasable offers changes.
 */
#include "game/state/build_dialogs/station_dialog.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

#include "game/app/app.hpp"
#include "game/artwork/artwork.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/money.hpp"
#include "game/info/station_improvements.hpp"
#include "game/info/transport/info_stations.hpp"
#include "game/state/build_dialogs/dialog_blocks.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_record.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t SD_GOLD = 0xFF6AC2E6;
constexpr std::uint32_t SD_CREAM = 0xFFC8E4EE;
constexpr std::uint32_t SD_GREY = 0xFF8EAAB4;
constexpr std::uint32_t SD_PICTURE_FRAME = 0xD80C0F0C;
constexpr std::uint32_t SD_SELECTED_ROW = 0x6E000000;
constexpr std::uint32_t SD_BUY_BUILDINGS = 5100, SD_CLOSE = 5199;
// Bases to which the improvement index is added. With indices 0 to 29 the tick boxes use 5110 to
// 5139 and end just below the Purchase id 5140.
constexpr std::uint32_t SD_CHECK = 5110, SD_NAME = 5400, SD_PURCHASE = 5140;
constexpr std::uint32_t SD_IMPROVEMENTS = 30;
// Twenty rows of 22 units from 44 down end at 484 of the design's 578; offers beyond them are not
// drawn.
constexpr std::size_t SD_ROWS = 20;
constexpr std::uint32_t SD_NAME_TEXT = STATION_BUILDING_NAME_TEXT, SD_DESCRIPTION_TEXT = 1076;
constexpr std::uint32_t SD_PURCHASE_TEXT = 1912, SD_CANCEL_TEXT = 454;
constexpr std::uint32_t SD_COST_TEXT = 137, SD_COST_CHECKED_TEXT = 2704;

// The shift is defined only for k below 32, so an index that may be larger has to be tested first.
constexpr std::uint32_t sd_bit(std::uint32_t k) {
    return 1u << k;
}

// Keeps both sides at 1 or more, whatever the subtractions at the call site leave.
ui::Placement station_box(float x, float y, float w, float h) {
    return {x, y, std::max(w, 1.0f), std::max(h, 1.0f)};
}

// Composes the picture into the station view canvas when it differs from
// the one there, the upload queued for the frame drawing.
void compose_station_picture(App& app, const StationViewKey& key) {
    const auto canvas = app.artwork.images.station_view_canvas;
    GameSession* g = app.game();
    if (!canvas || !app.archives || !g) return;
    // The canvas already shows this picture, so a redraw with an unchanged key composes and
    // uploads nothing.
    if (g->caches.station_view_key == key) return;
    auto picture = compose_station_view(*app.archives, static_cast<std::int32_t>(key.style),
                                        key.variant, key.bits);
    if (!picture) return;
    auto update = canvas_update(canvas, STATION_VIEW_CANVAS, std::move(*picture));
    if (!update) return;
    app.image_uploads.push_back(std::move(*update));
    // Stored only once the upload is queued: after a failed composition the old key remains and
    // the next drawing tries again.
    g->caches.station_view_key = key;
}

// Positions and sizes of the 774 x 578 design at the dialog's scale.
struct PurchaseScale {
    float a;
    ui::Placement at(float x, float y, float w, float h) const {
        // Positions are rounded and sizes are not: at scale 1.25 an x of 71 becomes 89, while a
        // width of 15 stays 18.75.
        return {std::round(x * a), std::round(y * a), std::max(w * a, 1.0f), std::max(h * a, 1.0f)};
    }
    ui::TextStyle font(float size, std::uint8_t size_class = 1) const {
        // Text does not shrink below 8: a size of 10.5 at scale 0.5 rounds to 5 and is raised to
        // 8.
        return ui::text_style(size_class, std::max(std::round(size * a), 8.0f));
    }
};

// Halves go up for amounts from 0: 12,499 becomes 12,000 and 12,500 becomes 13,000.
std::int64_t round_to_thousand(std::int64_t amount) {
    return (amount + 500) / 1000 * 1000;
}

// The caller makes sure that the selected index is below SD_IMPROVEMENTS, which also keeps the
// sd_bit shift in range.
void add_purchase_detail(App& app, ui::UiTree& tree, ui::NodeIndex root, const PurchaseScale& l,
                         const BuildingPurchaseDialog& d, const ImprovementOffer& offer) {
    const auto label = [&](std::string text, ui::TextStyle font, std::uint32_t colour,
                           ui::TextAlign align, ui::Placement at, bool wrap = false) {
        tree.add_child(root, ui::Label{std::move(text), font, colour, wrap, align}, at);
    };
    const std::uint32_t k = d.selected_building;
    label(lng_text(app.lang, SD_NAME_TEXT + k, ""), l.font(13, 2), SD_GOLD, ui::TextAlign::Centre,
          l.at(357, 248, 293, 16));
    label(lng_text(app.lang, SD_DESCRIPTION_TEXT + k, ""), l.font(10.5f), SD_CREAM,
          ui::TextAlign::Left, l.at(365, 268, 277, 110), true);
    const auto company = ready_player_company(app);
    const double cash = company ? sim_company_cash(*app.game()->world.sim, *company) : 0.0;
    // Cash is cut down to the thousand, not rounded, so the window does not promise more than
    // there is: 12,999 shows as 12,000. Negative cash shows as 0.
    const std::string available = format_money(cash > 0 ? std::trunc(cash / 1000) * 1000 : 0.0);
    const std::string price = format_money(static_cast<double>(round_to_thousand(offer.price)));
    std::string text;
    // The line for checked buildings appears only when something other than the selected
    // improvement is ticked. Its sum still covers the whole mask, including the selected one if
    // that is ticked too.
    if ((d.checked & ~sd_bit(k)) != 0) {
        const std::int64_t checked =
            round_to_thousand(station_improvements_price(app, d.station, d.checked));
        text = fill_placeholders(lng_text(app.lang, SD_COST_CHECKED_TEXT,
                                          "Cost %1\n(Checked buildings cost %2)\n(Available %3)"),
                                 {price, format_money(static_cast<double>(checked)), available});
    } else {
        text = fill_placeholders(lng_text(app.lang, SD_COST_TEXT, "Cost %1\n(Available %2)"),
                                 {price, available});
    }
    // The text is split here at its line feeds, because each line gets its own label: the cost in
    // cream, the lines after it in grey, 14 units apart.
    std::string_view rest = text;
    for (std::size_t n = 0;; ++n) {
        const std::size_t feed = rest.find('\n');
        label(std::string(rest.substr(0, feed)), l.font(10.5f), n == 0 ? SD_CREAM : SD_GREY,
              ui::TextAlign::Centre, l.at(357, 392 + 14 * static_cast<float>(n), 293, 14));
        if (feed == std::string_view::npos) break;
        rest.remove_prefix(feed + 1);
    }
}

}  // namespace

// The best count and id passed in are the starting point, so the result of one list can be carried
// into a search of the next. If no station reaches that count, they come back unchanged.
std::pair<std::uint32_t, std::uint32_t> station_with_most_improvements(
    std::vector<std::int32_t> ids, std::uint32_t best_count, std::uint32_t best_id,
    const sim::Sim& sim) {
    for (const std::int32_t id : ids) {
        // A missing station is no candidate: it would win over a count of 0.
        const auto st = id > 0 ? sim::find_record<sim::StationRecord>(sim.map, id) : std::nullopt;
        if (!st) continue;
        // Counts the set bits, so 0b1011 counts as 3. The cast is needed because popcount takes
        // unsigned types only.
        const auto n = static_cast<std::uint32_t>(std::popcount(
            static_cast<std::uint32_t>(st->get_or_zero(sim::StationRecord::improvements))));
        // A tie goes to the later id: counts of 3, 5 and 5 pick the third station. It also lets a
        // station with no improvements replace a starting count of 0.
        if (n >= best_count) {
            best_count = n;
            best_id = static_cast<std::uint32_t>(id);
        }
    }
    return {best_count, best_id};
}

// Turns stored improvement bits into the set the picture is composed from: some bits are derived
// from the track flags or from other bits, and of rival bits one is kept. Bits 5 and 6 with flag 0
// clear and bit4 set give bits 6, 14, 23 and 26.
std::uint32_t normalised_improvement_bits(std::uint32_t b, StationTrackFlags track) {
    const bool f0 = (track.flags & 1) != 0;
    const bool f4 = track.bit4;
    const auto put = [&](std::uint32_t k, bool on) { b = on ? b | sd_bit(k) : b & ~sd_bit(k); };
    // Stored values of these three bits do not count; they are set anew from the track below.
    b &= ~(sd_bit(14) | sd_bit(23) | sd_bit(24));
    put(23, f4);
    // Bit 14 ends up set either way. Bit 13 follows flag 0, and bit 24 needs both flag 0 and bit4.
    if (f0) {
        b |= sd_bit(13) | sd_bit(14);
        put(24, f4);
    } else {
        b |= sd_bit(14);
        b &= ~(sd_bit(13) | sd_bit(24));
    }
    // Bit 26 stands if at least one of bits 5 to 9 does. Dropping bit 5 further down cannot make
    // this wrong, as that happens only when bit 6 is set.
    put(26, (b & (sd_bit(5) | sd_bit(6) | sd_bit(7) | sd_bit(8) | sd_bit(9))) != 0);
    // Bits 21 and 22 bring bit 12 with them, and bit 25 as well if bit4 is set; without either,
    // both are cleared even if stored.
    if ((b & (sd_bit(21) | sd_bit(22))) != 0) {
        b |= sd_bit(12);
        put(25, f4);
    } else {
        b &= ~(sd_bit(12) | sd_bit(25));
    }
    put(27, (b & (sd_bit(15) | sd_bit(16))) != 0);
    // The higher bit wins: with 0, 1 and 2 all set only 2 remains, with 0 and 1 only 1.
    if ((b & sd_bit(2)) != 0) b &= ~(sd_bit(0) | sd_bit(1));
    if ((b & sd_bit(1)) != 0) b &= ~sd_bit(0);
    // In these pairs 6 displaces 5, 15 displaces 16 and 3 displaces 4.
    if ((b & sd_bit(6)) != 0) b &= ~sd_bit(5);
    if ((b & sd_bit(15)) != 0) b &= ~sd_bit(16);
    if ((b & sd_bit(3)) != 0) b &= ~sd_bit(4);
    return b;
}

// The scenery class comes from the station record, the architecture from the building record it
// points to. If either record is missing the default key is returned.
StationViewKey station_view_key(const sim::Sim& sim, std::int32_t station) {
    const auto st =
        station > 0 ? sim::find_record<sim::StationRecord>(sim.map, station) : std::nullopt;
    if (!st) return {};
    const std::int32_t building = st->get_or_zero(sim::StationRecord::building);
    const auto b =
        building > 0 ? sim::find_record<sim::IndustryRecord>(sim.map, building) : std::nullopt;
    if (!b) return {};
    return {static_cast<std::uint32_t>(st->get_or_zero(sim::StationRecord::scenery_class)),
            b->get_or_zero(sim::IndustryRecord::architecture),
            normalised_improvement_bits(
                static_cast<std::uint32_t>(st->get_or_zero(sim::StationRecord::improvements)),
                station_track_flags(sim, station))};
}

void draw_station_dialog(App& app, ui::UiTree& tree, std::uint32_t station) {
    const BuildDialogFrame bf = add_build_dialog_frame(app, tree, 900, 560);
    const float s = bf.s, dw = bf.w, dh = bf.h;
    const ui::NodeIndex root = bf.root;
    const std::optional<InfoCtx> ctx = info_ctx(app);
    if (!ctx) return;
    const sim::Sim& sim = ctx->sim;
    const auto id = static_cast<std::int32_t>(station);
    const InfoPage page = info_station(*ctx, station);
    const auto label = [&](std::string text, std::uint8_t size_class, float factor,
                           std::uint32_t colour, ui::TextAlign align, ui::Placement at) {
        tree.add_child(
            root, ui::Label{std::move(text), dialog_font(size_class, factor), colour, false, align},
            at);
    };
    label(page.title, 3, 0.8f * s, SD_GOLD, ui::TextAlign::Left,
          station_box(14 * s, 8.4f * s, 0.6f * dw, 30 * s));
    label(page.subtitle, 1, 0.9f * s, SD_GREY, ui::TextAlign::Right,
          station_box(0.6f * dw, 8.4f * s, 0.4f * dw - 14 * s, 30 * s));

    // At scale 1 and 900 x 560 the picture is 396 wide and about 220 high by the ratio 569 to
    // 1024. The cap of 70 percent of the space between title and buttons, here 323, matters only
    // in a low dialog.
    const float pw = 0.44f * dw;
    const float ph = std::min(pw * 569 / 1024, 0.7f * (dh - 40 * s - 44 * s - 14 * s));
    const ui::NodeIndex frame =
        tree.add_child(root, ui::Panel{{ui::PanelFillKind::Solid, SD_PICTURE_FRAME}},
                       station_box(14 * s, 40 * s, pw, ph));
    if (const auto canvas = app.artwork.images.station_view_canvas) {
        // The key is compared on every drawing, so a changed improvement or track shows without a
        // separate notice.
        compose_station_picture(app, station_view_key(sim, id));
        tree.add_child(frame, ui::Image{{ui::ImageFitKind::Stretch, 100}, *canvas},
                       ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    }
    // Only the first left block has room below the picture; first(1) requires a list that is not
    // empty, hence the test.
    if (!page.left.empty())
        add_dialog_info_blocks(tree, root, std::span(page.left).first(1), 14 * s,
                               40 * s + ph + 4 * s, pw, s);
    // The column starts 14 units right of the picture and its width ends 14 units before the
    // dialog's edge.
    add_dialog_info_blocks(tree, root, page.right, 28 * s + pw, 40 * s, dw - 42 * s - pw, s);

    const auto st = id > 0 ? sim::find_record<sim::StationRecord>(sim.map, id) : std::nullopt;
    const auto company = ready_player_company(app);
    // The same owner and scenario conditions that buy_station_improvements checks. Cash is left
    // out, because the price depends on what gets ticked later.
    const bool may_buy =
        company && st && st->get_or_zero(sim::StationRecord::owner) == *company &&
        sim::state_block(sim.map).get_or_zero(formats::StateBlock::allow_improvements) != 0;
    const auto button = [&](std::string text, std::uint32_t widget, bool enabled,
                            ui::Placement at) {
        tree.add_child(
            root,
            ui::Button{std::move(text), ui::kNoShortcut, dialog_font(1, 1.0f * s), widget, enabled},
            at);
    };
    button(tr(app.lang, "Buy buildings"), SD_BUY_BUILDINGS, may_buy,
           station_box(14 * s, dh - 44 * s, 169 * s, 30 * s));
    button(tr(app.lang, "Close"), SD_CLOSE, true,
           station_box(dw - 14 * s - 130 * s, dh - 44 * s, 130 * s, 30 * s));
}

void draw_building_purchase(App& app, ui::UiTree& tree, const BuildingPurchaseDialog& d) {
    const WindowUnits win = window_units(app);
    // The design is fitted into the window with 16 units to spare, by the tighter side: 1280 x 720
    // gives the smaller of 1.633 and 1.218. The floor of 0.2 keeps the scale positive in a tiny
    // window.
    const PurchaseScale l{std::max(std::min((win.w - 16) / 774, (win.h - 16) / 578), 0.2f)};
    const ui::NodeIndex root =
        tree.add_root(ui::Panel{{ui::PanelFillKind::None, 0}},
                      ui::Placement{0, 0, std::max(std::round(774 * l.a), 1.0f),
                                    std::max(std::round(578 * l.a), 1.0f), ui::Anchor::Centre});
    const BuyArt& art = app.artwork.images.buy;
    if (art.building_window)
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, *art.building_window},
                       ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    else
        tree.add_child(root, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                       ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});

    std::vector<ImprovementOffer> offers;
    // Without a ready company the list stays empty, and the window shows neither rows nor a price.
    if (ready_player_company(app)) {
        // The clock counts minutes: whole years are divided off, and the rest gives a month
        // counted from 1, so the first minute of a year lies in month 1.
        const std::int32_t minutes = app.game()->world.clock;
        offers = station_improvement_offers(
            *app.data_tables, *app.game()->world.sim, static_cast<std::int32_t>(d.station),
            minutes / formats::MINUTES_PER_YEAR,
            minutes % formats::MINUTES_PER_YEAR / formats::MINUTES_PER_MONTH + 1);
    }
    const std::vector<ImprovementOffer> purchasable = purchasable_improvements(offers);
    for (std::size_t r = 0; r < std::min(purchasable.size(), SD_ROWS); ++r) {
        // The improvement index, not the row, is what the ids, the texts and the tick mask are
        // built on.
        const auto k = static_cast<std::uint32_t>(purchasable[r].index);
        const float y = 44 + 22 * static_cast<float>(r);
        if (k == d.selected_building)
            tree.add_child(root, ui::Panel{{ui::PanelFillKind::Solid, SD_SELECTED_ROW}},
                           l.at(68, y, 197, 22));
        // The test of k comes first, as a shift by 32 or more would be undefined.
        const bool ticked = k < 32 && (d.checked & sd_bit(k)) != 0;
        if (const auto& boxes = art.building_buttons)
            tree.add_child(
                root,
                ui::Image{{ui::ImageFitKind::Stretch, 100}, ticked ? boxes->second : boxes->first},
                l.at(71, y + 3.5f, 15, 15));
        else
            tree.add_child(
                root,
                ui::Label{ticked ? "[x]" : "[ ]", l.font(10), SD_CREAM, false, ui::TextAlign::Left},
                l.at(70, y + 4, 20, 14));
        tree.add_child(
            root,
            ui::Label{lng_text(app.lang, SD_NAME_TEXT + k, "Improvement " + std::to_string(k)),
                      l.font(11), SD_CREAM, false, ui::TextAlign::Left},
            l.at(90, y + 4, 171, 14));
        // The two click areas meet at x = 88 without overlapping: the box covers 68 to 88 and the
        // name 88 to 265, together the width of the selection bar.
        tree.add_child(root, ui::Hotspot{SD_NAME + k, false, true}, l.at(88, y, 177, 22));
        tree.add_child(root, ui::Hotspot{SD_CHECK + k, false, true}, l.at(68, y, 20, 22));
    }

    // A selection out of range falls back to picture 0, but gets no detail block below.
    const std::uint32_t p = d.selected_building < SD_IMPROVEMENTS ? d.selected_building : 0;
    if (p < art.station_pictures.size())
        if (const auto& picture = art.station_pictures[p])
            tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, *picture},
                           l.at(393, 97, 218, 134));
    if (d.selected_building < SD_IMPROVEMENTS) {
        // Searched in all offers, not just the purchasable ones, so a selected improvement that
        // has no row can still show its cost.
        const auto offer = std::ranges::find_if(offers, [&](const ImprovementOffer& o) {
            return o.index == static_cast<std::int32_t>(d.selected_building);
        });
        if (offer != offers.end()) add_purchase_detail(app, tree, root, l, d, *offer);
    }

    // Cancel sends the same id as the Close button of the station window.
    const PurchaseArtButton art_buttons[] = {
        {lng_text(app.lang, SD_PURCHASE_TEXT, "Purchase"), 336, SD_PURCHASE, 0, 18},
        {lng_text(app.lang, SD_CANCEL_TEXT, "Cancel"), 534, SD_CLOSE, 2, 15},
    };
    // The lambda hands the shared button code this window's scale, so the buttons stay aligned
    // with the stretched background.
    add_purchase_art_buttons(app, tree, root, art_buttons, l.font(14, 5),
                             [&](float x, float y, float w, float h) { return l.at(x, y, w, h); });
}

}  // namespace kelbo::game
