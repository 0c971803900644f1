/*
 * Lays out the Start New Company and the Company Name/Logo dialogs as labels, buttons and pictures
 * in the UI tree. Both start from the shared dialog frame and work down from its top, with sizes
 * scaled by the frame's scale. Nothing here changes the dialog records: the widgets carry the ids
 * from founding.hpp, and amounts, ranges and share figures are computed again for each drawing
 * from the form's positions.
 */
#include "game/state/dialogs/founding/founding_draw.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "formats/exe/exe_tables.hpp"
#include "game/app/app.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "sim/fincmd/found.hpp"
#include "sim/world/world.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t HEADING_COLOUR = 0xff50d8ff;
constexpr std::uint32_t BOX_COLOUR = 0xff121c24;
constexpr std::uint32_t PREVIEW_COLOUR = 0x900a1218;
constexpr std::uint32_t BAR_LIT = 0xff40b0d8;
constexpr std::uint32_t BAR_DARK = 0xff182c30;
constexpr std::uint32_t BAR_MAX = 48;

// 70% of the style's own scaled size, but never under 10, so the arrows stay readable in a small
// window.
ui::TextStyle stepper_style(float g) {
    return ui::text_style(3, std::max(std::round(g * ui::text_style(3).size * 0.7f), 10.0f));
}

// Text is one line unless wrap is set; the callers split longer text beforehand, except for the
// logo dialog's message, which the label wraps itself.
void label(ui::UiTree& tree, ui::NodeIndex parent, std::string text, const ui::TextStyle& style,
           std::uint32_t colour, ui::Placement at, ui::TextAlign align = ui::TextAlign::Left,
           bool wrap = false) {
    tree.add_child(parent, ui::Label{std::move(text), style, colour, wrap, align}, at);
}

void button(ui::UiTree& tree, ui::NodeIndex parent, std::string text, const ui::TextStyle& style,
            std::uint32_t id, bool enabled, ui::Placement at) {
    tree.add_child(parent, ui::Button{std::move(text), ui::kNoShortcut, style, id, enabled}, at);
}

// Splits each packed colour into four bytes, lowest first, whatever the machine's byte order:
// BAR_LIT, 0xff40b0d8, becomes d8 b0 40 ff.
ui::SharedPixels rgba_of(const std::vector<std::uint32_t>& pixels) {
    std::vector<std::uint8_t> bytes(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (std::size_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<std::uint8_t>(pixels[i] >> (8 * b));
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// The introduction: the heading before the first blank line, the rest
// joined and wrapped.
std::vector<std::pair<std::string, std::uint32_t>> intro_lines(const std::string& text,
                                                               std::uint64_t chars) {
    const std::size_t blank = text.find("\n\n");
    std::vector<std::pair<std::string, std::uint32_t>> lines{
        {text.substr(0, blank), HEADING_COLOUR}};
    // Without a blank line the substr above has already taken the whole text as the heading.
    if (blank == std::string::npos) return lines;
    std::string rest = text.substr(blank + 2);
    // Later blank lines become single spaces, so "A", "B" and "C" parted by blank lines give the
    // heading A and the body "B C".
    for (std::size_t at = rest.find("\n\n"); at != std::string::npos; at = rest.find("\n\n", at))
        rest.replace(at, 2, " ");
    for (std::string& line : wrap_text(rest, chars))
        lines.emplace_back(std::move(line), DIALOG_TEXT_COLOUR);
    return lines;
}

// One slider row as drawn: the dollar amount, the number of positions, the current position
// counted from 0, and the widget ids of its two arrows and its bar.
struct Stepper {
    std::string caption;
    std::int32_t value;
    std::uint32_t steps;
    std::int32_t step;
    std::uint32_t down, up, bar;
};

// Without artwork for the logo nothing is added and the parent panel stays plain.
void add_logo_image(const App& app, ui::UiTree& tree, ui::NodeIndex box, std::uint32_t logo) {
    if (logo >= app.artwork.logos.size() || !app.artwork.logos[logo]) return;
    tree.add_child(box, ui::Image{{ui::ImageFitKind::Stretch, 100}, *app.artwork.logos[logo]},
                   ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
}

}  // namespace

// Gives a strip of 2 to 48 pixels, lit from the left up to the slider's position. With 101 steps
// at step 50 it has 48 pixels and k = round(0.5 x 47) = 24, so pixels 0 to 24 are lit. Step 0
// still lights the first pixel, and the last step lights them all. Unlit bars are dark throughout.
std::vector<std::uint32_t> capital_bar_pixels(std::uint32_t steps, std::int32_t step, bool lit) {
    const std::uint32_t c = std::clamp<std::uint32_t>(steps, 2, BAR_MAX);
    // A slider with a single position would otherwise divide by 0.
    const double d = steps < 3 ? 1.0 : static_cast<double>(steps) - 1.0;
    const double k = std::round(static_cast<double>(step) / d * static_cast<double>(c - 1));
    std::vector<std::uint32_t> pixels(c, BAR_DARK);
    if (lit)
        for (std::uint32_t i = 0; i < c; ++i)
            if (static_cast<double>(i) <= k) pixels[i] = BAR_LIT;
    return pixels;
}

void draw_start_company(const App& app, ui::UiTree& tree, const StartCompanyDialog& d) {
    const DialogFrame f = add_dialog_frame(app, tree, d.message ? 8 : 6);
    const float g = f.scale;
    const ui::TextStyle text = ui::text_style(8, std::max(std::round(14 * g), 10.0f));
    const float m = std::round(14 * g * 1.3f);
    const float t = std::round(24 * g);
    const std::uint64_t chars = chars_per_line(f.w, 14 * g);
    // Too little cash disables the arrows, darkens the bars and adds the red text at the end. The
    // OK button is added either way, and found_company tests the same minimum again.
    const bool can_pay = d.capital.cash >= FOUNDING_MONEY_MIN;

    float y = f.y;
    const auto intro = intro_lines(lng_text(app.lang, 146, "Start New Company"), chars);
    for (const auto& [line, colour] : intro) {
        label(tree, f.root, line, text, colour, {f.x, y, f.w, m});
        y += m;
    }
    y = f.y + static_cast<float>(intro.size()) * m + 0.4f * m;

    const CapitalRange outside = capital_outside_range(d.capital);
    // The order matters: the plan below takes entry 0 as the player's amount and entry 1 as the
    // outside one.
    const Stepper steppers[] = {
        {lng_text(app.lang, 541, "Player Investment"), capital_player_investment(d.capital),
         capital_player_positions(d.capital), d.capital.player_step, CAPITAL_PLAYER_DOWN_ID,
         CAPITAL_PLAYER_UP_ID, CAPITAL_PLAYER_BAR_ID},
        {lng_text(app.lang, 542, "Outside Investment"), capital_outside_investment(d.capital),
         outside.positions, d.capital.outside_step, CAPITAL_OUTSIDE_DOWN_ID, CAPITAL_OUTSIDE_UP_ID,
         CAPITAL_OUTSIDE_BAR_ID},
    };
    const ui::TextStyle arrows = stepper_style(g);
    for (const Stepper& s : steppers) {
        label(tree, f.root, s.caption, text, DIALOG_TEXT_COLOUR, {f.x, y, 0.6f * f.w, m});
        label(tree, f.root, format_money(s.value), text, HEADING_COLOUR,
              {f.x + 0.5f * f.w, y, 0.5f * f.w, m}, ui::TextAlign::Right);
        button(tree, f.root, "<", arrows, s.down, can_pay, {f.x, y + m, 1.2f * t, t});
        button(tree, f.root, ">", arrows, s.up, can_pay,
               {f.x + f.w - 1.2f * t, y + m, 1.2f * t, t});
        const std::vector<std::uint32_t> bar = capital_bar_pixels(s.steps, s.step, can_pay);
        // The picture is one pixel high and one pixel wide per bar cell; the placement sets its
        // size on screen. It lies between the arrows, 4 scaled units from each and 3 in from their
        // top and bottom.
        tree.add_child(f.root,
                       ui::Picture{rgba_of(bar), static_cast<std::uint32_t>(bar.size()), 1, s.bar},
                       ui::Placement{f.x + 1.2f * t + 4 * g, y + m + 3 * g, f.w - 2.4f * t - 8 * g,
                                     t - 6 * g});
        y += m + t + 0.4f * m;
    }

    // found_company takes its total from this same computation on the same two amounts, so the
    // total shown is the one requested.
    const sim::CapitalPlan plan = sim::CapitalPlan::compute(steppers[0].value, steppers[1].value);
    // The underscore after the name marks where typing goes on and is not part of the stored name.
    const std::pair<std::string, std::string> rows[] = {
        {tr(app.lang, "Total capital"), format_money(plan.total)},
        {lng_text(app.lang, 267, "Share Price"), fmt::format("${:.2f}", plan.price)},
        {lng_text(app.lang, 280, "Shares"), std::to_string(plan.shares)},
        {tr(app.lang, "You buy"),
         fmt::format("{}  ({})", plan.player_shares, format_money(plan.player_cost))},
        {lng_text(app.lang, 543, "Company Name"), d.name + "_"},
    };
    for (const auto& [caption, value] : rows) {
        // The first row that would end more than 4 scaled units below the frame's area stops the
        // table, and the rows after it are left out too.
        if (y + m > f.y + f.h + 4 * g) break;
        label(tree, f.root, caption, text, DIALOG_TEXT_COLOUR, {f.x, y, 0.5f * f.w, m});
        label(tree, f.root, value, text, HEADING_COLOUR, {f.x + 0.4f * f.w, y, 0.6f * f.w, m},
              ui::TextAlign::Right);
        y += m;
    }

    if (d.message) {
        const std::vector<std::string> lines = wrap_text(*d.message, chars);
        // Three lines at most; y moves on with each, so the text about too little cash comes below
        // them.
        for (std::size_t i = 0; i < std::min<std::size_t>(lines.size(), 3); ++i) {
            label(tree, f.root, lines[i], text, DIALOG_REFUSAL_COLOUR, {f.x, y, f.w, m});
            y += m;
        }
    }
    if (!can_pay)
        label(tree, f.root,
              tr_fmt(app.lang,
                     "You need at least %1 in personal cash and purchasing power to start a "
                     "company.",
                     {format_money(FOUNDING_MONEY_MIN)}),
              text, DIALOG_REFUSAL_COLOUR, {f.x, y, f.w, m});
    button_row(app, tree, f,
               {{lng_text(app.lang, 451, "OK"), FOUND_COMPANY_ID},
                {lng_text(app.lang, 454, "Cancel"), DIALOG_CLOSE_ID}});
}

void draw_company_name_logo(const App& app, ui::UiTree& tree, const CompanyNameLogoDialog& d) {
    const DialogFrame f = add_dialog_frame(app, tree, 6);
    const float g = f.scale;
    const float u = std::round(15 * g);
    const ui::TextStyle text = ui::text_style(8, std::max(u, 10.0f));
    const float L = std::round(u * 1.3f);
    const std::uint32_t logo = std::min<std::uint32_t>(d.logo, LOGO_LAST);
    // Logos count from 0 to LOGO_LAST, which makes 41 of them.
    constexpr std::uint32_t LOGOS = LOGO_LAST + 1;

    label(tree, f.root, tr(app.lang, "Change Company Name/Logo"), text, HEADING_COLOUR,
          {f.x, f.y, f.w, L});
    const float y1 = f.y + 1.4f * L;
    label(tree, f.root, lng_text(app.lang, 543, "Company Name"), text, DIALOG_TEXT_COLOUR,
          {f.x, y1, 0.5f * f.w, L});
    const float y2 = y1 + 1.1f * L;
    const float box_h = std::round(1.4f * L);
    add_name_field(tree, f.root, {f.x, y2, f.w, box_h}, d.name, text, g, L);
    const float y3 = y2 + box_h + 0.4f * L;
    label(tree, f.root, lng_text(app.lang, 544, "Company Logo:"), text, DIALOG_TEXT_COLOUR,
          {f.x, y3, 0.5f * f.w, L});

    const float y4 = y3 + 1.1f * L;
    const float wanted = 120 * g + f.h;
    // The NaN test has to come first: std::min returns its first argument when the comparison
    // fails, so a NaN height would spread to every position below.
    const float M = std::isnan(wanted) ? 4.2f * L : std::min(wanted, 4.2f * L);
    const float B = 1.1f * M;
    const float C = f.x + 0.5f * f.w;
    const float b = std::round(30 * g);
    const ui::TextStyle arrows = stepper_style(g);
    const ui::NodeIndex box = tree.add_child(
        f.root, ui::Panel{{ui::PanelFillKind::Solid, BOX_COLOUR}}, {C - B / 2, y4, B, M});
    add_logo_image(app, tree, box, logo);
    // Centres the arrows on the logo box's height. With b = 30 the left one starts 45 before the
    // box and is 36 wide, which leaves the same gap of 9 as on the right.
    const float by = y4 + M / 2 - b / 2;
    button(tree, f.root, "<", arrows, LOGO_PREVIOUS_ID, true,
           {C - B / 2 - 1.5f * b, by, 1.2f * b, b});
    button(tree, f.root, ">", arrows, LOGO_NEXT_ID, true, {C + B / 2 + 0.3f * b, by, 1.2f * b, b});
    const float py = y4 + (M - 0.55f * M) / 2;
    // The neighbours wrap round: logo 0 shows 40 on its left, and 40 shows 0 on its right. Adding
    // LOGOS before taking 1 away keeps the unsigned value from going below zero.
    const std::pair<std::uint32_t, float> previews[] = {
        {(logo + LOGOS - 1) % LOGOS, C - B / 2 - 1.5f * b - 0.55f * B - 6 * g},
        {(logo + 1) % LOGOS, C + B / 2 + 1.6f * b + 6 * g},
    };
    for (const auto& [shown, x] : previews) {
        // Checked before the panel is added, so a neighbour without artwork leaves no empty box,
        // while the middle box is drawn regardless.
        if (shown >= app.artwork.logos.size() || !app.artwork.logos[shown]) continue;
        const ui::NodeIndex p =
            tree.add_child(f.root, ui::Panel{{ui::PanelFillKind::Solid, PREVIEW_COLOUR}},
                           {x, py, 0.55f * B, 0.55f * M});
        add_logo_image(app, tree, p, shown);
    }
    // Counted from 1 for the player: logo 0 reads "1 / 41".
    label(tree, f.root, fmt::format("{} / {}", logo + 1, LOGOS), text, DIALOG_TEXT_COLOUR,
          {C - B / 2, y4 + M + 4 * g, B, L}, ui::TextAlign::Centre);

    float y5 = y4 + M + 1.5f * L;
    if (d.message) {
        label(tree, f.root, *d.message, ui::text_style(8, std::max(std::round(0.85f * u), 9.0f)),
              DIALOG_REFUSAL_COLOUR, {f.x, y5, f.w, 2.4f * L}, ui::TextAlign::Left, true);
        // The buttons move down by the message's height only when there is one.
        y5 += 2.4f * L;
    }
    // The two buttons end and start 4 scaled units from the centre line, leaving 8 between them.
    button(tree, f.root, lng_text(app.lang, 451, "OK"), text, COMPANY_INFO_OK_ID, true,
           {C - 134 * g, y5, 130 * g, b + 6 * g});
    button(tree, f.root, lng_text(app.lang, 454, "Cancel"), text, DIALOG_CLOSE_ID, true,
           {C + 4 * g, y5, 130 * g, b + 6 * g});
}

}  // namespace kelbo::game
