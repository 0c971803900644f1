// The campaign chooser (front-end screen 4): the two campaigns, the level,
// the numbered scenario rows with their medals, the chosen scenario's
// minimap and briefing, the starting bonus, the medal totals and the start.

#include <algorithm>
#include <cmath>

#include "game/app/app.hpp"
#include "game/gamedir/scenario_texts.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "game/state/menus/campaign_chooser.hpp"
#include "game/state/menus/front_end_draw.hpp"
#include "game/view/radar.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint32_t PREVIEW_FILL = 0xd00c0f0c;

// Measures shared by the drawing functions, in window pixels: panel size, margin m, gap g between
// toggles, button height bh and the width of the left column.
struct ChooserFrame {
    ui::NodeIndex panel;
    float pw, ph, m, g, bh, left;
};

ChooserFrame chooser_frame(FrontEndCanvas& c) {
    const float s = c.scale.s;
    // Aims for 880 by 440 at scale 1 but leaves 8 pixels free on each side: a canvas 800 wide
    // gives 784.
    const float pw = front_end_extent(std::min(c.scale.w - 16, 880 * s));
    const float ph = front_end_extent(std::min(c.scale.h - 16, 440 * s));
    const float x = (c.scale.w - pw) * 0.5f;
    // The smallest of the three keeps the panel's bottom edge on the canvas; the outer bound of 8
    // wins when the canvas is too low for that.
    const float y = std::max(std::min({0.3f * c.scale.h, c.scale.t, c.scale.h - ph - 8}), 8.0f);
    const ui::NodeIndex panel = c.tree.add_child(c.root, ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                                 {x, y, pw, ph, ui::Anchor::TopLeft});
    const float m = 18 * s;
    // The left column takes 46 percent of what three margins leave, at least 180: a panel 880 wide
    // at scale 1 gives (880 - 54) * 0.46, about 380.
    return {panel, pw, ph, m, 6 * s, 30 * s, std::max((pw - 3 * m) * 0.46f, 180.0f)};
}

void draw_campaign_toggles(FrontEndCanvas& c, const ChooserFrame& f, const FrontEndState& fe) {
    const Lang& lang = c.app.lang;
    const float s = c.scale.s;
    const float cw = front_end_extent((f.left - f.g) * 0.5f);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The pressed state comes from the front-end state on each draw, and the widget ids 480
        // and 481 follow the campaign index.
        const ui::NodeIndex tab = c.tree.add_child(
            f.panel,
            ui::ToggleButton{tr(lang, i == 0 ? "Classic Campaign" : "Ostravel"),
                             front_end_text(1, 0.7f, s), 480 + i, fe.campaign == i, true},
            {f.m + i * (f.g + cw), f.m, cw, front_end_extent(f.bh), ui::Anchor::TopLeft});
        c.nodes.hints.emplace_back(tab, lng_text(lang, i == 0 ? 3388 : 3386, "Play a campaign."));
    }
    // The 12 * s are the two gaps of g between three toggles, so this must change together with g
    // in chooser_frame.
    const float lw = front_end_extent((f.left - 12 * s) / 3);
    constexpr const char* LEVELS[] = {"Easy", "Normal", "Hard"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const ui::NodeIndex level = c.tree.add_child(
            f.panel,
            ui::ToggleButton{lng_text(lang, 2756 + i, LEVELS[i]), front_end_text(1, 0.8f, s),
                             484 + i, fe.campaign_level == i, true},
            {f.m + i * (f.g + lw), f.m + f.bh + f.g, lw, front_end_extent(f.bh),
             ui::Anchor::TopLeft});
        c.nodes.hints.emplace_back(level,
                                   lng_text(lang, 2645 + 2 * i, "Choose the campaign difficulty."));
    }
}

// Fills the left column between the toggles and the bottom button row, then scrolls to the chosen
// row and gives the list the focus.
void draw_scenario_list(FrontEndCanvas& c, const ChooserFrame& f, const FrontEndState& fe,
                        const CampaignMedals& medals) {
    const float s = c.scale.s;
    // Below the two toggle rows: at scale 1 they end at 18 + 30 + 6 + 30 = 84 and the list starts
    // at 94.
    const float top = 2 * f.bh + f.m + 16 * s;
    const float row_height = 22 * s;
    // A row beyond the list, as with an empty list, becomes no selection instead of an index out
    // of range.
    const std::optional<std::size_t> selection = fe.campaign_row < fe.rows.size()
                                                     ? std::optional<std::size_t>{fe.campaign_row}
                                                     : std::nullopt;
    const ui::NodeIndex list = c.tree.add_child(
        f.panel,
        ui::List{selection, campaign_scenario_rows(fe.rows, fe.campaign, medals, c.app.lang), 0,
                 front_end_text(2, 0.85f, s), row_height, 490},
        {f.m, top, front_end_extent(f.left), front_end_extent(f.ph - top - f.m - f.bh - 12 * s),
         ui::Anchor::TopLeft});
    c.nodes.hints.emplace_back(list,
                               lng_text(c.app.lang, 2253,
                                        "Single click to view the map for this scenario.  Double "
                                        "click to play this scenario."));
    // The chosen row is kept in view: the last visible one when it lies below.
    c.tree.layout(c.app.window_width, c.app.window_height);
    // The list's height is known only after the layout pass above. At scale 1 a list 286 high
    // shows 286 / 22 = 13 rows; the minimum of 1 keeps the subtraction below from running past the
    // chosen row.
    const auto visible =
        static_cast<std::uint64_t>(std::max(std::floor(c.tree.rects[list].h / row_height), 1.0f));
    // With 13 visible rows and row 15 chosen, first_row becomes 3, so rows 3 to 15 show.
    if (fe.campaign_row < fe.rows.size() && fe.campaign_row >= visible)
        std::get<ui::List>(c.tree.node(list).widget).first_row = fe.campaign_row - visible + 1;
    c.tree.focused = list;
}

// Draws the minimap in a square of side p at rx and the briefing to its right; without a preview
// this space stays empty.
void draw_chooser_preview(FrontEndCanvas& c, const ChooserFrame& f, const FrontEndState& fe,
                          float rx, float rw, float p) {
    if (!fe.preview) return;
    const float s = c.scale.s;
    const RadarImage& img = fe.preview->minimap;
    const ui::NodeIndex box =
        c.tree.add_child(f.panel, ui::Panel{{ui::PanelFillKind::Solid, PREVIEW_FILL}},
                         {rx, f.m, front_end_extent(p), front_end_extent(p), ui::Anchor::TopLeft});
    // Scales the longer side to the square less 4 pixels, so the proportions stay: with p = 132, a
    // 128 by 64 image is drawn 128 by 64. The 1 in the maximum prevents a division by zero for an
    // empty image.
    const float k =
        (p - 4) / static_cast<float>(std::max<std::uint64_t>({img.width, img.height, 1}));
    c.tree.add_child(box,
                     ui::Picture{radar_pixels(img.pixels), static_cast<std::uint32_t>(img.width),
                                 static_cast<std::uint32_t>(img.height), 0},
                     {0, 0, front_end_extent(static_cast<float>(img.width) * k),
                      front_end_extent(static_cast<float>(img.height) * k), ui::Anchor::Centre});
    const std::string title =
        campaign_scenario_title(c.app.lang, fe.campaign, fe.campaign_row, fe.preview->summary.name);
    const float fs = 12.5f * s;
    const float tw = front_end_extent(rw - p - 10 * s);
    // Title, year and a blank line come first and are not wrapped; only the briefing is.
    std::vector<std::string> lines{title, std::to_string(fe.preview->summary.year), ""};
    // Estimates a character's width as 0.56 of the font size: 12.5 gives 7 pixels, so a box 280
    // wide wraps at 40 columns. At least one column remains in a very narrow box.
    const auto columns = static_cast<std::uint64_t>(std::max(std::floor(tw / (0.56f * fs)), 1.0f));
    for (std::string& line : wrap_text(briefing_text(fe.preview->summary), columns))
        lines.push_back(std::move(line));
    c.tree.add_child(f.panel,
                     ui::TextBox{std::move(lines), 0, ui::text_style(8, std::round(fs)),
                                 std::round(1.3f * fs), FRONT_END_TEXT},
                     {rx + p + 10 * s, f.m, tw, front_end_extent(p), ui::Anchor::TopLeft});
}

void draw_starting_bonus(FrontEndCanvas& c, const ChooserFrame& f, const FrontEndState& fe,
                         float rx, float rw, float by) {
    const Lang& lang = c.app.lang;
    const float s = c.scale.s;
    c.tree.add_child(f.panel,
                     ui::Label{tr(lang, "Starting bonus"), front_end_text(1, 0.8f, s),
                               FRONT_END_HEADING, false, ui::TextAlign::Left},
                     {rx, by, front_end_extent(rw), front_end_extent(22 * s), ui::Anchor::TopLeft});
    // The text ids below exist only for the titled rows of the first campaign, so other rows get
    // the notice and no toggles.
    if (fe.campaign != 0 || fe.campaign_row >= CAMPAIGN_TITLED_ROWS) {
        c.tree.add_child(
            f.panel,
            ui::Label{tr(lang, "The bonuses of this campaign are not decoded."),
                      front_end_text(1, 0.62f, s), FRONT_END_SECONDARY, true, ui::TextAlign::Left},
            {rx, by + 24 * s, front_end_extent(rw), front_end_extent(40 * s), ui::Anchor::TopLeft});
        return;
    }
    const float h = 0.86f * f.bh;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const bool chosen = fe.starting_bonus == i;
        // Continues the id blocks of campaign_scenario_title: row 3 has its title at 2777 and its
        // bonuses at 2778 to 2780.
        const std::string bonus =
            lng_text(lang, static_cast<std::uint32_t>(2766 + 4 * fe.campaign_row + i), "");
        // The toggles stack in steps of 3 * s + h, 28.8 pixels at scale 1. The chosen one is
        // marked both by its state and by the "(o)" in its text.
        const ui::NodeIndex toggle = c.tree.add_child(
            f.panel,
            ui::ToggleButton{std::string("(") + (chosen ? "o" : " ") + ") " + bonus,
                             front_end_text(1, 0.62f, s), 491 + i, chosen, true},
            {rx, by + 24 * s + i * (3 * s + h), front_end_extent(rw), front_end_extent(h),
             ui::Anchor::TopLeft});
        c.nodes.hints.emplace_back(
            toggle,
            lng_text(lang, 2254, "Choose this item as your starting bonus in this scenario."));
    }
}

void draw_chooser_buttons(FrontEndCanvas& c, const ChooserFrame& f, const FrontEndState& fe,
                          const CampaignMedals& medals, float rx, float rw) {
    const Lang& lang = c.app.lang;
    const float s = c.scale.s;
    // Counts only the medals of the campaign now chosen, so the line changes with the campaign
    // toggles.
    const MedalTotals totals = medal_totals(medals, fe.campaign);
    c.tree.add_child(
        f.panel,
        ui::Label{tr_fmt(lang, "Medals: %1 gold, %2 silver, %3 bronze",
                         {std::to_string(totals.gold), std::to_string(totals.silver),
                          std::to_string(totals.bronze)}),
                  front_end_text(1, 0.7f, s), FRONT_END_SECONDARY, false, ui::TextAlign::Left},
        {rx, f.ph - f.m - f.bh - 26 * s, front_end_extent(rw), front_end_extent(22 * s),
         ui::Anchor::TopLeft});
    const ui::NodeIndex row = front_end_button_row(
        c.tree, f.panel,
        {rx, f.ph - f.m - f.bh, front_end_extent(rw), front_end_extent(f.bh), ui::Anchor::TopLeft},
        ui::ChildLayout::StackStart, 12 * s);
    // Takes off the spacing that the row puts between its two buttons; the second button then gets
    // what the first leaves, so together they fill the row.
    const float room = rw - 12 * s;
    c.tree.add_child(
        row,
        ui::Button{lng_text(lang, 2255, "<Play this Scenario>"), 'p', front_end_text(1, 0.72f, s),
                   495, true},
        {0, 0, front_end_extent(0.62f * room), front_end_extent(f.bh), ui::Anchor::Left});
    c.tree.add_child(
        row, ui::Button{lng_text(lang, 454, "Cancel"), 'c', front_end_text(1, 0.8f, s), 12, true},
        {0, 0, front_end_extent(room - 0.62f * room), front_end_extent(f.bh), ui::Anchor::Left});
}

}  // namespace

// Needs an open front end, since the state is dereferenced unchecked. The medals are fetched once
// and shared by the list and the totals, so both show the same records.
void draw_campaign_chooser(FrontEndCanvas& c) {
    const FrontEndState& fe = *c.app.front_end();
    const ChooserFrame f = chooser_frame(c);
    const CampaignMedals medals = c.app.campaign_medals();
    draw_campaign_toggles(c, f, fe);
    draw_scenario_list(c, f, fe, medals);
    const float rx = f.left + 2 * f.m;
    const float rw = f.pw - rx - f.m;
    // The minimap's side is bounded by height and width: at 880 by 440 and scale 1, rw is about
    // 446, so p = min(149.6, 178.4) = 149.6. The bonus block starts 12 * s below it.
    const float p = std::min(0.34f * f.ph, 0.4f * rw);
    draw_chooser_preview(c, f, fe, rx, rw, p);
    draw_starting_bonus(c, f, fe, rx, rw, f.m + p + 12 * c.scale.s);
    draw_chooser_buttons(c, f, fe, medals, rx, rw);
}

}  // namespace kelbo::game
