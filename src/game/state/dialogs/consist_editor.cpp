/*
 * Builds the panel in which a stop's car list is edited. draw_consist_editor first collects stop,
 * car and cargo names from the running game into a ConsistEditorView; add_consist_editor then
 * places labels and buttons from that view, the dialog record and the window size, without reading
 * the game. The list is not changed here: a button carries only a widget id, and the offset from
 * the base id tells which car or cargo it stands for.
 */
#include "game/state/dialogs/consist_editor.hpp"
#include "game/info/classic_names.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/buildtools/train_stops.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog_content.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t GOLD = 0xff6ac2e6;
constexpr std::uint32_t GREY = 0xff8eaab4;

// Looks the size class up twice: once for its own size, then again with that size scaled by s and
// f and rounded. A class of size 20 with s 1.5 and f 0.7 gives 21.
ui::TextStyle scaled_style(std::uint8_t size_class, float s, float f) {
    return ui::text_style(size_class, std::round(s * f * ui::text_style(size_class).size));
}

}  // namespace

ConsistEditorView consist_editor_view(const App& app, const ConsistEditorDialog& d) {
    ConsistEditorView view;
    const std::optional<InfoCtx> ctx = info_ctx(app);
    const std::size_t shown = std::min(d.cars.size(), CONSIST_MAX_CARS);
    // Without a context a car still gets an entry, with an empty name, because the panel takes
    // held slots and free room from the length of this list.
    for (std::size_t i = 0; i < shown; ++i)
        view.car_names.push_back(ctx ? cargo_name(app.lang, d.cars[i]) : std::string());
    if (!ctx) return view;
    const std::vector<TrainStopInfo> stops =
        train_stops(ctx->sim, static_cast<std::int32_t>(d.train));
    if (d.stop < stops.size()) {
        const TrainStopInfo& stop = stops[d.stop];
        view.stop_name =
            stop.waypoint ? tr(app.lang, "waypoint") : station_name(*ctx, stop.station);
    }
    view.addable = car_cargo_kinds(*ctx);
    return view;
}

void add_consist_editor(const Lang& lang, const WindowUnits& win, ui::UiTree& tree,
                        const ConsistEditorDialog& d, const ConsistEditorView& view) {
    // A height of 620 units or less is scale 1 and 1240 or more is scale 2; 930 gives 1.5, so a
    // panel of 1050 by 690.
    const float s = std::min(std::max(win.h / 620.0f, 1.0f), 2.0f);
    float pw = 700 * s, ph = 460 * s;
    // Keeps 8 units free on either side. A capped width narrows the columns below, while row
    // positions go on following s.
    if (!std::isnan(win.w - 16)) pw = std::min(pw, win.w - 16);
    if (!std::isnan(win.h - 16)) ph = std::min(ph, win.h - 16);
    const ui::NodeIndex root = tree.add_root(ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                             ui::Placement{0, 0, pw, ph, ui::Anchor::Centre});
    const float m = 14 * s;
    auto label = [&](std::string text, const ui::TextStyle& style, std::uint32_t colour,
                     ui::Placement at) {
        tree.add_child(root, ui::Label{std::move(text), style, colour, false, ui::TextAlign::Left},
                       at);
    };
    auto button = [&](std::string text, const ui::TextStyle& style, std::uint32_t id, bool enabled,
                      ui::Placement at) {
        tree.add_child(root, ui::Button{std::move(text), ui::kNoShortcut, style, id, enabled}, at);
    };

    label(fmt::format("{} {}: {}", tr(lang, "Car list, stop"), d.stop + 1, view.stop_name),
          scaled_style(3, s, 0.7f), GOLD, {m, 0.6f * m, pw - 2 * m, 28 * s});
    // The left column gets 38 percent of what three margins leave: at scale 1 and width 700, 0.38
    // of 658 is about 250, which leaves 408 for the right column and 99 for each of its four
    // buttons.
    const float lw = (pw - 3 * m) * 0.38f;
    const ui::TextStyle c = scaled_style(1, s, 0.8f);
    label(tr(lang, "Cars on the train"), c, GOLD, {m, 40 * s, lw, 18 * s});
    // All six slots are drawn, the free ones disabled, so the rows keep their places as cars come
    // and go.
    for (std::size_t i = 0; i < CONSIST_MAX_CARS; ++i) {
        const bool held = i < view.car_names.size();
        const std::string text =
            held ? fmt::format("{}. {}", i + 1, view.car_names[i]) : fmt::format("{}. -", i + 1);
        button(text, c, CONSIST_SLOT_ID + static_cast<std::uint32_t>(i), held,
               {m, 62 * s + static_cast<float>(i) * 34 * s, lw, 30 * s});
    }
    label(tr(lang, "Click a car to remove it."), scaled_style(8, s, 0.5f), GREY,
          {m, 266 * s, lw, 16 * s});

    const float x0 = 2 * m + lw;
    const float rw = pw - x0 - m;
    label(tr(lang, "Cars that can be added"), c, GOLD, {x0, 40 * s, rw, 18 * s});
    const float cw = (rw - 12 * s) / 4;
    const bool room = view.car_names.size() < CONSIST_MAX_CARS;
    for (std::size_t k = 0; k < view.addable.size(); ++k) {
        const auto& [cargo, name] = view.addable[k];
        // Counts decoded characters, not bytes, and at least 1, as the count is a divisor below.
        const float chars = static_cast<float>(std::max<std::size_t>(utf8_decode(name).size(), 1));
        // Shrinks a long name, taking a character as 0.66 of the font size wide and filling 92
        // percent of the button. With cw 99, size 15 and 14 characters, 91.08 / 138.6 * 15 rounds
        // to 10. The ratio never enlarges the text, and 9 is the smallest size.
        const float size = std::max(
            std::round(std::min(1.0f, 0.92f * cw / (0.66f * c.size * chars)) * c.size), 9.0f);
        // The id comes from the cargo, not from the place k, so a cargo left out of the list does
        // not shift the others. Place 5 is column 1 of row 1.
        button(name, ui::text_style(1, size), CONSIST_ADD_ID + cargo, room,
               {x0 + static_cast<float>(k % 4) * (cw + 4 * s),
                62 * s + static_cast<float>(k / 4) * 30 * s, cw, 26 * s});
    }

    const std::pair<std::string, std::uint32_t> bottom[] = {
        {tr(lang, "Consist Templates"), CONSIST_TEMPLATES_ID},
        {tr(lang, "Clear"), CONSIST_CLEAR_ID},
        {lng_text(lang, 451, "OK"), CONSIST_OK_ID},
        {lng_text(lang, 454, "Cancel"), CONSIST_CANCEL_ID},
    };
    // Places the buttons back from the right margin in steps of 136, 130 for the button and 6 for
    // the gap; the first starts 544 scaled units before the margin.
    for (std::size_t j = 0; j < 4; ++j)
        button(bottom[j].first, c, bottom[j].second, true,
               {pw - m - 136 * s * static_cast<float>(4 - j), ph - m - 30 * s, 130 * s, 30 * s});
}

void draw_consist_editor(const App& app, ui::UiTree& tree, const ConsistEditorDialog& d) {
    add_consist_editor(app.lang, window_units(app), tree, d, consist_editor_view(app, d));
}

}  // namespace kelbo::game
