// The scenario setup (front-end screen 3): the main panel with the map, the
// difficulty, the computer players and the rating, and beside it (or alone,
// in a narrow window) the map chooser or the game options.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "game/app/app.hpp"
#include "game/gamedir/scenario_texts.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "game/state/menus/front_end_draw.hpp"
#include "game/state/menus/new_game_settings.hpp"
#include "game/view/radar.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t DARK_FILL = 0xd00c0f0c;
// At this many logical units (times the scale) the sub-panel fits beside
// the main panel: two panels and their margins.
constexpr float WIDE_SETUP = 888;

struct SetupPanelBox {
    ui::NodeIndex panel;
    float w, h;
};

// Draws on one panel; every length is in units of the scale s.
struct SetupDraw {
    FrontEndCanvas& c;
    const FrontEndState& fe;
    float s;

    // Offsets are scaled as they are, while width and height also go through front_end_extent. At
    // a scale of 1.5, at(18, 18, 76, 32) gives an offset of 27 by 27 and asks for an extent of 114
    // by 48.
    ui::Placement at(float x, float y, float w, float h) const {
        return {x * s, y * s, front_end_extent(w * s), front_end_extent(h * s),
                ui::Anchor::TopLeft};
    }
    ui::NodeIndex label(ui::NodeIndex parent, std::string text, ui::TextStyle style,
                        std::uint32_t color, ui::TextAlign align, const ui::Placement& p) const {
        return c.tree.add_child(parent, ui::Label{std::move(text), style, color, false, align}, p);
    }
    ui::NodeIndex button(ui::NodeIndex parent, std::string text, std::uint32_t shortcut,
                         ui::TextStyle style, std::uint32_t id, const ui::Placement& p) const {
        return c.tree.add_child(parent, ui::Button{std::move(text), shortcut, style, id, true}, p);
    }
    ui::NodeIndex toggle(ui::NodeIndex parent, std::string text, ui::TextStyle style,
                         std::uint32_t id, bool selected, const ui::Placement& p) const {
        return c.tree.add_child(parent,
                                ui::ToggleButton{std::move(text), style, id, selected, true}, p);
    }
    // The number selects a text of the app's current language; the fallback is the English
    // wording, kept beside the number at each call.
    std::string classic(std::uint32_t number, std::string_view fallback) const {
        return lng_text(c.app.lang, number, fallback);
    }
    // OK and Cancel, 110 x 32, centred in a row at (x, y, w, 32).
    void button_row(ui::NodeIndex parent, float x, float y, float w, std::uint32_t ok,
                    std::uint32_t cancel, std::uint32_t cancel_shortcut,
                    std::vector<std::pair<ui::NodeIndex, std::string>>* hints) const {
        // The row centres its children itself, so both buttons share one placement with a zero
        // offset and differ only in text, shortcut and id.
        const ui::NodeIndex row = front_end_button_row(c.tree, parent, at(x, y, w, 32),
                                                       ui::ChildLayout::StackCentred, 16 * s);
        const ui::Placement size{0, 0, front_end_extent(110 * s), front_end_extent(32 * s),
                                 ui::Anchor::Left};
        const ui::NodeIndex ok_node =
            button(row, classic(451, "OK"), ui::kNoShortcut, front_end_text(1, 1, s), ok, size);
        const ui::NodeIndex cancel_node = button(row, classic(454, "Cancel"), cancel_shortcut,
                                                 front_end_text(1, 1, s), cancel, size);
        // Both hint texts speak of launching the game and of the last menu, which fits the main
        // panel alone. The sub-panels pass null and get the buttons without hints.
        if (!hints) return;
        hints->emplace_back(ok_node, classic(1749, "Launch the game as currently set up."));
        hints->emplace_back(cancel_node, classic(1751, "Cancel back to the last menu."));
    }
};

// One of the map's players is the human, so a map of three players has two computer players. No
// preview, or a count of zero, gives zero; without that check the subtraction would turn into a
// huge unsigned number.
std::uint64_t existing_computer_players(const FrontEndState& fe) {
    if (!fe.preview || fe.preview->summary.players == 0) return 0;
    return fe.preview->summary.players - 1;
}

// The map's own computer players plus those added on this screen, held at the largest 64-bit
// value. The test subtracts from the limit instead of adding first, so the test itself cannot
// wrap.
std::uint64_t total_computer_players(const FrontEndState& fe) {
    const std::uint64_t existing = existing_computer_players(fe);
    const std::uint64_t added = fe.settings.computer_players;
    return added > std::numeric_limits<std::uint64_t>::max() - existing
               ? std::numeric_limits<std::uint64_t>::max()
               : existing + added;
}

// The text numbers run downwards as the level rises: level 0 reads text 1757 and level 1 reads
// text 1756. Reordering ModelLevel would therefore put the wrong names on the buttons.
std::string level_name(const SetupDraw& d, std::uint8_t level) {
    return d.classic(1757 - level, model_level_name(static_cast<ModelLevel>(level)));
}

// Fills the main frame from top to bottom: map, difficulty, player count and list, rating, then
// the button row. Positions from the top are fixed, those of the last two are counted up from h,
// and the list takes the height left between them.
void draw_main_panel(const SetupDraw& d, ui::NodeIndex panel, float wp, float hp) {
    const FrontEndState& fe = d.fe;
    FrontEndHints& hints = d.c.nodes.hints;
    const float s = d.s;
    // The caller may have cut the panel to fit the window, so the real size is divided back into
    // units instead of assuming 420 by 390.
    const float w = wp / s, h = hp / s;  // the panel in units of s
    hints.emplace_back(d.button(panel, d.classic(1733, "Map"), 'm', front_end_text(1, 1, s), 420,
                                d.at(18, 18, 76, 32)),
                       d.classic(1734, "Select the map to play."));
    d.c.tree.add_child(panel, ui::Panel{{ui::PanelFillKind::Solid, DARK_FILL}},
                       d.at(102, 18, w - 120, 32));
    // The index is checked because the list of maps can be empty or shorter than the stored
    // selection; the name is then left blank.
    d.label(panel, fe.selected_map < fe.rows.size() ? fe.rows[fe.selected_map].name : "",
            front_end_text(2, 0.9f, s), FRONT_END_TEXT, ui::TextAlign::Centre,
            d.at(108, 18, w - 132, 32));
    hints.emplace_back(d.button(panel, d.classic(1735, "Options"), 'o', front_end_text(1, 1, s),
                                421, d.at(18, 60, 76, 32)),
                       d.classic(1736, "Customize the options for this game."));
    constexpr std::string_view PRESETS[] = {"Easy", "Medium", "Hard", "Expert", "Custom"};
    // Five equal slots fill the width of the map name strip above. With w at 420 a slot is 60 wide
    // and its button 57, so the slots run from 102 to 402, which is where the strip ends.
    const float cw = (w - 120) / 5;
    // Each preset owns two neighbouring texts, its name and then its hint: 1737 and 1738 for the
    // first, 1745 and 1746 for the fifth. The index is also the enum value and the offset from id
    // 430, so PRESETS must follow the order of DifficultyPreset and hold an entry for each value.
    for (std::uint32_t i = 0; i < DIFFICULTY_PRESET_COUNT; ++i)
        hints.emplace_back(
            d.toggle(panel, d.classic(1737 + 2 * i, PRESETS[i]), front_end_text(1, 0.82f, s),
                     430 + i, static_cast<std::uint32_t>(fe.settings.difficulty) == i,
                     d.at(102 + i * cw, 60, cw - 3, 32)),
            d.classic(1738 + 2 * i, "Select a difficulty."));
    d.label(panel, d.classic(1747, "Computer Players"), front_end_text(1, 0.8f, s),
            FRONT_END_HEADING, ui::TextAlign::Left, d.at(18, 104, 120, 34));
    // One total feeds the number, the list and the rating below, so the three agree.
    const std::uint64_t total = total_computer_players(fe);
    d.label(panel, std::to_string(total), front_end_text(3, 0.9f, s), FRONT_END_TEXT,
            ui::TextAlign::Centre, d.at(18, 142, 40, 30));
    // The hint shows at any count: it is the only word on why "+" may stop.
    hints.emplace_back(
        d.button(panel, "+", ui::kNoShortcut, front_end_text(3, 0.7f, s), 440,
                 d.at(64, 140, 30, 17)),
        d.classic(379, "You cannot add any more computer players for this scenario."));
    d.button(panel, "-", ui::kNoShortcut, front_end_text(3, 0.7f, s), 441, d.at(64, 159, 30, 17));
    // The list starts with the human, and the loop stops once it holds 4097 entries, that is 4096
    // computer players. Without this limit a total held at the 64-bit maximum would keep the loop
    // filling memory.
    std::vector<std::string> players{tr(d.c.app.lang, "You (human player)")};
    // The count is at most the map's persons plus eight.
    for (std::uint64_t i = 1; i <= total && players.size() <= 4096; ++i)
        players.push_back(tr_fmt(d.c.app.lang, "Computer player %1", {std::to_string(i)}));
    // At h = 390 the list is 196 high and ends at 300, which leaves 12 units above the rating line
    // at 312. A low panel still gets a list of 40. No row is selected, as the list only shows who
    // plays.
    hints.emplace_back(d.c.tree.add_child(panel,
                                          ui::List{std::nullopt, std::move(players), 0,
                                                   front_end_text(2, 0.8f, s), 22 * s, 0},
                                          d.at(146, 104, w - 164, std::max(40.0f, h - 194))),
                       d.classic(1748, "The human and computer players currently in the game."));
    // The rating here counts the map's own computer players too. With two on the map and two added
    // it is worked out for four, while the options panel works it out for two.
    d.label(panel,
            fill_placeholders(d.classic(186, "Difficulty Rating: %1"),
                              {std::to_string(difficulty_rating(fe.settings, total))}),
            front_end_text(1, 0.82f, s), FRONT_END_TEXT, ui::TextAlign::Centre,
            d.at(18, h - 78, w - 36, 22));
    // With a sub-panel open its own Cancel takes "c".
    d.button_row(panel, 18, h - 50, w - 36, 442, 12, fe.setup_panel == 0 ? 'c' : ui::kNoShortcut,
                 &hints);
}

// Needs fe.preview to be set, as it is dereferenced without a check; draw_map_chooser tests it
// first. Unlike the other panel functions it takes w and h already in units of s.
void draw_map_preview(const SetupDraw& d, ui::NodeIndex panel, float w, float h, float list_h) {
    const MapPreview& preview = *d.fe.preview;
    const float s = d.s;
    // The area starts 10 units under the map list, and the 58 kept free below it clear the button
    // row, which starts 50 units above the panel's bottom.
    const float y0 = 18 + list_h + 10;
    const float room = h - y0 - 58;
    // The square leaves 46 units for the two captions beneath it and takes at most 36% of the
    // width, but never less than 60. For a panel of 420 by 390 the room is about 171, so the
    // square is about 125 and the briefing gets the remaining 249 or so.
    const float box = std::max(60.0f, std::min(room - 46, 0.36f * w));
    const float t = w - 36 - box - 10;
    d.c.tree.add_child(panel, ui::Panel{{ui::PanelFillKind::Solid, DARK_FILL}},
                       d.at(18, y0, t, room));
    // The scale cancels out in the column estimate: a character is taken as 0.56 of the font size,
    // or 7 units, so a briefing 248.6 units wide wraps at 35 columns. The lower limit of 1 also
    // keeps a negative width out of the unsigned cast.
    const float fs = 12.5f * s;
    const auto columns =
        static_cast<std::uint64_t>(std::max(std::floor(t * s / (0.56f * fs)), 1.0f));
    d.c.tree.add_child(
        panel,
        ui::TextBox{wrap_text(briefing_text(preview.summary), columns), 0,
                    ui::text_style(8, std::round(fs)), std::round(1.3f * fs), FRONT_END_TEXT},
        d.at(24, y0 + 4, t - 12, room - 8));
    // This is the left margin of 18, the briefing and a gap of 10. The square then ends 18 units
    // before the panel's right edge.
    const float bx = 28 + t;
    const ui::NodeIndex square = d.c.tree.add_child(
        panel, ui::Panel{{ui::PanelFillKind::Solid, DARK_FILL}}, d.at(bx, y0, box, box));
    const RadarImage& img = preview.minimap;
    // One factor for both sides keeps the map's proportions; the longer side fills the square less
    // 4 pixels. An image of 256 by 128 in 121 pixels of room is drawn about 121 by 61. The 1 in
    // the maximum prevents a division by zero for an empty image.
    const float k =
        (box * s - 4) / static_cast<float>(std::max<std::uint64_t>({img.width, img.height, 1}));
    d.c.tree.add_child(square,
                       ui::Picture{radar_pixels(img.pixels), static_cast<std::uint32_t>(img.width),
                                   static_cast<std::uint32_t>(img.height), 0},
                       {0, 0, front_end_extent(static_cast<float>(img.width) * k),
                        front_end_extent(static_cast<float>(img.height) * k), ui::Anchor::Centre});
    d.label(panel, d.classic(1753, "Date") + " " + std::to_string(preview.summary.year),
            front_end_text(1, 0.8f, s), FRONT_END_HEADING, ui::TextAlign::Centre,
            d.at(bx - 6, y0 + box + 4, box + 12, 22));
    d.label(panel, fmt::format("{} x {}", preview.summary.width, preview.summary.height),
            front_end_text(1, 0.7f, s), FRONT_END_SECONDARY, ui::TextAlign::Centre,
            d.at(bx - 6, y0 + box + 24, box + 12, 20));
}

// The list is added with its first row at 0, the tree is laid out so that the list's real height
// is known, and only then is the first row moved. The preview and the buttons follow, and are not
// needed for that measurement.
void draw_map_chooser(const SetupDraw& d, ui::NodeIndex panel, float wp, float hp) {
    const FrontEndState& fe = d.fe;
    const float s = d.s;
    const float w = wp / s, h = hp / s;
    const float list_h = std::max(0.34f * h, 70.0f);
    std::vector<std::string> names;
    names.reserve(fe.rows.size());
    for (const FrontEndListEntry& row : fe.rows)
        names.push_back(row.name);
    // An index past the rows means no selection, so the list highlights nothing and the scrolling
    // step below is skipped.
    const std::optional<std::size_t> selection = fe.selected_map < fe.rows.size()
                                                     ? std::optional<std::size_t>{fe.selected_map}
                                                     : std::nullopt;
    const ui::NodeIndex list = d.c.tree.add_child(
        panel, ui::List{selection, std::move(names), 0, front_end_text(2, 0.85f, s), 22 * s, 450},
        d.at(18, 18, w - 36, list_h));
    d.c.tree.focused = list;
    // The selection is kept in view: the last visible row when it lies below.
    d.c.tree.layout(d.c.app.window_width, d.c.app.window_height);
    // The height comes from the laid-out rectangle, so it must be read after the layout call.
    // Counting at least one row keeps the arithmetic below valid for a very low list.
    const auto visible =
        static_cast<std::uint64_t>(std::max(std::floor(d.c.tree.rects[list].h / (22 * s)), 1.0f));
    // With six visible rows and map 9 selected the first row becomes 4, so rows 4 to 9 show. A
    // selection among the first six leaves the list at its top.
    if (selection && fe.selected_map >= visible)
        std::get<ui::List>(d.c.tree.node(list).widget).first_row = fe.selected_map - visible + 1;
    // Until a preview is there the panel shows just the list and the buttons.
    if (fe.preview) draw_map_preview(d, panel, w, h, list_h);
    d.button_row(panel, 18, h - 50, w - 36, 451, 452, 'c', nullptr);
}

// The sign is written for gains as well as losses: 10 gives "+10%", -5 gives "-5%" and 0 gives
// "+0%".
std::string signed_pct(std::int32_t pct) {
    return fmt::format("{:+}%", pct);
}

// Draws the current settings and changes none of them; each control carries only an id. Marks such
// as "[x]" and "(*)" are part of the text and repeat the toggle's selected state.
void draw_game_options(const SetupDraw& d, ui::NodeIndex panel, float wp, float hp) {
    const NewGameSettings& st = d.fe.settings;
    const float s = d.s;
    const float w = wp / s, h = hp / s;
    d.toggle(panel, std::string(st.sandbox ? "[x]" : "[ ]") + " " + d.classic(2595, "Sandbox mode"),
             front_end_text(1, 0.9f, s), 460, st.sandbox, d.at(20, 20, w - 40, 30));
    // Two margins of 20 and a gap of 12 make up the 52. At w = 420 each column is 184 wide, and
    // the second starts at 216 and ends at 400.
    const float cw = (w - 52) / 2;
    // The level index is added to first_id, so the first column has only ids 461 to 463 before the
    // second begins at 464. A fourth model level would make the two columns share an id.
    const struct {
        float x;
        std::uint32_t heading;
        std::string_view fallback;
        std::uint32_t first_id;
        ModelLevel value;
    } columns[] = {{20, 1754, "Financial Model", 461, st.financial_model},
                   {32 + cw, 1758, "Industrial Model", 464, st.industrial_model}};
    for (const auto& col : columns) {
        d.label(panel, d.classic(col.heading, col.fallback), front_end_text(1, 0.8f, s),
                FRONT_END_HEADING, ui::TextAlign::Centre, d.at(col.x, 62, cw, 26));
        for (std::uint8_t i = 0; i < MODEL_LEVEL_COUNT; ++i) {
            const bool on = static_cast<std::uint8_t>(col.value) == i;
            d.toggle(panel, std::string(on ? "(*)" : "( )") + " " + level_name(d, i),
                     front_end_text(1, 0.82f, s), col.first_id + i, on,
                     d.at(col.x, 62 + 28 * (i + 1), cw, 26));
        }
    }
    d.label(panel, d.classic(1761, "Revenue Modifier"), front_end_text(1, 0.8f, s),
            FRONT_END_HEADING, ui::TextAlign::Centre, d.at(20, 186, w - 40, 26));
    // Each row uses two ids in sequence, down_id for "<" and the next one for ">": 470 and 471 for
    // the human, 472 and 473 for the computer.
    const struct {
        std::uint32_t text;
        std::string_view fallback;
        std::int32_t value;
        std::uint32_t down_id;
    } rows[] = {{1762, "Human", st.human_revenue_pct, 470},
                {1763, "Computer", st.computer_revenue_pct, 472}};
    for (std::size_t r = 0; r < 2; ++r) {
        const float y = 216 + 32 * static_cast<float>(r);
        d.label(panel, d.classic(rows[r].text, rows[r].fallback), front_end_text(1, 0.8f, s),
                FRONT_END_TEXT, ui::TextAlign::Left, d.at(20, y, 90, 26));
        d.button(panel, "<", ui::kNoShortcut, front_end_text(3, 0.7f, s), rows[r].down_id,
                 d.at(116, y, 30, 26));
        d.label(panel, signed_pct(rows[r].value), front_end_text(2, 0.9f, s), FRONT_END_TEXT,
                ui::TextAlign::Centre, d.at(150, y, 70, 26));
        d.button(panel, ">", ui::kNoShortcut, front_end_text(3, 0.7f, s), rows[r].down_id + 1,
                 d.at(224, y, 30, 26));
    }
    // Only the players this screen adds count here, not the map's own.
    d.label(panel,
            fill_placeholders(d.classic(186, "Difficulty Rating: %1"),
                              {std::to_string(difficulty_rating(st, st.computer_players)) + "%"}),
            front_end_text(2, 0.85f, s), FRONT_END_HEADING, ui::TextAlign::Centre,
            d.at(20, 284, w - 40, 26));
    d.button_row(panel, 20, h - 52, w - 40, 474, 475, 'c', nullptr);
}

}  // namespace

// Works out one size and one top edge for both panels, then draws the main panel, a sub-panel or
// both into frames under the canvas root. Without front-end state it adds nothing.
void draw_setup_screen(FrontEndCanvas& c) {
    const FrontEndState* fe = c.app.front_end();
    if (!fe) return;
    const float s = c.scale.s;
    const float wp = front_end_extent(std::min(420 * s, c.scale.w - 16));
    const float hp = front_end_extent(std::min(390 * s, c.scale.h - 16));
    // The main panel stands at the right with a scaled margin of 16, but never closer than 8
    // pixels to the left edge.
    const float x = std::max(c.scale.w - 16 * s - wp, 8.0f);
    // The panel starts at scale.t and is moved up when it would otherwise pass the bottom edge;
    // the upper limit of 8 pixels wins last.
    const float y = std::max(std::min(c.scale.t, c.scale.h - hp - 8), 8.0f);
    const bool wide = c.scale.w >= WIDE_SETUP * s;
    const SetupDraw d{c, *fe, s};
    const auto frame = [&](float at_x) {
        return c.tree.add_child(c.root, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                {at_x, y, wp, hp, ui::Anchor::TopLeft});
    };
    // Panel 1 is the map chooser and 2 the game options; for other values the main panel stands
    // alone.
    const bool sub_panel = fe->setup_panel == 1 || fe->setup_panel == 2;
    if (wide || !sub_panel) draw_main_panel(d, frame(x), wp, hp);
    if (!sub_panel) return;
    // In a wide window the sub-panel goes 14 units to the left of the main panel. At scale 1 and a
    // width of 888 the main panel is at 452 and this one at 18. In a narrow window it takes the
    // main panel's place, which was not drawn.
    const ui::NodeIndex side = frame(wide ? x - 14 * s - wp : x);
    if (fe->setup_panel == 1)
        draw_map_chooser(d, side, wp, hp);
    else
        draw_game_options(d, side, wp, hp);
}

}  // namespace kelbo::game
