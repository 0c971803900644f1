/*
 * Builds shared dialog pieces as nodes of a UI tree. The frame comes first: it yields the root
 * node and the scale, and callers pass a parent node and a scale on to the other pieces.
 * Information blocks are stacked by a running y that is returned, so a caller can continue below
 * them, while the gauge is placed at a fixed position.
 */
#include "game/state/build_dialogs/dialog_blocks.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "game/info/page_layout.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

// The lowest byte is red and the highest is alpha: DB_OVERSHOOT, 0xFF3040D0, is opaque with red
// D0, green 40 and blue 30. DB_TRACK, with alpha D8, lets a little of the background through.
constexpr std::uint32_t DB_GOLD = 0xFF6AC2E6;
constexpr std::uint32_t DB_CREAM = 0xFFC8E4EE;
constexpr std::uint32_t DB_GREY = 0xFF8EAAB4;
constexpr std::uint32_t DB_TRACK = 0xD80C0F0C;
constexpr std::uint32_t DB_OVERSHOOT = 0xFF3040D0;
constexpr std::size_t DB_TABLE_ROWS_SHOWN = 14;

// Sizes below 1 are raised to 1, so a caller that wants nothing drawn must skip the node instead
// of passing a zero width.
ui::Placement block_box(float x, float y, float w, float h) {
    return {x, y, std::max(w, 1.0f), std::max(h, 1.0f)};
}

ui::Panel block_solid(std::uint32_t colour) {
    return ui::Panel{{ui::PanelFillKind::Solid, colour}};
}

}  // namespace

BuildDialogFrame add_build_dialog_frame(const App& app, ui::UiTree& tree, float width,
                                        float height) {
    const WindowUnits win = window_units(app);
    BuildDialogFrame f;
    // A window 930 units high gives scale 1.5, and one 500 high stays at 1. At 1.5 a design width
    // of 600 becomes 900, unless the window's width less 16 is smaller.
    f.s = std::clamp(win.h / 620.0f, 1.0f, 2.0f);
    f.w = std::max(std::min(width * f.s, win.w - 16), 1.0f);
    f.h = std::max(std::min(height * f.s, win.h - 16), 1.0f);
    f.root = tree.add_root(ui::Panel{{ui::PanelFillKind::Frame, 0}},
                           ui::Placement{0, 0, f.w, f.h, ui::Anchor::Centre});
    return f;
}

float dialog_font_size(std::uint8_t size_class, float factor) {
    return std::max(std::round(ui::text_style(size_class).size * factor), 1.0f);
}

ui::TextStyle dialog_font(std::uint8_t size_class, float factor) {
    return ui::text_style(size_class, dialog_font_size(size_class, factor));
}

float add_dialog_info_blocks(ui::UiTree& tree, ui::NodeIndex parent,
                             std::span<const InfoBlock> blocks, float x, float y, float width,
                             float d) {
    // Row height and font size are rounded separately to whole units; at d = 1.5 a row is 27 units
    // high.
    const float f = std::round(18 * d);
    const float g = dialog_font_size(1, 0.85f * d);
    const ui::TextStyle font = ui::text_style(1, g);
    const auto label = [&](std::string text, std::uint32_t colour, float at_x, float w) {
        tree.add_child(parent, ui::Label{std::move(text), font, colour, false, ui::TextAlign::Left},
                       block_box(at_x, y, w, f));
    };
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The gap of 0.4 rows goes between blocks only, so the first one starts exactly at the
        // given y.
        if (i > 0) y += 0.4f * f;
        if (const auto* pairs = std::get_if<InfoPairs>(&blocks[i])) {
            for (const auto& [caption, value] : pairs->pairs) {
                label(caption, DB_GREY, x, 0.45f * width);
                label(value, DB_CREAM, x + 0.45f * width, 0.55f * width);
                y += f;
            }
        } else if (const auto* table = std::get_if<InfoTable>(&blocks[i])) {
            label(table->title, DB_GOLD, x, width);
            const std::uint64_t rows = std::min(table->rows.size(), DB_TABLE_ROWS_SHOWN);
            const float bottom = add_info_table(tree, parent, *table, x, y + f, width, f,
                                                std::max(d, 1.0f) * 13 * 0.9f, 0, rows, false);
            // One row for the title, then at least one for the table: with y = 100 and f = 18, a
            // bottom of 118 still moves y to 136.
            y += f + std::max(bottom - (y + f), f);
        } else if (const auto* text = std::get_if<InfoText>(&blocks[i])) {
            // A character is taken as half the font size wide: width 300 at size 12 allows 50 per
            // line. The floor of 10 keeps narrow columns from wrapping at almost nothing.
            const auto chars =
                static_cast<std::uint64_t>(std::max(10.0f, std::trunc(width / (0.5f * g))));
            std::vector<std::string> lines = wrap_text(text->text, chars);
            const float h = static_cast<float>(lines.size()) * 0.8f * f;
            tree.add_child(
                parent,
                ui::TextBox{std::move(lines), 0, dialog_font(8, 0.55f * d), 0.8f * f, DB_GREY},
                block_box(x, y, width, h));
            y += h;
        }
    }
    return y;
}

void add_percent_gauge(ui::UiTree& tree, ui::NodeIndex parent, const std::string& caption,
                       float value, std::uint32_t colour, bool marker_on, float marker, float x,
                       float y, float width, float s) {
    const ui::TextStyle font = dialog_font(1, 0.8f * s);
    tree.add_child(parent, ui::Label{caption, font, DB_GOLD, false, ui::TextAlign::Left},
                   block_box(x, y, 0.6f * width, 16 * s));
    // NaN must be caught before the cast to an integer, which would be undefined for it. The text
    // has no upper cap: 130 reads "130%" although the bar stops at full width.
    const float shown = std::isnan(value) ? 0 : std::round(std::max(value, 0.0f));
    tree.add_child(parent,
                   ui::Label{std::to_string(static_cast<long long>(shown)) + "%", font, DB_CREAM,
                             false, ui::TextAlign::Right},
                   block_box(x + 0.5f * width, y, 0.5f * width, 16 * s));
    const float top = y + 18 * s;
    tree.add_child(parent, block_solid(DB_TRACK), block_box(x, top, width, 12 * s));
    const float g = std::clamp(value / 100, 0.0f, 1.0f);
    // With value 80 and marker 60, the colour fills 0.6 of the track and the overshoot 0.2.
    // Without a marker the limit is 1, which the clamped value cannot pass, so no overshoot
    // appears.
    const float m = marker_on ? marker / 100 : 1.0f;
    const float filled = std::isnan(g) ? m : std::min(g, m);
    const float inner = width - 2;
    // The test is needed because block_box would widen an empty fill to a visible unit.
    if (filled > 0)
        tree.add_child(parent, block_solid(colour),
                       block_box(x + 1, top + 1, inner * filled, 12 * s - 2));
    if (g > filled)
        tree.add_child(
            parent, block_solid(DB_OVERSHOOT),
            block_box(x + 1 + inner * filled, top + 1, (g - filled) * inner, 12 * s - 2));
    // The tick straddles the end of the capped fill: for width 202 and marker 60 it covers x + 120
    // to x + 122, and the fill ends at x + 121.
    if (marker_on)
        tree.add_child(parent, block_solid(DB_CREAM),
                       block_box(x + marker * inner / 100, top, 2, 12 * s));
}

}  // namespace kelbo::game
