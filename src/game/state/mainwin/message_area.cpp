/*
 * Lays out the message area in one of two forms, chosen by `expanded`. The font and width from
 * message_metrics decide how message_lines wraps the history, and the wrapped lines go into one
 * text box that add_message_area places under the parent. Nothing is kept between calls, so a
 * changed history or expansion needs the nodes built again.
 */
#include "game/state/mainwin/message_area.hpp"

#include <cmath>

#include "game/app/app.hpp"
#include "game/state/dialogs/text_wrap.hpp"
#include "game/state/mainwin/mainwin_count.hpp"

namespace kelbo::game {

namespace {

constexpr std::uint32_t MESSAGES_EXPANDED = 0xe81c0a08;
constexpr std::uint32_t MESSAGES_COLLAPSED = 0xa8180604;
constexpr std::uint32_t MESSAGES_TITLE = 0xff6ac2e6;
constexpr std::uint32_t MESSAGES_LINE = 0xffc8e4ee;

// Whether the entry's category had its notices on when it was recorded; an
// entry kind without that flag counts as shown.
template <typename Entry>
bool entry_shown(const Entry& e) {
    // Testing for the member inside a template makes a missing `shown` choose the other branch; in
    // a plain function it would fail to compile.
    if constexpr (requires { e.shown; })
        return static_cast<bool>(e.shown);
    else
        return true;
}

}  // namespace

MessageMetrics message_metrics(const FrameGeometry& g) {
    MessageMetrics m;
    m.font = std::round(0.62f * g.s * ui::text_style(8).size);
    const float across = g.r(995) - g.r(797) - 6;
    m.chars_per_line = std::max<std::uint64_t>(count_of(across / (0.55f * m.font)), 10);
    m.line_height = std::round(1.25f * m.font);
    return m;
}

std::vector<std::string> message_lines(const std::vector<EventHistoryEntry>& history,
                                       std::uint64_t count, std::uint64_t chars) {
    std::vector<std::string> lines;
    std::uint64_t taken = 0;
    for (const EventHistoryEntry& e : history) {
        if (taken == count) break;
        // A hidden entry is passed over before `taken` grows, so it doesn't use up one of the
        // `count` places.
        if (!entry_shown(e)) continue;
        ++taken;
        for (std::string& line : wrap_text(e.date + ": " + e.headline, chars))
            lines.push_back(std::move(line));
        lines.emplace_back();
    }
    return lines;
}

void add_message_area(const App& app, ui::UiTree& tree, ui::NodeIndex parent,
                      const FrameGeometry& g, bool expanded,
                      const std::vector<EventHistoryEntry>& history,
                      std::vector<std::pair<ui::NodeIndex, std::string>>& hints) {
    const float s = g.s;
    const ui::Placement b = g.box(766, 1003, 497, 711, true, true);
    const MessageMetrics m = message_metrics(g);
    // Built before the branch because both forms show it; each then moves it into the tree once.
    ui::TextBox text{message_lines(history, expanded ? 50 : 3, m.chars_per_line), 0,
                     ui::text_style(8, m.font), m.line_height, MESSAGES_LINE};
    if (expanded) {
        tree.add_child(parent, ui::Panel{{ui::PanelFillKind::Solid, MESSAGES_EXPANDED}}, b);
        tree.add_child(parent,
                       ui::Label{tr(app.lang, "Messages"),
                                 ui::text_style(2, std::round(0.9f * s * ui::text_style(2).size)),
                                 MESSAGES_TITLE, false, ui::TextAlign::Left},
                       ui::Placement{b.x + 10 * s, b.y + 6 * s, b.w - 20 * s, 20 * s});
        tree.add_child(
            parent, std::move(text),
            ui::Placement{b.x + 10 * s, b.y + 30 * s, b.w - 20 * s, b.h - 30 * s - 48 * s});
        // Three buttons share the width with four gaps of 10 * s. At s = 1 and a box width of 340
        // each is 100 wide, starting at 10, 120 and 230.
        const float bw = (b.w - 40 * s) / 3;
        const float by = b.y + b.h - 42 * s;
        const ui::TextStyle style =
            ui::text_style(1, std::round(0.72f * s * ui::text_style(1).size));
        struct Row {
            std::string label;
            std::uint32_t id;
            std::string hint;
        };
        const Row rows[] = {
            {lng_text(app.lang, 2642, "Briefing"), 342,
             lng_text(app.lang, 2643, "View the scenario briefing dialog.")},
            {tr(app.lang, "History"), 13000, {}},
            {tr(app.lang, "Close"), 343, {}},
        };
        for (std::size_t i = 0; i < 3; ++i) {
            const float x = b.x + 10 * s * static_cast<float>(i + 1) + bw * static_cast<float>(i);
            const ui::NodeIndex n = tree.add_child(
                parent, ui::Button{rows[i].label, ui::kNoShortcut, style, rows[i].id, true},
                ui::Placement{x, by, bw, g.r(24)});
            if (!rows[i].hint.empty()) hints.emplace_back(n, rows[i].hint);
        }
        return;
    }
    // The hotspot carries the same id 343 as the Close button, so a single toggle in
    // toolbar_action both opens and closes the area.
    const ui::NodeIndex spot = tree.add_child(parent, ui::Hotspot{343, false, true}, b);
    hints.emplace_back(spot, tr(app.lang, "Message history and scenario briefing"));
    tree.add_child(parent, ui::Panel{{ui::PanelFillKind::Solid, MESSAGES_COLLAPSED}},
                   ui::Placement{b.x, g.r(618) + g.dy, b.w, g.r(711) - g.r(618)});
    tree.add_child(parent, std::move(text), g.box(797, 995, 623, 707, true, true));
}

}  // namespace kelbo::game
