/*
 * Builds the whole main window of a running game as nodes in a UI tree and returns the indices of
 * those that are used again later, such as the labels, tabs and compass. Frame measures go through
 * one FrameGeometry, so all parts share a scale and shift. Nodes are added from back to front:
 * fills and backdrops, then the radar, messages and list area, then the frame pictures, and on top
 * the buttons and labels. Artwork is optional, and several parts have a plain fill or text in its
 * place. A second root holds the tab tooltip above everything else.
 */
#include "game/state/mainwin/main_window.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "game/app/app.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/list_box.hpp"
#include "game/state/mainwin/main_toolbar.hpp"
#include "game/state/mainwin/message_area.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/view/radar.hpp"

namespace kelbo::game {

namespace {

using Hints = std::vector<std::pair<ui::NodeIndex, std::string>>;

constexpr std::uint32_t MW_WELL = 0xff040805;
constexpr std::uint32_t RADAR_FILL = 0xff121414;
constexpr std::uint32_t MESSAGE_FILL = 0xff341412;
constexpr std::uint32_t LIST_FILL = 0xff10343c;
constexpr std::uint32_t LIST_DIM = 0x96000000;
constexpr std::uint32_t MONEY_COLOUR = 0xfff0fdff;
constexpr std::uint32_t SPEED_COLOUR = 0xffc8e4ee;
constexpr std::uint32_t HINT_COLOUR = 0xffc4eaf4;
constexpr std::uint32_t STATUS_COLOUR = 0xff80e0ff;
constexpr std::uint32_t CAPTION_COLOUR = 0xffffdf80;
constexpr std::uint32_t TOOLTIP_FILL = 0xf0081012;
constexpr std::uint32_t TOOLTIP_COLOUR = 0xffd8f6ff;

// Button tops in frame measures, indexed in step with MAIN_TOOLBAR; a ninth toolbar row would need
// a ninth value here.
constexpr std::array<float, 8> TOOLBAR_Y = {85, 130, 175, 220, 272, 317, 362, 407};
// Left edges of the view buttons, read with the index of VIEW_BUTTONS, so the two must keep the
// same length and order.
constexpr std::array<float, 4> VIEW_X = {788, 844, 903, 959};
constexpr std::array<float, 4> TAB_X = {490, 542, 594, 646};
constexpr std::array<float, 4> TAB_W = {52, 52, 51, 52};
constexpr std::array<std::uint32_t, 4> TAB_HINT_IDS = {1800, 1801, 1802, 1803};
constexpr std::array<std::string_view, 4> TAB_HINTS = {
    "Show stations in this list box.", "Show trains in this list box.",
    "Show players in this list box.", "Show companies in this list box."};

ui::Panel mw_solid(std::uint32_t colour) {
    return ui::Panel{{ui::PanelFillKind::Solid, colour}};
}

ui::Panel mw_none() {
    return ui::Panel{{ui::PanelFillKind::None, 0}};
}

std::uint16_t tile_percent(float s) {
    // Clamped before the cast, because converting a float outside the range of the integer type is
    // undefined. A scale of 0.75 gives 75.
    return static_cast<std::uint16_t>(std::clamp(std::round(100 * s), 0.0f, 65535.0f));
}

ui::TextStyle mw_sized(std::uint8_t size_class, float factor) {
    // Scales the size class's own size and rounds to a whole number: a class size of 16 at factor
    // 0.7 becomes 11.
    return ui::text_style(size_class, std::round(ui::text_style(size_class).size * factor));
}

ui::Label mw_label(ui::TextStyle style, std::uint32_t colour, ui::TextAlign align) {
    return ui::Label{{}, style, colour, false, align};
}

std::optional<std::uint32_t> mw_picture(const App& app, std::uint64_t key, bool down) {
    // Each key holds a pair of pictures, the normal one first and the pressed one second; an
    // unknown key gives none, and the button then has just its text.
    auto it = app.artwork.main_buttons.find(key);
    if (it == app.artwork.main_buttons.end()) return std::nullopt;
    return down ? it->second.second : it->second.first;
}

ui::ArtButton art_button(const App& app, std::string_view text, std::uint64_t key,
                         ui::TextStyle style, std::uint32_t id, bool selected) {
    return ui::ArtButton{
        std::string(text), mw_picture(app, key, false), mw_picture(app, key, true), style, id,
        selected};
}

void add_radar(App& app, const GameSession& g, ui::UiTree& tree, ui::NodeIndex container,
               const ui::Placement& box, MainWindowNodes& nodes) {
    // Without a thumbnail the radar area stays an empty fill, and both the node index and the hint
    // are left out.
    if (!g.save_thumbnail) return;
    const RadarImage& img = *g.save_thumbnail;
    const float mw = static_cast<float>(img.width), mh = static_cast<float>(img.height);
    const float across = box.w / mw;
    // The tighter ratio keeps the whole picture inside the box. For a box of 236 x 244 and an
    // image of 256 x 256 it is 236 / 256, so the picture is drawn 236 x 236. The NaN test is
    // needed because std::min would pass on a NaN first argument.
    const float k = std::isnan(across) ? box.h / mh : std::min(across, box.h / mh);
    const auto pixels = radar_with_view(img, g.camera, std::max(app.window_width, 1u),
                                        std::max(app.window_height, 1u));
    const ui::NodeIndex n = tree.add_child(
        container,
        ui::Picture{radar_pixels(pixels), static_cast<std::uint32_t>(img.width),
                    static_cast<std::uint32_t>(img.height), 320},
        ui::Placement{0, 0, std::floor(mw * k), std::floor(mh * k), ui::Anchor::Centre});
    nodes.radar = n;
    nodes.hints.emplace_back(n,
                             lng_text(app.lang, 1772, "Radar area - click to recenter main view"));
}

void add_strip(ui::UiTree& tree, ui::NodeIndex root, const FrameGeometry& fg,
               const std::array<std::uint32_t, 3>& pieces, float a, float b, float y0, float y1) {
    // Three pieces side by side: the left one keeps its place, the middle one is tiled and takes
    // up the extra width, and the right one is moved by dx. In a 1280 x 768 window dx is 256, so a
    // middle piece from 402 to 515 runs to 771 and the right piece fills 771 to 1280.
    tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, pieces[0]},
                   fg.box(0, a, y0, y1));
    tree.add_child(root, ui::Image{{ui::ImageFitKind::Tiled, tile_percent(fg.s)}, pieces[1]},
                   fg.box(a, b, y0, y1, false, true));
    tree.add_child(
        root, ui::Image{{ui::ImageFitKind::Stretch, 100}, pieces[2]},
        ui::Placement{fg.r(b) + fg.dx, fg.r(y0) + fg.dy, fg.fw - fg.r(b), fg.r(y1) - fg.r(y0)});
}

void add_speed_strip(ui::UiTree& tree, ui::NodeIndex root, const FrameGeometry& fg,
                     MainWindowNodes& nodes) {
    // Uses the unclamped fit with a higher floor than the frame, so in a small window these
    // controls shrink less than the parts around them.
    const float m = std::max(fg.s0, 0.7f);
    const float h = std::round(28 * m);
    // Room for three gaps of 4 m, three buttons totalling 3.4 h and a label of 110 m, with a
    // little to spare. At m 1 that is 12 + 98 + 110 = 220.
    const float w = 12 * m + 3.5f * h + 110 * m;
    const ui::NodeIndex strip = tree.add_child(
        root, mw_none(), ui::Placement{fg.r(929) + fg.dx - w - 6 * fg.s, fg.r(26) + fg.dy, w, h});
    // The strip stacks its children in a row, so their placements below give sizes and leave the
    // position at 0, 0.
    ui::UiNode& node = tree.node(strip);
    node.axis = ui::StackAxis::Row;
    node.layout = ui::ChildLayout::StackStart;
    node.spacing = 4 * m;
    node.padding = 0;
    tree.add_child(strip, ui::Button{"-", ui::kNoShortcut, mw_sized(3, 0.75f * m), 22, true},
                   ui::Placement{0, 0, h, h});
    nodes.pause_button =
        tree.add_child(strip, ui::Button{"II", ui::kNoShortcut, mw_sized(6, 0.75f * m), 20, true},
                       ui::Placement{0, 0, 1.4f * h, h});
    tree.add_child(strip, ui::Button{"+", ui::kNoShortcut, mw_sized(3, 0.75f * m), 21, true},
                   ui::Placement{0, 0, h, h});
    ui::TextStyle speed = mw_sized(2, 0.9f * m);
    speed.shadow = true;
    nodes.speed_label = tree.add_child(strip, mw_label(speed, SPEED_COLOUR, ui::TextAlign::Left),
                                       ui::Placement{0, 0, 110 * m, h});
}

}  // namespace

MainWindowNodes draw_main_window(App& app, ui::UiTree& tree) {
    GameSession* g = app.game();
    // Returns before touching the tree, so the caller gets a set of nodes with nothing filled in.
    if (!g || g->editor) return {};
    // The scale is a percentage: a viewport 1920 wide at 150 is laid out as 1280 logical units.
    const float units = static_cast<float>(tree.scale) / 100.0f;
    const FrameGeometry fg = frame_geometry(static_cast<float>(tree.viewport_width) / units,
                                            static_cast<float>(tree.viewport_height) / units);
    const float s = fg.s;
    const MainWindowArt& art = app.artwork.images.main_window;
    MainWindowNodes nodes;
    // Node indices belong to the tree being built, so the rebuild count is stored with them to
    // tell which build they came from.
    nodes.built_in = app.rebuilds;
    const bool tool = g->build.tool != TOOL_NONE;

    const ui::NodeIndex root =
        tree.add_root(mw_none(), ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    // Fully transparent panels that show nothing themselves but lay nodes over the parts of the
    // map the frame covers.
    for (const auto& r : mainwin_frame_rects(fg.w, fg.h))
        tree.add_child(root, mw_solid(0x00000000), ui::Placement{r[0], r[1], r[2], r[3]});
    const ui::Placement radar_box = fg.box(21, 257, 467, 711);
    // list_row_picked works out the page size from the same measures, so a change to this box has
    // to be made there too.
    const ui::Placement list_area = fg.box(287, 699, 526, 684, false, true);
    tree.add_child(root, mw_solid(RADAR_FILL), radar_box);
    tree.add_child(root, mw_solid(MESSAGE_FILL), fg.box(766, 1003, 497, 711, true, true));
    // The wells have the position and height of the toolbar buttons added later, which cover them.
    for (float y : TOOLBAR_Y)
        tree.add_child(root, mw_solid(MW_WELL), fg.box(16, 60, y, y + 34));
    tree.add_child(root, mw_solid(MW_WELL), fg.box(135, 169, 433, 442));
    tree.add_child(root, mw_solid(MW_WELL), fg.box(931, 965, 419, 436, true, true));
    tree.add_child(root, mw_solid(MW_WELL), fg.box(756, 780, 445, 471, true, true));
    tree.add_child(root, mw_solid(MW_WELL), fg.box(402, 625, 502, 508, false, true));
    tree.add_child(root, mw_solid(MW_WELL), fg.box(700, 738, 692, 728, true, true));
    if (art.list_backdrop)
        tree.add_child(root,
                       ui::Image{{ui::ImageFitKind::Tiled, tile_percent(s)}, *art.list_backdrop},
                       list_area);
    else
        tree.add_child(root, mw_solid(LIST_FILL), list_area);
    // Darkens the backdrop when the overview or a build tool takes the place of the list; it has
    // to come before the content so as not to dim that as well.
    if (app.overview.on || tool) tree.add_child(root, mw_solid(LIST_DIM), list_area);

    const ui::NodeIndex radar = tree.add_child(root, mw_none(), radar_box);
    add_radar(app, *g, tree, radar, radar_box, nodes);
    if (art.message_backdrop)
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, *art.message_backdrop},
                       fg.box(766, 1003, 497, 711, true, true));
    add_message_area(app, tree, root, fg, g->messages_expanded, g->event_history, nodes.hints);

    const ui::NodeIndex area = tree.add_child(root, mw_none(), list_area);
    // One of three contents fills the area, and the overview wins over an active tool. Only the
    // branch taken sets its node, so the list box index stays unset while the overview or a tool
    // is showing.
    if (app.overview.on) {
        nodes.overview_legend =
            add_overview_selector(app, tree, area, list_area.w, list_area.h, s, nodes.hints);
    } else if (!tool) {
        nodes.list_box = add_list_box(tree, area, list_area.w, list_area.h, s, list_box_input(app));
    } else {
        draw_build_panel(app, tree, area, list_area.w, list_area.h, s, nodes.hints);
    }

    // The borders come after the contents of the three areas so that they lie over their edges.
    if (art.frames) {
        const auto& f = *art.frames;
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, f[0]}, radar_box);
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, f[1]},
                       fg.box(287, 699, 525, 684, false, true));
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, f[2]},
                       fg.box(766, 1003, 497, 711, true, true));
    }
    if (art.left_column)
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, *art.left_column},
                       fg.box(0, 85, 6, 403));
    // The upper strip ends and the lower one begins at 508; both round that measure in the same
    // way, so no seam opens between them at odd scales.
    if (art.strip_upper) add_strip(tree, root, fg, *art.strip_upper, 402, 515, 403, 508);
    if (art.strip_lower) add_strip(tree, root, fg, *art.strip_lower, 520, 633, 508, 768);
    if (art.tab_left)
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, *art.tab_left},
                       fg.box(488, 490, 687, 732, false, true));
    // The stored tab may be above 3, and the result indexes the pictures of the tab strip, so it
    // is limited first.
    const std::uint64_t tab = list_tab_index(g->list_box.tab);
    if (art.tab_strip)
        tree.add_child(root, ui::Image{{ui::ImageFitKind::Stretch, 100}, (*art.tab_strip)[tab]},
                       fg.box(490, 697, 687, 732, true, true));

    const auto names = list_tab_names(app);
    for (std::size_t i = 0; i < 4; ++i) {
        const ui::NodeIndex spot = tree.add_child(
            root,
            ui::Hotspot{static_cast<std::uint32_t>(330 + i), i == tab && !art.tab_strip, true},
            fg.box(TAB_X[i], TAB_X[i] + TAB_W[i], 688, 733, true, true));
        if (!art.tab_strip)
            tree.add_child(spot,
                           ui::Label{names[i], mw_sized(1, 0.7f * s), SPEED_COLOUR, false,
                                     ui::TextAlign::Centre},
                           ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
        // Pushed in tab order, so the position in nodes.tabs is the tab number.
        nodes.tabs.push_back(spot);
        nodes.hints.emplace_back(spot, lng_text(app.lang, TAB_HINT_IDS[i], TAB_HINTS[i]));
    }

    const ui::TextStyle money = mw_sized(2, 0.85f * s);
    // The cash and date labels start empty, and their indices are returned for the text to be set
    // later. Neither box is moved by dx, so both stay at the left in a wide window.
    nodes.cash_label = tree.add_child(root, mw_label(money, MONEY_COLOUR, ui::TextAlign::Centre),
                                      fg.box(291, 381, 697, 725));
    nodes.date_label = tree.add_child(root, mw_label(money, MONEY_COLOUR, ui::TextAlign::Centre),
                                      fg.box(392, 482, 697, 725));
    const ui::NodeIndex list_button =
        tree.add_child(root, art_button(app, "=", 8, mw_sized(1, s), 341, false),
                       fg.box(700, 738, 692, 728, true, true));
    nodes.hints.emplace_back(list_button, lng_text(app.lang, 1799, "Go to the list screen"));

    for (std::size_t i = 0; i < MAIN_TOOLBAR.size(); ++i) {
        const MainToolbarRow& row = MAIN_TOOLBAR[i];
        const ui::NodeIndex n = tree.add_child(
            root,
            art_button(app, row.label, row.icon, mw_sized(1, 0.7f * s),
                       static_cast<std::uint32_t>(300 + i), i < 3 && g->build.tool == i),
            fg.box(16, 60, TOOLBAR_Y[i], TOOLBAR_Y[i] + 34));
        nodes.hints.emplace_back(n, lng_text(app.lang, row.text_id, row.hint));
    }
    for (std::size_t j = 0; j < VIEW_BUTTONS.size(); ++j) {
        const ViewButtonRow& row = VIEW_BUTTONS[j];
        const ui::NodeIndex n = tree.add_child(
            root, art_button(app, row.label, row.icon, mw_sized(1, s), row.id, false),
            fg.box(VIEW_X[j], VIEW_X[j] + 51, 432, 466, true, true));
        nodes.hints.emplace_back(n, lng_text(app.lang, row.text_id, row.hint));
    }
    if (art.compass) {
        // The mask keeps the picture index within 0 to 3, so a rotation of 5 shows picture 1. The
        // masked value is stored as well, as a record of which picture the node holds.
        const std::uint8_t rotation = g->camera.rotation & 3;
        nodes.compass = tree.add_child(
            root, ui::Image{{ui::ImageFitKind::Stretch, 100}, (*art.compass)[rotation]},
            fg.box(929, 1009, 23, 69, true, true));
        nodes.compass_rotation = rotation;
    }
    add_speed_strip(tree, root, fg, nodes);

    ui::TextStyle hint = mw_sized(2, 0.8f * s);
    hint.shadow = true;
    nodes.hint_line = tree.add_child(root, mw_label(hint, HINT_COLOUR, ui::TextAlign::Left),
                                     fg.box(60, 964, 735, 765, false, true));
    // The status and caption lines keep a fixed text size and a height of 28 whatever the frame
    // scale; only their position and width follow the frame.
    ui::TextStyle status = ui::text_style(6);
    status.shadow = true;
    nodes.status_label = tree.add_child(
        root, mw_label(status, STATUS_COLOUR, ui::TextAlign::Left),
        ui::Placement{fg.r(300), fg.r(470) + fg.dy - 34, fg.r(740) + fg.dx - fg.r(300), 28});
    // Hidden at first, like the caption and the tooltip, so an empty line does not show after a
    // rebuild.
    tree.node(*nodes.status_label).visible = false;
    nodes.caption_label = tree.add_child(
        root, mw_label(status, CAPTION_COLOUR, ui::TextAlign::Centre),
        ui::Placement{fg.r(260), fg.r(30) + fg.dy, fg.r(764) + fg.dx - fg.r(260), 28});
    tree.node(*nodes.caption_label).visible = false;

    // A root added after the main one, so the tooltip is not covered by any part of the window.
    // The panel starts hidden and with no size, and the label fills whatever size it is given.
    const ui::NodeIndex second =
        tree.add_root(mw_none(), ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    nodes.tab_tooltip = tree.add_child(second, mw_solid(TOOLTIP_FILL), ui::Placement{0, 0, 0, 0});
    tree.node(*nodes.tab_tooltip).visible = false;
    const float m = std::max(fg.s0, 0.7f);
    nodes.tab_tooltip_label = tree.add_child(
        *nodes.tab_tooltip, mw_label(mw_sized(2, 0.8f * m), TOOLTIP_COLOUR, ui::TextAlign::Centre),
        ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});

    return nodes;
}

}  // namespace kelbo::game
