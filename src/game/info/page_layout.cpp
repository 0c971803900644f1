/*
 * Lays information documents out as labels and panels in the widget tree. add_info_page splits the
 * space into columns and tries text sizes against info_blocks_height until the page fits;
 * add_info_blocks then draws each column downwards, handing its tables to add_info_table. Each
 * background panel is added before the labels that lie on it. Measuring and drawing use the same
 * line estimate, block gap and title height, so a change to one must be made in the other.
 */
#include "game/info/page_layout.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/saves/unicode_text.hpp"

namespace kelbo::game {
namespace {

// A place's size: at least 1 unit, so no widget stretches to its parent.
float layout_extent(float v) {
    return std::max(v, 1.0f);
}

ui::NodeIndex layout_label(ui::UiTree& tree, ui::NodeIndex parent, std::string text,
                           const ui::TextStyle& style, std::uint32_t colour, ui::TextAlign align,
                           float x, float y, float w, float h, bool wrap = false) {
    return tree.add_child(parent, ui::Label{std::move(text), style, colour, wrap, align},
                          ui::Placement{x, y, layout_extent(w), layout_extent(h)});
}

void layout_panel(ui::UiTree& tree, ui::NodeIndex parent, std::uint32_t colour, float x, float y,
                  float w, float h) {
    tree.add_child(parent, ui::Panel{{ui::PanelFillKind::Solid, colour}},
                   ui::Placement{x, y, layout_extent(w), layout_extent(h)});
}

bool layout_negative_money(const std::string& text) {
    return text.size() >= 2 && text.starts_with("-$");
}

bool layout_has_titles(const InfoTable& t) {
    return std::any_of(t.columns.begin(), t.columns.end(),
                       [](const InfoColumn& c) { return !c.title.empty(); });
}

float layout_chars_per_line(float width, float text_size) {
    return std::max(width / (text_size * 0.72f), 8.0f);
}

// Counts decoded characters, not UTF-8 bytes, so accented names are not measured too long. At 50 a
// line, 120 characters need 3 lines; an empty text still takes 1.
float layout_text_lines(const std::string& text, float per_line) {
    const auto chars = static_cast<float>(utf8_decode(text).size());
    return std::max(1.0f, std::ceil(chars / per_line));
}

// Whole lines of `line` in the space from y to bottom; 0 when there is none.
std::uint64_t layout_lines_fitting(float y, float bottom, float line) {
    const float n = std::floor((bottom - y) / line);
    return n > 0 ? static_cast<std::uint64_t>(n) : 0;
}

float layout_block_weight(const InfoBlock& b) {
    if (std::holds_alternative<InfoPairs>(b)) return 2;
    if (const auto* t = std::get_if<InfoTable>(&b)) return static_cast<float>(t->columns.size());
    return 1;
}

float layout_column_weight(std::span<const InfoBlock> blocks) {
    if (blocks.empty()) return 1;
    float w = 0;
    for (const InfoBlock& b : blocks)
        w = std::max(w, layout_block_weight(b));
    return w;
}

}  // namespace

// Draws the titles and then the rows from first_row on, using at most limit lines for them, and
// returns the y below the last line so that the caller can go on from there.
float add_info_table(ui::UiTree& tree, ui::NodeIndex parent, const InfoTable& table, float x,
                     float y, float width, float row_height, float text_size,
                     std::uint64_t first_row, std::uint64_t limit, bool note_hidden,
                     bool even_columns) {
    const ui::TextStyle style = ui::text_style(2, text_size);
    float sum = 0;
    for (const InfoColumn& c : table.columns)
        sum += c.weight;
    // Keeps the width division below from being by zero when the weights are all zero.
    sum = std::max(sum, 0.1f);
    std::vector<float> xs, ws;
    float cx = x;
    for (const InfoColumn& c : table.columns) {
        const float w = c.weight * width / sum;
        xs.push_back(cx);
        ws.push_back(w);
        cx += w;
    }
    const auto align_of = [&](std::size_t k) {
        return table.columns[k].right_align ? ui::TextAlign::Right : ui::TextAlign::Left;
    };
    for (std::size_t k = 0; k < table.columns.size(); ++k)
        layout_label(tree, parent, table.columns[k].title, style, INFO_HEADER_TEXT, align_of(k),
                     xs[k] + 8, y, ws[k] - 16, row_height);

    float line = layout_has_titles(table) ? y + 2 + row_height : y + 2;
    const std::uint64_t count = table.rows.size();
    const std::uint64_t remaining = count > first_row ? count - first_row : 0;
    std::uint64_t shown = std::min(limit, remaining), hidden = 0;
    // The note takes one of the allowed lines: with 30 rows left and a limit of 10, 9 rows are
    // shown and 21 are hidden. A limit of 0 is left out because limit - 1 would wrap around to a
    // huge count.
    if (note_hidden && limit != 0 && remaining > limit) {
        shown = limit - 1;
        hidden = remaining - shown;
    }
    std::vector<ui::TextStyle> cell_styles(table.columns.size(), style);
    // One size serves a whole column, set by its longest shown cell, so its rows look alike. A
    // column 160 wide at size 10 fits (160 - 16) / 7.2 = 20 characters; a cell of 40 halves the
    // size to 5.
    if (even_columns)
        for (std::size_t k = 0; k < table.columns.size(); ++k) {
            float longest = 0;
            for (std::uint64_t r = first_row; r < first_row + shown; ++r)
                if (k < table.rows[r].size())
                    longest =
                        std::max(longest, static_cast<float>(utf8_decode(table.rows[r][k]).size()));
            const float fits = layout_chars_per_line(ws[k] - 16, text_size);
            if (longest > fits) cell_styles[k].size = std::max(text_size * fits / longest, 1.0f);
        }
    for (std::uint64_t r = first_row; r < first_row + shown; ++r) {
        std::uint32_t colour = INFO_CELL_TEXT;
        if (r < table.row_ids.size() && table.row_ids[r] == INFO_HEADING_ROW) {
            layout_panel(tree, parent, INFO_HEADING_BAND, x + 2, line, width - 4, row_height);
            colour = INFO_HEADER_TEXT;
        }
        const auto& cells = table.rows[r];
        // Cells beyond the columns are dropped and missing ones stay blank. Negative money keeps
        // its own colour even in a highlighted row.
        for (std::size_t k = 0; k < std::min(table.columns.size(), cells.size()); ++k)
            layout_label(tree, parent, cells[k], cell_styles[k],
                         layout_negative_money(cells[k]) ? INFO_NEGATIVE_MONEY : colour,
                         align_of(k), xs[k] + 8, line, ws[k] - 16, row_height);
        line += row_height;
    }
    if (hidden > 0) {
        layout_label(tree, parent, "... " + std::to_string(hidden) + " more", style,
                     INFO_MUTED_TEXT, ui::TextAlign::Left, x + 8, line, width - 16, row_height);
        line += row_height;
    }
    return line;
}

// The result is a number of lines, so the caller multiplies it by the line height. Five pairs and
// a titled table of four rows give 5 + (4 + 1.3 + 1) + 0.6 = 11.9. Width and text size matter only
// for paragraphs, through their wrapping.
float info_blocks_height(std::span<const InfoBlock> blocks, float width, float text_size) {
    const float per_line = layout_chars_per_line(width, text_size);
    float lines = 0;
    for (const InfoBlock& b : blocks) {
        if (const auto* p = std::get_if<InfoPairs>(&b))
            lines += static_cast<float>(p->pairs.size());
        else if (const auto* t = std::get_if<InfoTable>(&b))
            lines +=
                static_cast<float>(t->rows.size()) + 1.3f + (layout_has_titles(*t) ? 1.0f : 0.0f);
        else
            lines += layout_text_lines(std::get<InfoText>(b).text, per_line);
    }
    if (blocks.size() > 1) lines += 0.6f * static_cast<float>(blocks.size() - 1);
    return lines;
}

void add_info_blocks(ui::UiTree& tree, ui::NodeIndex parent, std::span<const InfoBlock> blocks,
                     float x, float y, float width, float bottom, float line_height,
                     float text_size, InfoGround ground) {
    const ui::TextStyle style = ui::text_style(2, text_size);
    const bool paper = ground == InfoGround::Paper;
    const float per_line = layout_chars_per_line(width, text_size);
    for (const InfoBlock& b : blocks) {
        // Stops at the first block without room for a whole line, so later blocks are left out
        // too.
        const std::uint64_t fit = layout_lines_fitting(y, bottom, line_height);
        if (fit == 0) return;
        if (const auto* p = std::get_if<InfoPairs>(&b)) {
            const std::uint64_t m = std::min<std::uint64_t>(p->pairs.size(), fit);
            const float h = static_cast<float>(m) * line_height;
            layout_panel(tree, parent, INFO_BACKGROUND, x, y, width, h + 4);
            for (std::uint64_t i = 0; i < m; ++i) {
                const auto& [label, value] = p->pairs[i];
                const float ly = y + 2 + static_cast<float>(i) * line_height;
                layout_label(tree, parent, label, style, INFO_MUTED_TEXT, ui::TextAlign::Left,
                             x + 10, ly, 0.55f * width - 10, line_height);
                // The label and value boxes overlap in the middle, and opposite alignment keeps
                // short texts apart. With a width of 200 they span x + 10 to x + 110 and x + 90 to
                // x + 190.
                layout_label(tree, parent, value, style,
                             layout_negative_money(value) ? INFO_NEGATIVE_MONEY : INFO_CELL_TEXT,
                             ui::TextAlign::Right, x + 0.45f * width, ly, 0.55f * width - 10,
                             line_height);
            }
            y += h + 4;
        } else if (const auto* t = std::get_if<InfoTable>(&b)) {
            ui::TextStyle title = ui::text_style(2, 1.1f * text_size);
            title.shadow = true;
            if (paper) layout_panel(tree, parent, INFO_BACKGROUND, x, y, width, 1.3f * line_height);
            layout_label(tree, parent, t->title, title, INFO_CELL_TEXT, ui::TextAlign::Left, x + 4,
                         y, width - 8, 1.3f * line_height);
            y += 1.3f * line_height;
            // One of the fitting lines is set aside for the column titles; the rest is the limit
            // on rows, the note about hidden ones included.
            std::uint64_t rows = layout_lines_fitting(y, bottom, line_height);
            if (rows > 0) --rows;
            const std::uint64_t header = layout_has_titles(*t) ? 1 : 0;
            const std::uint64_t drawn =
                std::min<std::uint64_t>(std::max<std::uint64_t>(t->rows.size(), 1), rows) + header;
            layout_panel(tree, parent, INFO_BACKGROUND, x, y, width,
                         static_cast<float>(drawn) * line_height + 6);
            y = add_info_table(tree, parent, *t, x, y + 1, width, line_height, text_size, 0, rows,
                               true) +
                6;
        } else {
            const std::string& text = std::get<InfoText>(b).text;
            const float h = layout_text_lines(text, per_line) * line_height;
            if (paper) layout_panel(tree, parent, INFO_BACKGROUND, x, y, width, h + 4);
            layout_label(tree, parent, text, style, paper ? INFO_CELL_TEXT : INFO_MUTED_TEXT,
                         ui::TextAlign::Left, x + 4, y + (paper ? 2.0f : 0.0f), width - 8, h, true);
            y += h;
        }
        y += 0.6f * line_height;
    }
}

void add_info_page(ui::UiTree& tree, ui::NodeIndex parent, const InfoPage& page, float x, float y,
                   float width, float bottom, float panel_width) {
    const bool side_by_side = panel_width >= 860;
    float left_w = width, right_w = width, right_x = x;
    if (side_by_side) {
        const float wl = layout_column_weight(page.left), wr = layout_column_weight(page.right);
        // The clamp keeps either column from becoming too narrow. Weights 2 and 6 ask for 0.25 and
        // get 0.38: of a width of 924, 24 goes to the gap, 342 to the left and 558 to the right.
        const float share = std::clamp(wl / (wl + wr), 0.38f, 0.58f);
        left_w = (width - 24) * share;
        right_w = width - 24 - left_w;
        right_x = x + left_w + 24;
    }
    float line = 14, size = 10, left_h = 0;
    bool found = false;
    // Tries line heights from 25 down to 14.5 in half steps and takes the first, and so the
    // largest, that fits. If none does, the 14 and 10 set above stay, and add_info_blocks stops
    // where the room runs out.
    for (int step = 0; step <= 21 && !found; ++step) {
        const float lh = 25.0f - 0.5f * static_cast<float>(step);
        const float ts = std::max(0.64f * lh, 10.0f);
        const float hl = info_blocks_height(page.left, left_w, ts);
        const float hr = info_blocks_height(page.right, right_w, ts);
        // Side by side the taller column decides; stacked, the heights add up with one block gap
        // between.
        const float need = side_by_side ? std::max(hl, hr) * lh : (hl + hr + 0.6f) * lh;
        if (bottom - y >= need) {
            line = lh;
            size = ts;
            found = true;
        }
    }
    // Measured again at the size finally chosen, since paragraphs wrap differently at each size;
    // it places the right column below the left one when they are stacked.
    left_h = info_blocks_height(page.left, left_w, size);
    add_info_blocks(tree, parent, page.left, x, y, left_w, bottom, line, size);
    if (side_by_side)
        add_info_blocks(tree, parent, page.right, right_x, y, right_w, bottom, line, size);
    else
        add_info_blocks(tree, parent, page.right, x, y + 0.6f * line + left_h * line, width, bottom,
                        line, size);
}

}  // namespace kelbo::game
