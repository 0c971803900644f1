// The build panel on the tree: its option rows, the cost line and the
// message line, read from the tool state.
#include "game/state/build_ui/build_panel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "formats/text/utf8.hpp"
#include "game/app/app.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "support/busy_world.hpp"
#include "ui/text/fonts.hpp"
#include "ui/text/text_case.hpp"
#include "ui/text/text_layout.hpp"

#include "dispatch/input_fixture.hpp"

namespace kelbo::game {
namespace {

using PanelHints = std::vector<std::pair<ui::NodeIndex, std::string>>;

// Replaces the world with a bare 16 x 16 one that has a single company, so what the panel offers
// depends on the year given and not on trains or stations. The table check is an EXPECT because
// gtest's ASSERT works only in functions that return void.
App panel_game(const Fixture& f, std::int32_t year) {
    App app = running(f);
    EXPECT_TRUE(app.load_data_tables());
    app.game()->world = support::busy_world({.side = 16,
                                             .companies = 1,
                                             .towns = 0,
                                             .industries = 0,
                                             .stations = 0,
                                             .trains = 0,
                                             .start = year * formats::MINUTES_PER_YEAR});
    return app;
}

// Matches the widget's type as well as its id, so a Button is not found when a ToggleButton is
// asked for. The pointer leads into the tree and is good only as long as that tree is.
template <typename W>
const W* widget_with_id(const ui::UiTree& tree, std::uint32_t id) {
    for (const ui::UiNode& n : tree.nodes)
        if (const W* w = std::get_if<W>(&n.widget); w && w->id == id) return w;
    return nullptr;
}

std::vector<std::string> labels(const ui::UiTree& tree) {
    std::vector<std::string> out;
    for (const ui::UiNode& n : tree.nodes)
        if (const auto* l = std::get_if<ui::Label>(&n.widget)) out.push_back(l->text);
    return out;
}

// Draws into a fresh tree whose node 0 is an empty root panel, in a space 180 high at scale 1. The
// hints are collected and dropped. Tests call it again after each change of the tool state.
ui::UiTree draw(App& app, float width = 500) {
    ui::UiTree tree(100);
    const auto root = tree.add_root(ui::Panel{}, {});
    PanelHints hints;
    draw_build_panel(app, tree, root, width, 180, 1.0f, hints);
    return tree;
}

bool has_label(const ui::UiTree& tree, const std::string& text) {
    // The list is kept in a local because find and end() must work on the same vector; two calls
    // of labels() would give two.
    const auto all = labels(tree);
    return std::ranges::find(all, text) != all.end();
}

TEST(BuildPanel, TrackRowsFollowTheYearAndTheEngines) {
    Fixture f;
    App app = panel_game(f, 1835);
    BuildToolState& b = app.game()->build;
    b.tool = TOOL_TRACK;
    // Both stored choices are ones that 1835 does not offer, to show how the panel treats each of
    // them.
    b.bridge = 3;
    b.electric = true;
    const ui::UiTree tree = draw(app);
    // In 1835 only the wooden bridge is offered, and it shows chosen.
    const auto* wooden = widget_with_id<ui::ToggleButton>(tree, 5011);
    const auto* iron = widget_with_id<ui::ToggleButton>(tree, 5013);
    ASSERT_TRUE(wooden && iron);
    // The panel falls back to a bridge it can offer for display, whereas the electric choice below
    // is shown as stored even though it is disabled.
    EXPECT_TRUE(wooden->selected && wooden->enabled);
    EXPECT_FALSE(iron->selected || iron->enabled);
    // No electric engine for sale: disabled, but the stored choice shows.
    const auto* electric = widget_with_id<ui::ToggleButton>(tree, 5004);
    ASSERT_TRUE(electric);
    EXPECT_TRUE(electric->selected);
    EXPECT_FALSE(electric->enabled);
    EXPECT_TRUE(has_label(tree, "Lay Track"));
    // No preview is set, so there is no cost to show and the line has a dash.
    EXPECT_TRUE(has_label(tree, "Cost: -"));
    EXPECT_TRUE(widget_with_id<ui::Button>(tree, 5070));
}

TEST(BuildPanel, CostAndMessageLines) {
    Fixture f;
    App app = panel_game(f, 1860);
    BuildToolState& b = app.game()->build;
    b.tool = TOOL_BULLDOZE;
    // A refusal leaves the cost at a dash, and its text takes the message line.
    b.preview = HoverPreview{.refusal = "refused here"};
    ui::UiTree tree = draw(app);
    EXPECT_TRUE(has_label(tree, "Cost: -"));
    EXPECT_TRUE(has_label(tree, "refused here"));
    // An empty preview has no refusal and a cost of zero, which reads "$0" and not a dash.
    b.preview = HoverPreview{};
    b.message = "Bulldozed for $0.";
    b.message_kind = BUILD_SUCCESS;
    tree = draw(app);
    EXPECT_TRUE(has_label(tree, "Cost: $0"));
    EXPECT_TRUE(has_label(tree, "Bulldozed for $0."));
    // With neither a refusal nor a message left, the line falls back to the tool's own hint.
    b.message.reset();
    tree = draw(app);
    EXPECT_TRUE(
        has_label(tree, "Click to bulldoze the shaded area. Stations cannot be bulldozed."));
}

TEST(BuildPanel, ButtonsOfARowShareOneWidthWithinThePanel) {
    Fixture f;
    App app = panel_game(f, 1860);
    app.game()->build.tool = TOOL_STATION;
    for (const float width : {900.0f, 400.0f}) {
        const ui::UiTree tree = draw(app, width);
        std::vector<float> widths;
        float right = 0;
        for (const ui::UiNode& n : tree.nodes)
            if (const auto* t = std::get_if<ui::ToggleButton>(&n.widget);
                t && t->id >= 5030 && t->id <= 5038) {
                widths.push_back(n.placement.w);
                right = std::max(right, n.placement.x + n.placement.w);
            }
        // The count guards widths[0] below and shows that no button of the row was dropped to make
        // the others fit.
        ASSERT_EQ(widths.size(), 9u);
        // An exact float comparison, as the buttons are to share one width and not merely come
        // close.
        EXPECT_TRUE(std::ranges::all_of(widths, [&](float w) { return w == widths[0]; }));
        EXPECT_LE(widths[0], 120 - 3);
        EXPECT_LE(right, width - 8);
    }
    // A panel too narrow for its parts still gives each a size: none of
    // zero, which would stretch it over the panel.
    for (const BuildTool tool : {TOOL_TRACK, TOOL_STATION, TOOL_BULLDOZE}) {
        app.game()->build.tool = tool;
        const ui::UiTree tiny = draw(app, 20);
        // Starts at 1 because node 0 is the root that draw() adds with an empty placement, which
        // has no size of its own.
        for (std::size_t n = 1; n < tiny.nodes.size(); ++n)
            EXPECT_TRUE(tiny.nodes[n].placement.w >= 1 && tiny.nodes[n].placement.h >= 1) << n;
    }
    app.game()->build.tool = TOOL_STATION;
    // The sizes: three buttons named by size and price in whole thousands.
    const auto options = station_kind_options(app);
    ASSERT_EQ(options.size(), 3u);
    // Integer division drops the hundreds, so a price of 41,900 would read "$41K".
    EXPECT_EQ(options[0].label,
              "Small $" + std::to_string(station_size_price(app, 0) / 1000) + "K");
    // No company: title and cash only.
    App none = running(f);
    none.game()->build.tool = TOOL_STATION;
    const ui::UiTree bare = draw(none);
    EXPECT_FALSE(widget_with_id<ui::ToggleButton>(bare, 5020));
    EXPECT_EQ(labels(bare).size(), 2u);
}

// The add-station artwork: picture 1, the style pictures 2..7 of rows 1..6
// at (336, 2), and the strip 9 when `strip`.
BuyArt station_art(bool strip) {
    BuyArt art;
    art.add_station_picture = 1;
    // Row k holds picture k + 1, so row 1 has picture 2 and row 6 has picture 7. Rows 0 and 5 keep
    // no piece.
    for (std::uint32_t k = 1; k < art.add_station_pieces.size(); ++k)
        if (k != 5) art.add_station_pieces[k] = ArtPiece{1, 1 + k, 336, 2, 112, 80};
    if (strip) art.add_station_strip = 9;
    return art;
}

// Gives null when the picture was not drawn; the tests use that to check absence as well as
// presence. A node taken from a temporary tree may only be tested within the same expression.
const ui::UiNode* node_of_image(const ui::UiTree& tree, std::uint32_t image) {
    for (const ui::UiNode& n : tree.nodes)
        if (const auto* i = std::get_if<ui::Image>(&n.widget); i && i->image == image) return &n;
    return nullptr;
}

// Returns the node and not the hotspot itself, because the tests need its placement as well as its
// selected flag.
const ui::UiNode* hotspot_node(const ui::UiTree& tree, std::uint32_t id) {
    for (const ui::UiNode& n : tree.nodes)
        if (const auto* h = std::get_if<ui::Hotspot>(&n.widget); h && h->id == id) return &n;
    return nullptr;
}

TEST(StationForm, OverTheArtworkWithItsAreasAtTheFormsScale) {
    Fixture f;
    App app = panel_game(f, 1860);
    app.artwork.images.buy = station_art(true);
    BuildToolState& b = app.game()->build;
    b.tool = TOOL_STATION;
    b.station_size = 1;
    b.architecture = 0;
    b.direction = 2;
    ui::UiTree tree(100);
    const auto root = tree.add_root(ui::Panel{}, {});
    PanelHints hints;
    // Twice the form's size in a wider rectangle: scale 2, centred across.
    draw_build_panel(app, tree, root, 1000, 432, 1.0f, hints);
    const ui::UiNode& form = tree.nodes[tree.nodes[root].children.front()];
    // The form is 458 by 216 at scale 1. A height of 432 allows scale 2 and a width of 1000 would
    // allow about 2.18, so the smaller wins: 916 wide, with (1000 - 916) / 2 = 42 on each side.
    EXPECT_EQ(form.placement.x, 42);
    EXPECT_EQ(form.placement.w, 916);
    ASSERT_TRUE(node_of_image(tree, 1) && node_of_image(tree, 9));
    EXPECT_EQ(node_of_image(tree, 9)->placement.y, 332);
    // Default shows the first style's picture, at its offset.
    const ui::UiNode* style = node_of_image(tree, 2);
    ASSERT_TRUE(style);
    // The piece's offset of 336 doubled. The form's 42 is not added, since positions within the
    // form are relative to it; the same holds for the areas below.
    EXPECT_EQ(style->placement.x, 672);
    EXPECT_EQ(style->placement.w, 224);
    // Positions are at scale 2. The selected areas follow the state set above: size 1 selects
    // 5021, architecture 0 selects 5045 and direction 2 selects 5032.
    const struct {
        std::uint32_t id;
        float x, y, w, h;
        bool selected;
    } areas[] = {{5020, 10, 6, 212, 318, false},  {5021, 230, 6, 212, 318, true},
                 {5045, 680, 8, 112, 52, true},   {5050, 794, 114, 112, 52, false},
                 {5032, 834, 224, 74, 50, true},  {5037, 682, 172, 74, 50, false},
                 {5038, 758, 224, 74, 50, false}, {5070, 708, 350, 168, 58, false}};
    for (const auto& a : areas) {
        const ui::UiNode* n = hotspot_node(tree, a.id);
        ASSERT_TRUE(n) << a.id;
        EXPECT_EQ((std::array{n->placement.x, n->placement.y, n->placement.w, n->placement.h}),
                  (std::array{a.x, a.y, a.w, a.h}))
            << a.id;
        EXPECT_EQ(std::get<ui::Hotspot>(n->widget).selected, a.selected) << a.id;
    }
    // This is the price of size 2 although size 1 is chosen: the form shows it whatever the
    // selection.
    EXPECT_TRUE(
        has_label(tree, "Cost: $" + std::to_string(station_size_price(app, 2) / 1000) + "K"));
    EXPECT_TRUE(has_label(tree, "Cancel"));
    // The style picture follows the architecture: Kyoto (value 5) is picture 7.
    b.architecture = 5;
    // Drawn at the helper's default size, as only the choice of picture matters here and not its
    // place.
    tree = draw(app);
    EXPECT_TRUE(node_of_image(tree, 7));
    EXPECT_FALSE(node_of_image(tree, 2));
}

TEST(StationForm, ItsMessageLineAndWhatItNeeds) {
    Fixture f;
    App app = panel_game(f, 1860);
    app.artwork.images.buy = station_art(true);
    BuildToolState& b = app.game()->build;
    b.tool = TOOL_STATION;
    // The message line is recognised as the first label that wraps. Both returns must deduce the
    // same pair type, hence the explicit std::string and the unsigned 0 in the fallback.
    const auto line_of = [&](const ui::UiTree& tree) {
        for (const ui::UiNode& n : tree.nodes)
            if (const auto* l = std::get_if<ui::Label>(&n.widget); l && l->wrap)
                return std::pair{l->text, l->color};
        return std::pair{std::string("(none)"), 0u};
    };
    EXPECT_EQ(line_of(draw(app)).first, STATION_HINT);
    // From here the line is built up by rank: the cost replaces the hint, a message replaces the
    // cost, and a refusal replaces the message. Each step leaves the earlier values set, so the
    // order of precedence is what is tested.
    b.preview = HoverPreview{.cost = 41000};
    EXPECT_EQ(line_of(draw(app)), (std::pair{std::string("Cost: $41,000"), 0xFFC8E4EEu}));
    b.message = "Station built.";
    b.message_kind = BUILD_SUCCESS;
    EXPECT_EQ(line_of(draw(app)), (std::pair{std::string("Station built."), 0xFF8AE09Au}));
    // The preview set above is still there, which this access needs. Its refusal hides the success
    // message that is also still set.
    b.preview->refusal = "not here";
    EXPECT_EQ(line_of(draw(app)), (std::pair{std::string("not here"), 0xFF7A8CF0u}));
    // Without the strip the generic panel is drawn.
    app.artwork.images.buy = station_art(false);
    EXPECT_FALSE(node_of_image(draw(app), 1));
    EXPECT_TRUE(widget_with_id<ui::ToggleButton>(draw(app), 5020));
    // Without a company the pictures alone.
    App none = running(f);
    none.artwork.images.buy = station_art(true);
    none.game()->build.tool = TOOL_STATION;
    const ui::UiTree bare = draw(none);
    // Pictures are drawn without a company, but no clickable areas and no labels, so nothing can
    // be chosen.
    EXPECT_TRUE(node_of_image(bare, 1) && node_of_image(bare, 9));
    EXPECT_FALSE(hotspot_node(bare, 5020));
    EXPECT_TRUE(labels(bare).empty());
}

// The hint and the longest refusal, shaped as they are drawn, fit their
// box on the strip at the form's smallest and a larger scale.
TEST(StationForm, ItsLongestMessagesFitTheirBox) {
    // Real fonts are needed because the number of lines depends on the widths of the shaped
    // glyphs.
    auto fonts = ui::FontSystem::create(ui::embedded_fonts());
    ASSERT_TRUE(fonts.has_value());
    Fixture f;
    App app = panel_game(f, 1860);
    app.artwork.images.buy = station_art(true);
    BuildToolState& b = app.game()->build;
    b.tool = TOOL_STATION;
    const std::string refusal =
        "You can't put a station here!  (It must be on clear ground, next to existing track.)";
    // The helper draws 180 high. A width of 344 limits the form to 344 / 458, about 0.75; at the
    // two larger widths the height is the limit, 180 / 216 or about 0.83.
    for (const float width : {344.0f, 500.0f, 916.0f}) {
        // The empty message makes the line show the hint, so both texts go through the same
        // checks.
        for (const std::optional<std::string>& message :
             {std::optional<std::string>{}, std::optional(refusal)}) {
            b.message = message;
            b.message_kind = 0;
            const ui::UiTree tree = draw(app, width);
            const ui::UiNode* line = nullptr;
            for (const ui::UiNode& n : tree.nodes)
                if (const auto* l = std::get_if<ui::Label>(&n.widget); l && l->wrap) line = &n;
            ASSERT_TRUE(line) << width;
            const auto& label = std::get<ui::Label>(line->widget);
            const std::string text = message ? *message : std::string(STATION_HINT);
            EXPECT_EQ(label.text, text);
            // Capitals are wider and can wrap onto more lines, so the text is measured in the case
            // in which it is shown.
            const std::string shown = label.style.uppercase ? ui::to_upper_text(text) : text;
            // Sizes are rounded to whole pixels before shaping: 11.6 would become 12, with a line
            // height of 15.
            const float size = std::round(label.style.size);
            const ui::TextLayoutOptions options{
                .font_size = size,
                .line_height = std::round(size * 1.25f),
                .width = line->placement.w,
                .wrap = true,
                .family = ui::font_family_name(ui::FontScript::Latin, label.style.family),
                .weight = label.style.weight};
            const auto lines = ui::shape_text(*fonts, formats::utf8_decode(shown), options).lines;
            // The text's height is its number of wrapped lines times the line height, and may
            // exceed the box by at most one pixel, to allow for rounding.
            EXPECT_LE(static_cast<float>(lines.size()) * options.line_height, line->placement.h + 1)
                << width << " " << text;
        }
    }
}

}  // namespace
}  // namespace kelbo::game
