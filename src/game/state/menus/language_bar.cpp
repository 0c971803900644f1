#include "game/state/menus/language_bar.hpp"

#include <algorithm>
#include <cmath>

#include "formats/text/utf8.hpp"
#include "game/app/app.hpp"
#include "game/gamedir/listing.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/startup/version.hpp"
#include "game/state/menus/front_end_draw.hpp"
#include "game/state/menus/language_bar_ids.hpp"
#include "game/state/menus/menu_columns.hpp"

namespace kelbo::game {
namespace {

// The shell routes the language change for the buttons' own ids only.
constexpr std::uint64_t ROUTED_LANGUAGES = LANGUAGE_BUTTON_COUNT;
constexpr float BAR_ROW_HEIGHT = 34;
// The bar's distance from the window's bottom edge: its lowest row, the
// second row of two, and the centred label above two rows.
constexpr float BAR_BOTTOM = 40;
constexpr float BAR_SECOND_ROW = 82;
constexpr float BAR_TWO_ROW_LABEL = 124;

// How far above the window's bottom edge the bar's top lies.
float bar_height_over_bottom(const LanguageBarLayout& l) {
    return (l.two_rows ? BAR_TWO_ROW_LABEL : BAR_BOTTOM) + BAR_ROW_HEIGHT;
}

// The width the bar leaves free at the window's left for the main menu's
// column: 0 when the column ends above the bar, else up to the column's
// right edge and its gap. In short windows (1280 x 720) the column's Quit
// row reaches down into the bar's band.
float menu_column_reserve(const FrontEndCanvas& c, float bar_height) {
    const MainMenuExtent menu = main_menu_extent(c);
    if (menu.bottom <= c.scale.h - bar_height) return 0;
    return menu.next_column_x;
}

}  // namespace

float text_em_width(std::string_view text) {
    float em = 0;
    for (const char32_t c : formats::utf8_decode(text))
        em += c < 0x2E80 ? 0.72f : 1.05f;
    return em;
}

LanguageBarLayout language_bar_layout(float w, std::uint64_t n, float label_em, float name_em) {
    LanguageBarLayout l;
    const float label_size = ui::text_style(6).size;
    const float body_size = ui::text_style(2).size;
    const float count = static_cast<float>(std::max<std::uint64_t>(n, 1));
    name_em = std::max(name_em, 1.0f);
    l.label_width = std::max(label_em * label_size + 16, 60.0f);
    l.per_row = std::max<std::uint64_t>(n, 1);
    l.button_width = std::clamp((w - l.label_width - 16) / count - 8, 60.0f, 190.0f);
    l.font_size = std::min(std::floor((l.button_width - 16) / name_em), body_size);
    if (l.font_size < 9) {
        l.two_rows = true;
        l.per_row = static_cast<std::uint64_t>(std::ceil(count * 0.5f));
        l.button_width = std::clamp((w - 16) / static_cast<float>(l.per_row) - 8, 60.0f, 190.0f);
        l.font_size =
            std::max(std::min(std::floor((l.button_width - 16) / name_em), body_size), 8.0f);
    }
    return l;
}

void draw_language_bar(FrontEndCanvas& c) {
    const Lang& lang = c.app.lang;
    const auto languages = language_list(lang);
    const std::uint64_t n = languages.size();
    if (n == 0) return;
    float name_em = 1;
    for (const auto& [code, name] : languages)
        name_em = std::max(name_em, text_em_width(name));
    const std::string label = tr(lang, "Language");
    LanguageBarLayout l = language_bar_layout(c.scale.w, n, text_em_width(label), name_em);
    // Where the menu column reaches into the bar's band the bar takes the
    // width right of the column, centred there.
    const float reserve = menu_column_reserve(c, bar_height_over_bottom(l));
    if (reserve > 0) l = language_bar_layout(c.scale.w - reserve, n, text_em_width(label), name_em);
    const float bar_x = reserve / 2;
    const float bar_w = c.scale.w - reserve;
    ui::TextStyle label_style = ui::text_style(6);
    label_style.shadow = true;

    if (l.two_rows)
        c.tree.add_child(
            c.root, ui::Label{label, label_style, FRONT_END_TEXT, false, ui::TextAlign::Centre},
            {bar_x, BAR_TWO_ROW_LABEL, front_end_extent(bar_w), BAR_ROW_HEIGHT,
             ui::Anchor::Bottom});
    const std::uint64_t rows = (n + l.per_row - 1) / l.per_row;
    std::vector<ui::NodeIndex> row_nodes;
    for (std::uint64_t r = 0; r < rows; ++r) {
        const float buttons = static_cast<float>(std::min(n - r * l.per_row, l.per_row));
        const float width = buttons * (8 + l.button_width) + (l.two_rows ? 0 : l.label_width);
        const float y = l.two_rows && r == 0 ? BAR_SECOND_ROW : BAR_BOTTOM;
        const ui::NodeIndex row = c.tree.add_child(
            c.root, ui::Panel{{ui::PanelFillKind::None, 0}},
            {bar_x, y, front_end_extent(width), BAR_ROW_HEIGHT, ui::Anchor::Bottom});
        ui::UiNode& node = c.tree.node(row);
        node.layout = ui::ChildLayout::StackStart;
        node.axis = ui::StackAxis::Row;
        node.spacing = 8;
        node.padding = 0;
        row_nodes.push_back(row);
    }
    if (!l.two_rows)
        c.tree.add_child(row_nodes.front(),
                         ui::Label{label, label_style, FRONT_END_TEXT, false, ui::TextAlign::Right},
                         {0, 0, l.label_width, BAR_ROW_HEIGHT, ui::Anchor::Left});
    for (std::uint64_t i = 0; i < n; ++i) {
        const auto& [code, name] = languages[i];
        const bool routed = i < ROUTED_LANGUAGES;
        c.tree.add_child(row_nodes[i / l.per_row],
                         ui::Button{name, ui::kNoShortcut, ui::text_style(2, l.font_size),
                                    static_cast<std::uint32_t>(LANGUAGE_BUTTON_FIRST_ID + i),
                                    routed && code != lang.locale},
                         {0, 0, l.button_width, BAR_ROW_HEIGHT, ui::Anchor::Left});
    }
}

void draw_version_line(FrontEndCanvas& c) {
    ui::TextStyle style = ui::text_style(1, 12);
    style.shadow = true;
    const std::string text =
        tr_fmt(c.app.lang, "kelbo %1   |   UI scale %2%  (Ctrl +/- to change)   |   %3",
               {version_text(), std::to_string(c.app.ui_scale), path_utf8(c.app.game_dir)});
    c.tree.add_child(c.root, ui::Label{text, style, 0xffb0c8d0, false, ui::TextAlign::Right},
                     {12, 8, 0, 20, ui::Anchor::BottomRight});
}

}  // namespace kelbo::game
