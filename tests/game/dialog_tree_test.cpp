// The widget trees of the dialogs: the frame and its scale, the message box's
// rows and buttons, the File menu, the placeholder, the victory conditions,
// the newspaper and the game-over page.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "dialog_layer.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/info_ctx.hpp"
#include "game/state/dialogs/annual_report.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/dialog_content.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/dialog_pages.hpp"
#include "sim/core/pool.hpp"
#include "sim/finance/company_record.hpp"

namespace kelbo::game {
namespace {

// Changes only the window fields and rebuilds nothing, so the new size counts from the next build
// of the tree. In the tests below that is the push_dialog or rebuild_ui call that follows, or the
// frame they add to a tree of their own.
App sized(const Fixture& f, std::uint32_t w, std::uint32_t h) {
    App app = running(f);
    app.window_width = w;
    app.window_height = h;
    return app;
}

// The widgets of a kind in the dialog layer and above, in creation order.
template <typename W>
std::vector<std::pair<ui::NodeIndex, W>> widgets(const ui::UiTree& tree) {
    // Each entry holds a copy of the widget, so it stays readable after app.ui is rebuilt; the
    // node index beside it fits only the tree that was passed in.
    std::vector<std::pair<ui::NodeIndex, W>> out;
    // Starting at the backdrop node leaves out the widgets of the game screen, which were created
    // before it. Counts and positions in the tests thus speak of dialog widgets, and index 0 is
    // the first one a dialog made.
    for (ui::NodeIndex i = test::dialog_backdrop_node(tree); i < tree.nodes.size(); ++i)
        if (const W* w = std::get_if<W>(&tree.nodes[i].widget)) out.emplace_back(i, *w);
    return out;
}

// The dialog's own root: the one after the dimming backdrop.
ui::NodeIndex dialog_root(const ui::UiTree& tree) {
    // The bound r + 1 < size keeps roots[r + 1] in range and is false at once for an empty list,
    // where size - 1 would wrap around.
    for (std::size_t r = 0; r + 1 < tree.roots.size(); ++r) {
        // The backdrop is known by its solid fill and its exact colour, so a change of that colour
        // in the dialog layer must be made here too.
        const auto* p = std::get_if<ui::Panel>(&tree.nodes[tree.roots[r]].widget);
        if (p && p->fill.kind == ui::PanelFillKind::Solid && p->fill.color == 0x96000000u)
            return tree.roots[r + 1];
    }
    // ADD_FAILURE marks the test as failed but does not stop it. The caller goes on with node 0,
    // so further mismatches after this message are only its echo.
    ADD_FAILURE() << "no backdrop";
    return 0;
}

// Checks the frame against its measures in unscaled units, each multiplied by the scale g, with n
// extra rows of 46 units. The frame goes into a tree of the test's own, so no game screen or
// backdrop takes part.
TEST(DialogFrame, ScalesWithTheWindowAndCentres) {
    struct Case {
        std::uint32_t w, h, rows;
        float g;
    };
    // The scale is 0.95 times a fit, then bounded by the window. At 1280 x 720 the fit is 720 /
    // 620 = 1.161, giving 1.1032. At 600 x 2000 the fit would allow 1.9, but 513 units must go
    // into 600 - 16 pixels, giving 1.138. At 100 x 100 that sum gives 0.16, so the floor of 0.3
    // holds and the frame is 154 pixels wide.
    const Case cases[] = {
        {1280, 720, 2, 0.95f * 720 / 620},    // 1.1032: frame 566 x 535
        {800, 600, 0, 0.95f},                 // the fit of a small window
        {2560, 1600, 1, 1.9f},                // fit at most 2 x 0.95
        {100, 100, 3, 0.3f},                  // the floor: larger than the window
        {600, 2000, 0, (600 - 16) / 513.0f},  // the width decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " n=" << c.rows);
        Fixture f;
        App app = sized(f, c.w, c.h);
        ui::UiTree tree(100);
        const DialogFrame frame = add_dialog_frame(app, tree, c.rows);
        EXPECT_NEAR(frame.scale, c.g, 1e-4);
        EXPECT_EQ(frame.rows, c.rows);
        const float n = static_cast<float>(c.rows);
        // x, y, w and h describe the text area inside the frame, not the frame itself, whose own
        // size is read from the root further down.
        EXPECT_NEAR(frame.x, 79 * c.g, 1e-3);
        EXPECT_NEAR(frame.y, 120 * c.g, 1e-3);
        EXPECT_NEAR(frame.w, 379 * c.g, 1e-3);
        EXPECT_NEAR(frame.h, (46 * n + 59) * c.g, 1e-3);
        // The text area ends at 120 + 59 + 46n = 179 + 46n, so the buttons start 9 units below it
        // whatever the number of rows.
        EXPECT_NEAR(frame.button_y, (46 * n + 188) * c.g, 1e-3);
        // The values above are known as soon as the frame is added; the rectangles exist only once
        // the layout has run.
        tree.layout(c.w, c.h);
        const ui::UiRect r = tree.rects[frame.root];
        EXPECT_NEAR(r.w, 513 * c.g, 1e-2);
        EXPECT_NEAR(r.h, (393 + 46 * n) * c.g, 1e-2);
        // For the 100 x 100 window this is negative, about -27: a frame larger than the window
        // stays centred and sticks out on both sides. The tolerance of one pixel leaves room for
        // rounding of the position.
        EXPECT_NEAR(r.x, (static_cast<float>(c.w) - r.w) / 2, 1);
        EXPECT_NEAR(r.y, (static_cast<float>(c.h) - r.h) / 2, 1);
    }
    Fixture f;
    App app = sized(f, 1280, 720);
    ui::UiTree tree(100);
    const DialogFrame frame = add_dialog_frame(app, tree, 2);
    tree.layout(1280, 720);
    // 513 x 1.1032 = 565.96 and (393 + 2 x 46) x 1.1032 = 535.07, the sizes named beside the first
    // case.
    EXPECT_EQ(std::lround(tree.rects[frame.root].w), 566);
    EXPECT_EQ(std::lround(tree.rects[frame.root].h), 535);
}

// Builds one message box twice, with pictures and without, and compares the two trees. Missing
// artwork may change what is drawn behind the content, but not where the content lies.
TEST(DialogFrame, ArtOrAPlainFrameBehindTheSameContent) {
    Fixture f;
    App app = sized(f, 1280, 720);
    // The picture numbers all differ, so an expectation below shows exactly which entry of which
    // array was used.
    app.artwork.images.dialog_frame = std::array<std::uint32_t, 3>{11, 12, 13};
    app.artwork.images.dialog_buttons = std::array<std::uint32_t, 6>{21, 22, 23, 24, 25, 26};
    const Dialog box = message_box_dialog(
        "Title", "Text",
        {message_button("A", ButtonAction::Close), message_button("B", ButtonAction::Close)});
    app.push_dialog(box);
    // A copy, because rebuild_ui below replaces app.ui.
    const ui::UiTree with_art = app.ui;
    app.artwork.images.dialog_frame.reset();
    app.artwork.images.dialog_buttons.reset();
    // Dropping the pictures does not alter a tree that is already built; the dialog takes up the
    // change only through this rebuild.
    app.rebuild_ui();
    const ui::UiTree plain = app.ui;

    const auto images = widgets<ui::Image>(with_art);
    ASSERT_EQ(images.size(), 2u);  // top and bottom: 0 rows
    EXPECT_EQ(images[0].second.image, 11u);
    // Entry 12, the middle piece, does not appear, since a box without extra rows has nothing
    // between top and bottom.
    EXPECT_EQ(images[1].second.image, 13u);
    EXPECT_TRUE(widgets<ui::Image>(plain).empty());
    const ui::NodeIndex root = dialog_root(plain);
    // The plain frame is the root's first child, ahead of the text and the buttons.
    const ui::UiNode& back = plain.nodes[plain.nodes[root].children[0]];
    ASSERT_TRUE(std::holds_alternative<ui::Panel>(back.widget));
    EXPECT_EQ(std::get<ui::Panel>(back.widget).fill.kind, ui::PanelFillKind::Frame);
    const float g = 0.95f * 720 / 620;
    // The plain panel is smaller than the root: of the 393 units at 0 rows it leaves 20 free above
    // and 393 - 20 - 333 = 40 below.
    EXPECT_NEAR(back.placement.y, 20 * g, 1e-3);
    EXPECT_NEAR(back.placement.h, 333 * g, 1e-3);

    // The text and the buttons lie where they lay over the art.
    const auto text_art = widgets<ui::TextBox>(with_art);
    const auto text_plain = widgets<ui::TextBox>(plain);
    ASSERT_EQ(text_art.size(), 1u);
    ASSERT_EQ(text_plain.size(), 1u);
    // Compared exactly, without a tolerance: both trees come from the same window size and the
    // same units, so even a rounding difference would mean a different path.
    EXPECT_EQ(with_art.rects[text_art[0].first], plain.rects[text_plain[0].first]);
    const auto buttons_art = widgets<ui::ArtButton>(with_art);
    const auto buttons_plain = widgets<ui::ArtButton>(plain);
    ASSERT_EQ(buttons_art.size(), 2u);
    ASSERT_EQ(buttons_plain.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(with_art.rects[buttons_art[i].first], plain.rects[buttons_plain[i].first]);
        EXPECT_EQ(buttons_plain[i].second.image_up, std::nullopt);
    }
    // With two buttons the first takes entry 0 of the six as its raised picture, and the second
    // takes entry 3 as its pressed one.
    EXPECT_EQ(buttons_art[0].second.image_up, 21u);    // wide left
    EXPECT_EQ(buttons_art[1].second.image_down, 24u);  // wide right
    // Only over art are the labels laid on as their own text.
    EXPECT_EQ(widgets<ui::Label>(with_art).size(), 2u);
    EXPECT_TRUE(widgets<ui::Label>(plain).empty());
}

// The rows are read back from the built tree, so the test covers the whole way from the text
// through the wrapping to the frame's height.
TEST(MessageBox, RowsFollowTheTextUpToSixAndTheWindow) {
    struct Case {
        std::uint32_t height;  // window at UI scale 100
        std::string title;
        std::size_t text_lines;
        std::uint32_t rows;
    };
    // The rows a text needs are rounded up: 10 lines want 10 x 19.5 - 59 = 136 units, or 2.96
    // rows, so 3. A title adds two lines, yet 3 x 19.5 = 58.5 still fits the 59 units of a frame
    // without rows. The rows a window can hold are rounded down, 5.5 to 5; the same sum at height
    // 720 gives 11.8, so there the cap of six decides.
    const Case cases[] = {
        {720, "", 1, 0},                         // frame height 393 g
        {720, "Title", 1, 0}, {720, "", 6, 2},   // 6 x 19.5 - 59 = 58 units: 2 rows
        {720, "", 10, 3},     {720, "", 40, 6},  // wants 16, gets 6 and scrolls
        {500, "", 40, 5},                        // (484 / 0.75 - 393) / 46 = 5.5 rows fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.text_lines);
        Fixture f;
        App app = sized(f, 1280, c.height);
        std::string text;
        // The line feed goes before every line but the first. A feed at the end would give one
        // more, empty line, as "x\n" wraps to "x" and "", and the count below would be off by one.
        for (std::size_t i = 0; i < c.text_lines; ++i)
            text += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
        app.push_dialog(message_box_dialog(c.title, text, {}));
        const ui::NodeIndex root = dialog_root(app.ui);
        const auto boxes = widgets<ui::TextBox>(app.ui);
        ASSERT_EQ(boxes.size(), 1u);
        const ui::TextBox& box = boxes[0].second;
        // A title brings two lines, itself and the empty line under it; an empty title brings
        // neither.
        EXPECT_EQ(box.lines.size(), c.text_lines + (c.title.empty() ? 0 : 2));
        if (!c.title.empty()) {
            EXPECT_EQ(box.lines[0], c.title);
        }
        // The frame root's height gives the rows.
        const float scale = app.ui.nodes[root].placement.w / 513;
        // Undoes the height (393 + 46n) x g. The scale comes from the root's width, which does not
        // depend on the rows.
        const float rows = (app.ui.nodes[root].placement.h / scale - 393) / 46;
        EXPECT_NEAR(rows, static_cast<float>(c.rows), 1e-3);
        // Six rows give 59 + 276 = 335 units, about 17 lines of 19.5, and five rows about 15. Both
        // are below half of 40, so the box keeps all its lines while showing less than half of
        // them.
        const float visible = app.ui.rects[boxes[0].first].h / box.line_height;
        if (c.text_lines == 40) {
            EXPECT_LT(visible, static_cast<float>(box.lines.size()) / 2);
        }
        EXPECT_TRUE(widgets<ui::ArtButton>(app.ui).empty());
    }
}

// A fourth button is dropped without an error. The ids count up from 710 in the order of the list,
// and that position is how a click finds its button's action.
TEST(MessageBox, FourButtonsShowTheFirstThreeWithTheirIds) {
    Fixture f;
    App app = sized(f, 1280, 720);
    std::vector<MessageButton> four;
    for (const char* label : {"One", "Two", "Three", "Four"})
        four.push_back(message_button(label, ButtonAction::Close));
    app.push_dialog(message_box_dialog("", "Pick one.", four));
    const auto buttons = widgets<ui::ArtButton>(app.ui);
    ASSERT_EQ(buttons.size(), 3u);
    const float g = 0.95f * 720 / 620;
    // Unscaled positions and widths for a row of three: the middle button is narrower, 110 against
    // 138. The height 188 below is the button row of a frame without extra rows.
    const float xs[] = {80, 216, 316}, ws[] = {138, 110, 138};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i].second.id, 710 + i);
        EXPECT_EQ(buttons[i].second.label, four[i].label);
        const ui::Placement& p = app.ui.nodes[buttons[i].first].placement;
        EXPECT_NEAR(p.x, xs[i] * g, 1e-3);
        EXPECT_NEAR(p.w, ws[i] * g, 1e-3);
        EXPECT_NEAR(p.y, 188 * g, 1e-3);
    }
}

// Texts given to a message box are final: %1 and %2 are not filled in by the dialog, so a caller
// has to put its values in beforehand.
TEST(MessageBox, TextsAreShownAsWritten) {
    Fixture f;
    App app = sized(f, 1280, 720);
    app.push_dialog(message_box_dialog("%1 wins", "Profit of %2 for %1.", {}));
    const auto boxes = widgets<ui::TextBox>(app.ui);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second.lines,
              (std::vector<std::string>{"%1 wins", "", "Profit of %2 for %1."}));
}

TEST(DialogPages, TheFileMenuIsATwoByFourGridEndingInCancel) {
    Fixture f;
    App app = sized(f, 1280, 720);
    app.push_dialog(FileMenuDialog{});
    const auto buttons = widgets<ui::Button>(app.ui);
    ASSERT_EQ(buttons.size(), 8u);
    const std::vector<std::string> labels{"Load Game", "Save",      "New Game", "Options",
                                          "Tips",      "Main Menu", "Quit",     "Cancel"};
    // Sets of rounded positions count the distinct columns and rows. Without the rounding, tiny
    // float differences between buttons of one column could count as several.
    std::set<float> columns, rows;
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(buttons[i].second.text, labels[i]);
        // FILE_MENU_IDS runs parallel to the labels, so reordering one without the other would
        // make a button do its neighbour's work.
        EXPECT_EQ(buttons[i].second.id, FILE_MENU_IDS[i]);
        const ui::Placement& p = app.ui.nodes[buttons[i].first].placement;
        columns.insert(std::round(p.x));
        rows.insert(std::round(p.y));
    }
    EXPECT_EQ(columns.size(), 2u);
    EXPECT_EQ(rows.size(), 4u);
    // Cancel carries 700, the id that also closes the newspaper, the annual report and the other
    // pages with a single exit button.
    EXPECT_EQ(buttons[7].second.id, 700u);
    EXPECT_TRUE(widgets<ui::ArtButton>(app.ui).empty());  // no button row
    const auto boxes = widgets<ui::TextBox>(app.ui);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second.lines,
              (std::vector<std::string>{"File options (Load, Save, Quit, New Game)"}));
}

TEST(DialogPages, TheToolPlaceholderNamesItsToolWithOneOk) {
    // Numbers past the last tool, 7 and 100 here, both come out as "File" instead of reading
    // beyond the names.
    const std::pair<std::uint64_t, std::string> cases[] = {
        {3, "Maps"}, {0, "Track"}, {6, "Panel"}, {7, "File"}, {100, "File"}};
    for (const auto& [tool, title] : cases) {
        Fixture f;
        App app = sized(f, 1280, 720);
        app.push_dialog(tool_placeholder_dialog(tool));
        const auto boxes = widgets<ui::TextBox>(app.ui);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].second.lines[0], title);
        EXPECT_EQ(boxes[0].second.lines[1], "");
        const auto buttons = widgets<ui::ArtButton>(app.ui);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0].second.id, 710u);
        EXPECT_EQ(buttons[0].second.label, "OK");
    }
    Fixture f;
    App app = sized(f, 1280, 720);
    // The body starts with a longer name of its own, "Map Overview", while the title of the same
    // tool is "Maps".
    EXPECT_EQ(tool_placeholder_text(app, 3),
              "Map Overview\n\nThis tool is not available yet: construction is still being "
              "built into the simulation. (Placeholder panel.)");
}

// The running game's scenario record, replaced for a victory-conditions case.
void set_scenario(App& app, std::optional<ScenarioText> texts, std::string name = "run") {
    // With a record, the heading comes from the record's own name. With nullopt the game counts as
    // one without scenario rules, and scenario_name becomes the heading.
    app.game()->briefing = std::move(texts);
    app.game()->scenario_name = std::move(name);
}

// At width 379 and size 15 a line takes floor(379 / 8.4) = 45 characters. Goals are wrapped at 43
// and then indented by three spaces, so 50 letters split into 45 + 5 in the briefing but 43 + 7 in
// a goal.
TEST(VictoryConditions, LinesOfTitleBriefingAndGoalsAt45And43Characters) {
    Fixture f;
    App app = sized(f, 1280, 720);
    ScenarioText t;
    t.name = "Sample Valley";
    t.briefing = std::string(50, 'b') + " Keep Case";
    // The last two values of a goal are its level and its time of checking: 2 reads "start of
    // month", 1 "end of year", and the unlisted 9 "checked during play". The goals stand here in
    // the opposite order to the expected lines, so the sorting is tested as well.
    t.goals = {{"", "CompanyCash>=1000000", "", GOAL_DEFEAT, 2},
               {"", std::string(50, 'c'), "", GOAL_SILVER, 1},
               {"", "x", "", 7, 9}};
    set_scenario(app, t);
    // Only the heading is put in capitals, the briefing keeps its case, and the condition passes
    // through the same spacing that turns "CompanyCash>=1000000" into separate words.
    const std::vector<std::string> want{
        "SAMPLE VALLEY",
        "",
        std::string(45, 'b'),
        "bbbbb Keep Case",
        "",
        "VICTORY CONDITIONS",
        // A level beyond Defeat sorts first and is named Bronze.
        "Bronze (checked during play):",
        "   x",
        "Silver (end of year):",
        "   " + std::string(43, 'c'),
        "   ccccccc",
        "Defeat (start of month):",
        "   Company Cash >= 1000000",
    };
    EXPECT_EQ(victory_conditions_lines(app, 379, 15), want);

    t.goals.clear();
    set_scenario(app, t);
    const auto none = victory_conditions_lines(app, 379, 15);
    EXPECT_EQ(none.back(), "This scenario has no victory conditions.");

    set_scenario(app, std::nullopt, "old game");
    EXPECT_EQ(victory_conditions_lines(app, 379, 15),
              (std::vector<std::string>{"OLD GAME", "", "No scenario rules in this game."}));
    // An app still in the front end has no game to describe, and the result is an empty list, not
    // a message.
    App front = f.app();
    EXPECT_TRUE(victory_conditions_lines(front, 379, 15).empty());
}

TEST(VictoryConditions, TheFrameHasThreeToSixRows) {
    // At 19.5 units a line, five briefing lines with the title, the heading, the closing sentence
    // and two empty lines make 10 lines or 195 units, within the 59 + 3 x 46 = 197 of three rows.
    // A sixth needs 214.5 and so a fourth row. 200 lines stop at six.
    const std::pair<std::size_t, std::uint32_t> cases[] = {{0, 3}, {5, 3}, {6, 4}, {200, 6}};
    for (const auto& [briefing_lines, rows] : cases) {
        SCOPED_TRACE(briefing_lines);
        Fixture f;
        App app = sized(f, 1280, 720);
        ScenarioText t;
        t.name = "S";
        for (std::size_t i = 0; i < briefing_lines; ++i)
            t.briefing += "line\n";
        set_scenario(app, t);
        app.push_dialog(VictoryConditionsDialog{});
        const ui::NodeIndex root = dialog_root(app.ui);
        const float scale = app.ui.nodes[root].placement.w / 513;
        EXPECT_NEAR((app.ui.nodes[root].placement.h / scale - 393) / 46, static_cast<float>(rows),
                    1e-3);
        const auto buttons = widgets<ui::ArtButton>(app.ui);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0].second.id, 700u);
    }
}

TEST(DialogPages, TheNewspaperShrinksLongHeadlinesAndSkipsAnEmptySubheadline) {
    Fixture f;
    App app = sized(f, 787, 800);  // g = 1
    const std::string headline(60, 'H');
    app.push_dialog(newspaper_dialog(headline, "", "The body."));
    const auto labels = widgets<ui::Label>(app.ui);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0].second.text, headline);
    // The size is the smaller of the full 46 x 0.8 = 36.8 and what lets the text fit 440 units: 60
    // letters give 440 / (60 x 0.42) = 17.46, rounded to 17. For "Short" the second value is about
    // 210, so the full size holds.
    EXPECT_EQ(labels[0].second.style.size, 17.0f);  // round(min(36.8, 440 / 25.2))
    const auto boxes = widgets<ui::TextBox>(app.ui);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second.lines, (std::vector<std::string>{"The body."}));
    const auto exit = widgets<ui::Button>(app.ui);
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0].second.id, 700u);
    EXPECT_EQ(exit[0].second.shortcut, static_cast<std::uint32_t>('e'));

    // Closes the first newspaper by its exit button, so that index 0 below belongs to the second
    // one.
    app.dispatch_ui_events({click(700)});
    app.push_dialog(newspaper_dialog("Short", "A sub", "Body"));
    EXPECT_EQ(widgets<ui::Label>(app.ui)[0].second.style.size, 37.0f);  // round(46 x 0.8)
    EXPECT_EQ(widgets<ui::TextBox>(app.ui)[0].second.lines,
              (std::vector<std::string>{"A sub", "", "Body"}));
}

// The first of the three pictures appears for every medal once they are loaded. The second and
// third belong to gold and silver; bronze and a loss show a name instead, and so does gold when no
// pictures are loaded.
TEST(DialogPages, GameOverShowsAPictureOnlyForSilverAndGoldWhenLoaded) {
    struct Case {
        std::uint8_t medal;
        bool pictures;
        std::optional<std::uint32_t> image;  // the medal picture shown
        std::string label;                   // else the medal's name
    };
    const Case cases[] = {
        {MEDAL_GOLD, true, 32, ""},         {MEDAL_SILVER, true, 33, ""},
        {MEDAL_BRONZE, true, {}, "Bronze"}, {MEDAL_LOSS, true, {}, "Game Over"},
        {MEDAL_GOLD, false, {}, "Gold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.medal));
        Fixture f;
        App app = sized(f, 1280, 720);
        // Has to happen before push_dialog, which builds the tree from the artwork present at that
        // moment.
        if (c.pictures) app.artwork.images.win_lose = {31u, 32u, 33u};
        app.push_dialog(game_over_dialog(c.medal, ""));
        std::vector<std::uint32_t> ids;
        for (const auto& [i, image] : widgets<ui::Image>(app.ui))
            ids.push_back(image.image);
        std::vector<std::uint32_t> want;
        // Picture 31 is expected first because widgets lists nodes in creation order, and the
        // medal comes after it.
        if (c.pictures) want.push_back(31);
        if (c.image) want.push_back(*c.image);
        EXPECT_EQ(ids, want);
        const auto labels = widgets<ui::Label>(app.ui);
        if (c.label.empty()) {
            EXPECT_TRUE(labels.empty());
        } else {
            ASSERT_EQ(labels.size(), 1u);
            EXPECT_EQ(labels[0].second.text, c.label);
        }
        const auto buttons = widgets<ui::ArtButton>(app.ui);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0].second.id, 700u);
    }
}

TEST(DialogPages, AGameOverTextOfSpacesAddsNothingUnderTheVerdict) {
    Fixture f;
    App app = sized(f, 1280, 720);
    app.push_dialog(game_over_dialog(MEDAL_LOSS, "   \t "));
    // A text of nothing but white space counts as empty: it leaves out the separating empty line
    // too, which a real text brings along, as the second half shows.
    EXPECT_EQ(widgets<ui::TextBox>(app.ui)[0].second.lines,
              (std::vector<std::string>{"Loss!!!", "", "You've lost the game."}));
    // Changes the stored dialog in place, so the tree still shows the old text until the rebuild.
    app.game()->dialogs.back().get<GameOverDialog>().text = "Out of money.";
    app.rebuild_ui();
    EXPECT_EQ(
        widgets<ui::TextBox>(app.ui)[0].second.lines,
        (std::vector<std::string>{"Loss!!!", "", "You've lost the game.", "", "Out of money."}));
}

TEST(DialogPages, AStationWithoutTheDataTablesShowsItsEmptyFrame) {
    Fixture f;
    App app = sized(f, 1280, 720);
    app.data_tables.reset();
    app.rebuild_ui();  // the game screen's own roots
    // Counted after the rebuild without tables, so the difference below comes from the dialog
    // alone.
    const std::size_t before = app.ui.roots.size();
    app.push_dialog(StationDialog{});
    // The backdrop, then the dialog's frame with nothing in it.
    ASSERT_EQ(app.ui.roots.size(), before + 2);
    const auto* p = std::get_if<ui::Panel>(&app.ui.nodes[app.ui.roots[before]].widget);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->fill.color, 0x96000000u);
    // The frame is the last root, directly after the backdrop. It must still be there without
    // tables, although it has no children, so that the dialog on the stack stays visible.
    const ui::UiNode& frame = app.ui.nodes[app.ui.roots.back()];
    ASSERT_TRUE(std::holds_alternative<ui::Panel>(frame.widget));
    EXPECT_EQ(std::get<ui::Panel>(frame.widget).fill.kind, ui::PanelFillKind::Frame);
    EXPECT_TRUE(frame.children.empty());
}

}  // namespace
}  // namespace kelbo::game

namespace kelbo::game {
namespace {

// At scale 1 the placements equal the unscaled numbers, which lets the test compare them exactly.
TEST(AnnualReport, TheSheetsPagesUnderTheTitleWithFourTabsAndExit) {
    Fixture f;
    // g = (537 - 16) / 521 = 1; a window that short, 1280 x 694, now keeps
    // the tabs above the main window's and draws the book smaller.
    App app = sized(f, 537, 900);
    AnnualReportDialog d;
    d.year = 1851;
    // A company of the running game for the sheet.
    formats::Map& map = app.game()->world.sim->map;
    // The sheet needs a company that exists, so a zero-filled record is allocated before the
    // dialog is pushed, and its id goes into the dialog.
    d.company = static_cast<std::uint32_t>(*sim::pool_alloc(
        map, sim::CompanyRecord::pool, formats::Bytes(sim::CompanyRecord::size, 0)));
    app.push_dialog(d);
    const auto labels = widgets<ui::Label>(app.ui);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0].second.text, "Annual Report 1851");
    EXPECT_EQ(labels[1].second.text, "Income Statement");
    const auto tabs = widgets<ui::ToggleButton>(app.ui);
    ASSERT_EQ(tabs.size(), 4u);
    // The tabs stand 73 apart and are 70 wide, a gap of 3; the last ends at 377, clear of the exit
    // button at 441.
    const float xs[] = {88, 161, 234, 307};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs[i].second.id, 730 + i);
        // The selected tab follows the dialog's page, which starts at 0; ids 730 to 733 stand for
        // pages 0 to 3.
        EXPECT_EQ(tabs[i].second.selected, i == 0);
        EXPECT_EQ(app.ui.nodes[tabs[i].first].placement.x, xs[i]);
        EXPECT_EQ(app.ui.nodes[tabs[i].first].placement.w, 70.0f);
    }
    const auto exit = widgets<ui::Button>(app.ui);
    ASSERT_EQ(exit.size(), 1u);
    EXPECT_EQ(exit[0].second.id, 700u);
    EXPECT_EQ(app.ui.nodes[exit[0].first].placement.x, 441.0f);

    // The pages cut from the company's finance sheet; the goals page from the
    // scenario; without a game a paragraph says so.
    const std::optional<InfoCtx> ctx = info_ctx(app);
    ASSERT_TRUE(ctx);
    // The expected blocks come from the same finance sheet the report cuts up, so this checks
    // which part each page takes, not the figures in it.
    const InfoPage sheet = info_finance(*ctx, d.company);
    EXPECT_EQ(annual_report_blocks(app, d), income_tables(sheet.left));
    d.page = 1;
    EXPECT_EQ(annual_report_blocks(app, d), std::vector<InfoBlock>{sheet.right.front()});
    d.page = 2;
    EXPECT_EQ(annual_report_blocks(app, d), first_pairs_block(sheet.right, 1));
    // A page number beyond the four tabs still gives blocks to show and must not end in an empty
    // page.
    d.page = 9;
    EXPECT_FALSE(annual_report_blocks(app, d).empty());
    App front = f.app();
    // d still holds page 9 here: without a game the answer is this one paragraph, even for a page
    // no tab leads to.
    EXPECT_EQ(annual_report_blocks(front, d),
              std::vector<InfoBlock>{InfoText{"No game state to show."}});
}

}  // namespace
}  // namespace kelbo::game
