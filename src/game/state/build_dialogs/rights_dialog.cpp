/*
 * Draws the four rights of a territory as rows of one text and one purchase button, read from the
 * Sim at each drawing. The row number, the bit in the held mask and the offset from the first
 * purchase id are the same number, so reordering RD_RIGHTS would tie texts to the wrong rights.
 * Without a ready company the dialog still appears, with no right held and each cost at 0.
 */
#include "game/state/build_dialogs/rights_dialog.hpp"

#include <algorithm>
#include <array>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/places/info_territory.hpp"
#include "game/info/money.hpp"
#include "game/state/build_dialogs/dialog_blocks.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/dialogs/dialog_frame.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t RD_GOLD = 0xFF6AC2E6;
constexpr std::uint32_t RD_CREAM = 0xFFC8E4EE;
constexpr std::uint32_t RD_HELD = 0xFF8AE09A;
constexpr std::uint32_t RD_PURCHASE = 5180, RD_CLOSE = 5199;
constexpr std::uint32_t RD_PURCHASE_TEXT = 2350;

// The short name is looked up through tr; the longer sentence has a text id and its English
// wording, in which "%1" stands for the cost.
struct RdRight {
    const char* short_name;
    std::uint32_t text;
    const char* english;
};
constexpr std::array<RdRight, 4> RD_RIGHTS{{
    {"Run trains", 2459, "Rights to run trains in this territory will cost %1"},
    {"Lay track", 2460, "Rights to lay track in this territory will cost %1"},
    {"Buy buildings", 2461, "Rights to buy buildings in this territory will cost %1"},
    {"Build stations", 2462, "Rights to build stations in this territory will cost %1"},
}};

// Width and height stay at 1 or more, since the subtractions at the call sites can go below zero
// in a narrow dialog.
ui::Placement rights_box(float x, float y, float w, float h) {
    return {x, y, std::max(w, 1.0f), std::max(h, 1.0f)};
}

// Every "%1" of the template becomes the amount, in one pass.
std::string rd_with_amount(std::string_view pattern, const std::string& amount) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t hit = pattern.find("%1", at);
        // When no "%1" is left, hit is npos and substr cuts the oversized count at the end, so the
        // tail is appended before the return.
        out.append(pattern.substr(at, hit - at));
        if (hit == std::string_view::npos) return out;
        out += amount;
        // The search goes on in the pattern, not in the output, so a "%1" inside the amount is not
        // replaced again.
        at = hit + 2;
    }
}

}  // namespace

void draw_rights_dialog(App& app, ui::UiTree& tree, std::uint32_t territory) {
    const BuildDialogFrame bf = add_build_dialog_frame(app, tree, 640, 360);
    const float s = bf.s, dw = bf.w, dh = bf.h;
    const ui::NodeIndex root = bf.root;
    const auto id = static_cast<std::int32_t>(territory);
    std::string title;
    if (const std::optional<InfoCtx> ctx = info_ctx(app))
        title = info_territory(*ctx, territory).title;
    tree.add_child(
        root,
        ui::Label{std::move(title), dialog_font(3, 0.8f * s), RD_GOLD, false, ui::TextAlign::Left},
        rights_box(14 * s, 8.4f * s, dw - 28 * s, 30 * s));

    // The rights of the territory's own index, the number its tiles hold and
    // the purchase writes to.
    const auto company = ready_player_company(app);
    // Null without a ready company; the held mask and the costs below then fall back to 0.
    const sim::Sim* sim = company ? app.game()->world.sim.get() : nullptr;
    const std::uint8_t held =
        sim ? company_territory_rights(
                  *sim, *company, static_cast<std::int32_t>(sim::territory_index(sim->map, id)))
            : 0;
    // Rows stand 36 units apart from 44 down, so the last one starts at 152 before scaling.
    for (std::size_t r = 0; r < RD_RIGHTS.size(); ++r) {
        const float y = 44 * s + 36 * s * static_cast<float>(r);
        // The shift binds tighter than the mask: a held value of 5 marks rows 0 and 2.
        const bool has = (held >> r & 1u) != 0;
        const RdRight& right = RD_RIGHTS[r];
        std::string text = tr(app.lang, right.short_name) + ": ";
        if (has) {
            text += tr(app.lang, "You have these rights.");
        } else {
            const std::int32_t cost =
                sim ? territory_rights_price(sim->map, *company, id, static_cast<std::int32_t>(r))
                    : 0;
            text += rd_with_amount(lng_text(app.lang, right.text, right.english),
                                   format_money(static_cast<double>(cost)));
        }
        // The text box ends 10 units left of the button, at dw - 164 against dw - 154 at scale 1.
        tree.add_child(root,
                       ui::Label{std::move(text), dialog_font(1, 0.9f * s),
                                 has ? RD_HELD : RD_CREAM, false, ui::TextAlign::Left},
                       rights_box(14 * s, y, dw - 28 * s - 150 * s, 28 * s));
        // The id grows with the row, 5180 to 5183, and a right already held leaves its button
        // disabled.
        tree.add_child(
            root,
            ui::Button{lng_text(app.lang, RD_PURCHASE_TEXT, "Purchase rights"), ui::kNoShortcut,
                       dialog_font(1, 0.8f * s), RD_PURCHASE + static_cast<std::uint32_t>(r), !has},
            rights_box(dw - 14 * s - 140 * s, y, 140 * s, 28 * s));
    }
    tree.add_child(root,
                   ui::Button{tr(app.lang, "Close"), ui::kNoShortcut, dialog_font(1, 1.0f * s),
                              RD_CLOSE, true},
                   rights_box(dw - 14 * s - 120 * s, dh - 44 * s, 120 * s, 30 * s));
}

}  // namespace kelbo::game
