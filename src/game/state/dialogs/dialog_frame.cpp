/*
 * Draws the top entry of the dialog stack over a backdrop and supplies the building parts for it.
 * Window pixels become logical units, the text gives a number of rows, and add_dialog_frame turns
 * rows and window size into a scale. The DialogFrame it returns ties the rest together: text, name
 * field and buttons are placed by its fields under its root, so the frame has to be added first.
 * message_box runs this whole sequence, while draw_dialog picks the drawing by the record's type.
 */
#include "game/state/dialogs/dialog_frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "formats/overload.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/options/options_actions.hpp"
#include "game/state/build_dialogs/fleet_dialog.hpp"
#include "game/state/build_dialogs/rights_dialog.hpp"
#include "game/state/build_dialogs/station_dialog.hpp"
#include "game/state/build_dialogs/train_window.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/annual_report.hpp"
#include "game/state/dialogs/consist_editor.hpp"
#include "game/state/dialogs/dialog_content.hpp"
#include "game/state/dialogs/dialog_pages.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/finance_view.hpp"
#include "game/state/dialogs/founding/founding_draw.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/notices/record_setter.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

// The frame in its own units, before scaling: a top, any number of middle rows and a bottom. Two
// rows make 513 by 393 + 92 = 485.
constexpr float FRAME_WIDTH = 513;
constexpr float FRAME_TOP = 137;
constexpr float FRAME_ROW = 46;
constexpr float FRAME_BOTTOM = 256;
constexpr float FRAME_FIXED = FRAME_TOP + FRAME_BOTTOM;  // 393
constexpr float FRAME_MIN_SCALE = 0.3f;
// Limits the rows taken by text; the row for a name field comes on top of it.
constexpr std::uint32_t MESSAGE_BOX_MAX_ROWS = 6;
constexpr float DIALOG_TEXT_SIZE = 15;
constexpr float DIALOG_LINE_SPACING = 1.3f;
// The assumed width of a character as a share of the font size. At size 15 that is 8.4 units, so a
// line of 379 units holds 45 characters.
constexpr float DIALOG_GLYPH_SHARE = 0.56f;
constexpr std::uint32_t NAME_FIELD_COLOUR = 0xff121c24;
constexpr std::uint32_t NAME_FIELD_TEXT_COLOUR = 0xff50d8ff;

// A non-negative count from a figure; not a number and negatives give 0.
std::uint32_t saturated_rows(double value) {
    // Negated because a comparison with NaN is false, which sends NaN here too. The upper limit is
    // tested before the cast, as converting a double that does not fit is undefined.
    if (!(value > 0)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// A button's place in frame units, to be multiplied by the frame's scale. The down picture is at
// art + 1, which is why the art indices go up in twos.
struct ButtonSlot {
    float x, w, h;
    std::size_t art;  // index of the up picture in `dialog_buttons`
};
constexpr std::size_t ART_WIDE_LEFT = 0;
constexpr std::size_t ART_WIDE_RIGHT = 2;
constexpr std::size_t ART_NARROW = 4;
constexpr ButtonSlot SLOT_MIDDLE{216, 110, 54, ART_NARROW};
constexpr ButtonSlot SLOT_LEFT{80, 138, 60, ART_WIDE_LEFT};
constexpr ButtonSlot SLOT_RIGHT{316, 138, 60, ART_WIDE_RIGHT};

// A row has three slots at most, and button_row draws one button per slot. A single button sits in
// the middle, two use the wide outer slots.
std::vector<ButtonSlot> button_slots_for(std::size_t buttons) {
    switch (buttons) {
        case 0:
            return {};
        case 1:
            return {SLOT_MIDDLE};
        case 2:
            return {SLOT_LEFT, SLOT_RIGHT};
        default:
            // The middle slot overlaps both wide ones by two units; the
            // classic frame lays them out so.
            return {SLOT_LEFT, SLOT_MIDDLE, SLOT_RIGHT};
    }
}

// A title costs two lines, itself and a blank one. message_box calls this once to count lines for
// the frame's height and again to fill it, so both passes treat the title alike.
std::vector<std::string> message_box_lines(const std::string& title, const std::string& text,
                                           std::uint64_t chars) {
    std::vector<std::string> lines;
    if (!title.empty()) {
        lines.push_back(title);
        lines.emplace_back();
    }
    for (std::string& line : wrap_text(text, chars))
        lines.push_back(std::move(line));
    return lines;
}

}  // namespace

// ui_scale is a percentage: 1920 pixels at 150 are 1280 units. The minimum of 1 rules out division
// by zero and an empty window.
WindowUnits window_units(const App& app) {
    const float s = static_cast<float>(std::max(app.ui_scale, 1u)) / 100.0f;
    return {static_cast<float>(std::max(app.window_width, 1u)) / s,
            static_cast<float>(std::max(app.window_height, 1u)) / s};
}

// The preferred scale before width and rows are considered: 0.95 up to a height of 620, 1.425 at
// 930, and 1.9 from 1240 on.
float dialog_fit(float window_height) {
    return std::min(std::max(window_height / 620.0f, 1.0f), 2.0f) * 0.95f;
}

// The factor e cancels out, leaving 19.5 units a line. The 59 is the text height of a frame
// without rows, as in add_dialog_frame. Ten lines need 195 - 59 = 136 units, so 3 rows; three
// lines fit without a row.
std::uint32_t dialog_rows_wanted(std::size_t lines, float e) {
    const double height =
        static_cast<double>(lines) * DIALOG_TEXT_SIZE * e * DIALOG_LINE_SPACING / e;
    return saturated_rows(std::ceil((height - 59.0) / FRAME_ROW));
}

// The rows that fit at a scale of 0.75 with 8 units free above and below. A height of 600 gives
// 584 / 0.75 - 393, about 385.7, so 8 rows.
std::uint32_t dialog_rows_fitting(float window_height) {
    return saturated_rows(
        std::floor(((static_cast<double>(window_height) - 16.0) / 0.75 - FRAME_FIXED) / FRAME_ROW));
}

std::uint64_t chars_per_line(float width, float font_size) {
    // An estimate from the average glyph width, not a measurement. NaN and widths below one
    // character give 0, and the cap at 1e18 keeps an infinite quotient, as from a font size of 0,
    // out of the integer cast.
    const double c = std::floor(static_cast<double>(width) / (font_size * DIALOG_GLYPH_SHARE));
    if (!(c > 0)) return 0;
    if (c >= 1e18) return static_cast<std::uint64_t>(1e18);
    return static_cast<std::uint64_t>(c);
}

// Has to be added before the dialog's own panel, so that the dialog lies over it.
ui::NodeIndex add_dialog_backdrop(ui::UiTree& tree) {
    return tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, DIALOG_BACKDROP_COLOUR}},
                         ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
}

DialogFrame add_dialog_frame(const App& app, ui::UiTree& tree, std::uint32_t rows) {
    const WindowUnits win = window_units(app);
    const float n = static_cast<float>(rows);
    // Starts from the preferred scale and lowers it until the frame fits with 8 units free on each
    // side. At 800 by 600, 3 rows keep 0.95, but 8 rows are 761 units high and bring it down to
    // 584 / 761, about 0.77.
    float g = dialog_fit(win.h);
    for (const float candidate :
         {(win.w - 16) / FRAME_WIDTH, (win.h - 16) / (FRAME_FIXED + FRAME_ROW * n)})
        if (!std::isnan(candidate)) g = std::min(g, candidate);
    // Applied last, so the minimum wins over fitting: in a tiny window the frame is larger than
    // the window.
    g = std::max(g, FRAME_MIN_SCALE);

    const ui::NodeIndex root =
        tree.add_root(ui::Panel{{ui::PanelFillKind::None, 0}},
                      ui::Placement{0, 0, FRAME_WIDTH * g, (FRAME_FIXED + FRAME_ROW * n) * g,
                                    ui::Anchor::Centre});
    // The three pictures are the top, the repeated middle row and the bottom, stacked without
    // gaps.
    if (const auto& art = app.artwork.images.dialog_frame) {
        auto image = [&](std::uint32_t id, float y, float h) {
            tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, id},
                           ui::Placement{0, y * g, FRAME_WIDTH * g, h * g});
        };
        image((*art)[0], 0, FRAME_TOP);
        for (std::uint32_t i = 0; i < rows; ++i)
            image((*art)[1], FRAME_TOP + FRAME_ROW * static_cast<float>(i), FRAME_ROW);
        image((*art)[2], FRAME_TOP + FRAME_ROW * n, FRAME_BOTTOM);
    } else {
        // The plain panel stands in when the pictures are absent. It ends at 353 + 46n, below the
        // tallest button, which ends at 248 + 46n.
        tree.add_child(root, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                       ui::Placement{0, 20 * g, FRAME_WIDTH * g, (333 + FRAME_ROW * n) * g});
    }
    // The text area starts at 120 and ends at 179 + 46n, nine units above the buttons at 188 +
    // 46n. Both grow with the rows, so changing one of these numbers means checking the other.
    return DialogFrame{
        79 * g, 120 * g, 379 * g, (FRAME_ROW * n + 59) * g, root, g, (FRAME_ROW * n + 188) * g,
        rows};
}

void add_dialog_text(ui::UiTree& tree, const DialogFrame& f, std::vector<std::string> lines) {
    // At scale 0.95 the font is 14 and the line step 19; the font does not go below 10.
    const float size = std::max(std::round(DIALOG_TEXT_SIZE * f.scale), 10.0f);
    tree.add_child(f.root,
                   ui::TextBox{std::move(lines), 0, ui::text_style(8, size),
                               std::round(DIALOG_TEXT_SIZE * f.scale * DIALOG_LINE_SPACING),
                               DIALOG_TEXT_COLOUR},
                   ui::Placement{f.x, f.y, f.w, f.h});
}

// The label is a child of the field, so its position counts from the field's corner. The
// underscore marks the typing position, and line is the text height used to centre it.
void add_name_field(ui::UiTree& tree, ui::NodeIndex parent, ui::Placement box,
                    const std::string& typed, const ui::TextStyle& style, float scale, float line) {
    const ui::NodeIndex field =
        tree.add_child(parent, ui::Panel{{ui::PanelFillKind::Solid, NAME_FIELD_COLOUR}}, box);
    tree.add_child(
        field, ui::Label{typed + "_", style, NAME_FIELD_TEXT_COLOUR, false, ui::TextAlign::Left},
        ui::Placement{8 * scale, (box.h - line) / 2, box.w - 16 * scale, line});
}

void message_box(const App& app, ui::UiTree& tree, const std::string& title,
                 const std::string& text, const std::vector<MessageButton>& buttons,
                 const std::string* field) {
    const WindowUnits win = window_units(app);
    // The final scale depends on the rows and the rows on the wrapped text, so the lines are first
    // counted with this provisional scale. Width and font size both carry it, so the estimate
    // stays near 45 characters.
    const float e = std::min(dialog_fit(win.h), 1.6f);
    const std::uint64_t estimated = chars_per_line(379 * e, DIALOG_TEXT_SIZE * e);
    const std::size_t lines = message_box_lines(title, text, estimated).size();
    // The name field takes a row of its own under the text.
    const std::uint32_t wanted =
        std::min(dialog_rows_wanted(lines, e), MESSAGE_BOX_MAX_ROWS) + (field ? 1 : 0);
    // Twenty lines want 8 rows, are held to 6, and become 7 with a name field; a window 600 units
    // high has room for 8, so 7 stand.
    const std::uint32_t rows = std::min(wanted, dialog_rows_fitting(win.h));
    DialogFrame f = add_dialog_frame(app, tree, rows);
    if (field) {
        const float g = f.scale;
        const float line = std::round(std::max(std::round(DIALOG_TEXT_SIZE * g), 10.0f) * 1.3f);
        const float box_h = std::round(1.4f * line);
        // Takes the field and a gap off the text area, so it must happen before add_dialog_text
        // reads f. At scale 0.95 the line is 18 and the box 25, so the text loses 32.2 units and
        // the field ends where the text area used to end.
        f.h = std::max(f.h - box_h - 0.4f * line, 0.0f);
        add_name_field(tree, f.root, {f.x, f.y + f.h + 0.4f * line, f.w, box_h}, *field,
                       ui::text_style(8, std::max(std::round(DIALOG_TEXT_SIZE * g), 10.0f)), g,
                       line);
    }
    // Wrapped again with the frame's real width and scale, which may differ from the provisional
    // ones.
    add_dialog_text(
        tree, f, message_box_lines(title, text, chars_per_line(f.w, DIALOG_TEXT_SIZE * f.scale)));
    std::vector<std::string> texts;
    for (const MessageButton& b : buttons)
        texts.push_back(b.label);
    std::vector<RowButton> row;
    // Ids run from MESSAGE_BUTTON_FIRST_ID in the order of the buttons, so a click can be traced
    // back to its entry in the list.
    for (auto& [text, id] : message_box_buttons(texts, 0))
        row.push_back({std::move(text), id});
    button_row(app, tree, f, row);
}

void button_row(const App& app, ui::UiTree& tree, const DialogFrame& f,
                const std::vector<RowButton>& buttons) {
    const float g = f.scale;
    const ui::TextStyle style =
        ui::text_style(3, std::max(std::round(ui::text_style(3).size * g * 0.85f), 10.0f));
    const auto& art = app.artwork.images.dialog_buttons;
    const std::vector<ButtonSlot> slots = button_slots_for(buttons.size());
    // Runs over the slots rather than the buttons; button_slots_for returns no more slots than
    // there are buttons, so the index into buttons stays in range.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ButtonSlot& s = slots[i];
        const RowButton& b = buttons[i];
        std::optional<std::uint32_t> up, down;
        if (art) {
            up = (*art)[s.art];
            down = (*art)[s.art + 1];
        }
        tree.add_child(f.root, ui::ArtButton{b.label, up, down, style, b.id, false},
                       ui::Placement{s.x * g, f.button_y, s.w * g, s.h * g});
        // The caption over the picture is inset by 13 percent on each side: in a slot 138 wide it
        // starts about 18 units in and is about 102 wide.
        if (art)
            tree.add_child(
                f.root,
                ui::Label{b.label, style, DIALOG_BUTTON_LABEL_COLOUR, false, ui::TextAlign::Centre},
                ui::Placement{s.x * g + 0.13f * s.w * g, f.button_y, 0.74f * s.w * g, s.h * g});
    }
}

std::vector<std::string> wrap_text_lines(std::string_view heading,
                                         const std::vector<std::string>& paragraphs, float width,
                                         float font_size) {
    std::vector<std::string> lines;
    if (!heading.empty()) {
        lines.emplace_back(heading);
        lines.emplace_back();
    }
    // The limit is worked out once from the given width and font, so the caller must draw with the
    // same two values for the lines to fit.
    const std::uint64_t c = chars_per_line(width, font_size);
    for (const std::string& paragraph : paragraphs) {
        if (paragraph.empty()) {
            lines.emplace_back();
            continue;
        }
        std::string_view rest = paragraph;
        // Splits a paragraph at its line feeds and wraps each piece by itself. Two feeds in a row
        // give a blank line, and so does a feed at the end: "a\n" becomes "a" and an empty line.
        while (true) {
            const std::size_t feed = rest.find('\n');
            const std::string_view piece = rest.substr(0, feed);
            if (piece.empty()) {
                lines.emplace_back();
            } else {
                for (std::string& line : wrap_text(piece, c))
                    lines.push_back(std::move(line));
            }
            // Must come before the prefix is removed: npos + 1 wraps round to 0, nothing would be
            // cut off and the loop would not end.
            if (feed == std::string_view::npos) break;
            rest.remove_prefix(feed + 1);
        }
    }
    return lines;
}

void draw_dialog(App& app, ui::UiTree& tree) {
    const GameSession* g = app.game();
    if (!g || g->dialogs.empty()) return;
    // A copy, because the drawing functions receive a mutable app; a reference into the stack
    // would dangle if the stack changed during the drawing.
    const Dialog top = g->dialogs.back();
    add_dialog_backdrop(tree);
    // One case per kind: a kind without its drawing does not compile.
    std::visit(
        formats::Overload{
            [&](const MessageBoxDialog& d) {
                // Only a record setter passes its name, and that pointer is what makes message_box
                // add the name field. It points into the copy above, which outlives the call.
                message_box(app, tree, d.title, d.text, d.buttons,
                            is_record_setter_dialog(d) ? &d.name : nullptr);
            },
            [&](const ToolPlaceholderDialog& d) { draw_tool_placeholder(app, tree, d); },
            [&](const StationDialog& d) { draw_station_dialog(app, tree, d.station); },
            [&](const BuildingPurchaseDialog& d) { draw_building_purchase(app, tree, d); },
            [&](const EnginePurchaseDialog& d) {
                engine_purchase_screen(app, tree, d.engine, d.first_row, d.car_weight, d.mode);
            },
            [&](const TrainWindowDialog& d) {
                draw_train_window(app, tree, d.train, d.stop, d.station_pick, d.retire_armed);
            },
            [&](const FleetDialog& d) { draw_fleet_dialog(app, tree, d); },
            [&](const TerritoryRightsDialog& d) { draw_rights_dialog(app, tree, d.territory); },
            [&](const FileMenuDialog&) { draw_file_menu(app, tree); },
            [&](const VictoryConditionsDialog&) { draw_victory_conditions(app, tree); },
            [&](const StartCompanyDialog& d) { draw_start_company(app, tree, d); },
            [&](const AnnualReportDialog& d) { draw_annual_report(app, tree, d); },
            [&](const NewspaperDialog& d) { draw_newspaper(app, tree, d); },
            [&](const GameOverDialog& d) { draw_game_over(app, tree, d); },
            [&](const FinanceDialog& d) { draw_finance(app, tree, d); },
            [&](const ConsistEditorDialog& d) { draw_consist_editor(app, tree, d); },
            [&](const EventHistoryDialog& d) { draw_event_history(app, tree, d); },
            [&](const ReportsDialog& d) { draw_reports(app, tree, d); },
            [&](const CompanyNameLogoDialog& d) { draw_company_name_logo(app, tree, d); },
        },
        top.body);
}

}  // namespace kelbo::game
