// The widget trees of the Start New Company, Company Name/Logo, annual
// report and consist editor dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "dialog_layer.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/annual_report.hpp"
#include "game/state/dialogs/consist_editor.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/founding/founding_draw.hpp"
#include "support/lng_writer.hpp"

namespace kelbo::game {
namespace {

// Collects copies of the widgets of type W from the dialog backdrop node to the end of the tree,
// in node order. Nodes before the backdrop are skipped, so widgets beneath the dialog don't
// disturb the counts. The node index comes along because the placement is stored on the node, not
// in the widget. As these are copies, they stay valid after the tree is rebuilt.
template <typename W>
std::vector<std::pair<ui::NodeIndex, W>> dialog_widgets(const ui::UiTree& tree) {
    std::vector<std::pair<ui::NodeIndex, W>> out;
    for (ui::NodeIndex i = test::dialog_backdrop_node(tree); i < tree.nodes.size(); ++i)
        if (const W* w = std::get_if<W>(&tree.nodes[i].widget)) out.emplace_back(i, *w);
    return out;
}

std::vector<std::string> label_texts(const ui::UiTree& tree) {
    std::vector<std::string> out;
    for (const auto& [i, l] : dialog_widgets<ui::Label>(tree))
        out.push_back(l.text);
    return out;
}

// Matches the whole label text, so a caption that is merely part of a longer label is not found.
bool has_label(const ui::UiTree& tree, std::string_view text) {
    const auto texts = label_texts(tree);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Returns the first plain Button with this id, or null. ArtButton and ToggleButton are different
// widget types and are not found here. The pointer refers into tree.nodes, so look the button up
// again after anything that rebuilds the tree.
const ui::Button* button_of(const ui::UiTree& tree, std::uint32_t id) {
    for (ui::NodeIndex i = test::dialog_backdrop_node(tree); i < tree.nodes.size(); ++i)
        if (const auto* b = std::get_if<ui::Button>(&tree.nodes[i].widget); b && b->id == id)
            return b;
    return nullptr;
}

// Reads the first pixel row of the picture with this id, one packed value per pixel of width. An
// empty result means that no such picture exists.
std::vector<std::uint32_t> bar_of(const ui::UiTree& tree, std::uint32_t id) {
    for (const auto& [i, p] : dialog_widgets<ui::Picture>(tree))
        if (p.id == id) {
            std::vector<std::uint32_t> px(p.width);
            // Byte 0 of a pixel becomes the lowest byte of the value, so the bytes D8 B0 40 FF
            // read as 0xff40b0d8. Each byte is widened before its shift, as a top byte of 0xFF
            // shifted by 24 would not fit a signed int.
            for (std::uint32_t k = 0; k < p.width; ++k)
                px[k] = static_cast<std::uint32_t>((*p.pixels)[4 * k]) |
                        static_cast<std::uint32_t>((*p.pixels)[4 * k + 1]) << 8 |
                        static_cast<std::uint32_t>((*p.pixels)[4 * k + 2]) << 16 |
                        static_cast<std::uint32_t>((*p.pixels)[4 * k + 3]) << 24;
            return px;
        }
    return {};
}

// The size has to be set before a dialog is pushed, because pushing lays the dialog out for the
// current window.
App founding_sized(const Fixture& f, std::uint32_t w, std::uint32_t h) {
    App app = running(f);
    app.window_width = w;
    app.window_height = h;
    return app;
}

Dialog start_company(double cash, std::optional<std::string> message = std::nullopt) {
    StartCompanyDialog d;
    d.name = "Bar Rail";
    d.capital = CapitalForm(cash, 10);
    d.message = std::move(message);
    return d;
}

TEST(StartCompanyTree, SixRowsOrEightWithAMessage) {
    Fixture f;
    for (const bool message : {false, true}) {
        App app = founding_sized(f, 1024, 768);
        // Three different image numbers let the test count the middle one alone: it appears once
        // per row of the dialog frame. They must be in place before the push.
        app.artwork.images.dialog_frame = std::array<std::uint32_t, 3>{11, 12, 13};
        app.push_dialog(
            start_company(1'000'000, message ? std::optional<std::string>("No.") : std::nullopt));
        const auto images = dialog_widgets<ui::Image>(app.ui);
        EXPECT_EQ(std::count_if(images.begin(), images.end(),
                                [](const auto& i) { return i.second.image == 12; }),
                  message ? 8 : 6);
        EXPECT_EQ(has_label(app.ui, "No."), message);
        // The test passes no such amounts. They come from the starting values that CapitalForm
        // works out.
        EXPECT_TRUE(has_label(app.ui, "$500,000"));
        EXPECT_TRUE(has_label(app.ui, "$2,000,000"));
        // The underscore is not part of d.name. The name field adds it when drawn.
        EXPECT_TRUE(has_label(app.ui, "Bar Rail_"));
        EXPECT_TRUE(has_label(app.ui, "Player Investment"));
        const auto row = dialog_widgets<ui::ArtButton>(app.ui);
        // Stops the test here if the count is wrong, since the next lines index the vector.
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0].second.id, 726u);
        EXPECT_EQ(row[1].second.id, 700u);
    }
}

TEST(StartCompanyTree, TooLittleMoneyDarkensTheBarsAndDisablesTheSteppers) {
    Fixture f;
    App app = founding_sized(f, 1024, 768);
    app.push_dialog(start_company(50'000));
    for (const std::uint32_t bar : {CAPITAL_PLAYER_BAR_ID, CAPITAL_OUTSIDE_BAR_ID}) {
        const auto px = bar_of(app.ui, bar);
        // Needed because all_of is true for an empty range: a missing bar would otherwise pass as
        // a dark one.
        ASSERT_FALSE(px.empty());
        EXPECT_TRUE(
            std::all_of(px.begin(), px.end(), [](std::uint32_t p) { return p == 0xff182c30; }));
    }
    for (std::uint32_t id = 720; id <= 723; ++id) {
        // The steppers must still be present when the money is short. They are disabled, not left
        // out.
        ASSERT_NE(button_of(app.ui, id), nullptr);
        EXPECT_FALSE(button_of(app.ui, id)->enabled) << id;
    }
    EXPECT_TRUE(has_label(app.ui,
                          "You need at least $100,000 in personal cash and purchasing "
                          "power to start a company."));

    // Both dialogs use the same widget ids, so the first is closed before the second is searched.
    app.pop_dialog();
    app.push_dialog(start_company(2'350'000));
    // Here 2,350,000 less 150,000 leaves 2,200,000, which holds 22 whole steps. The starting
    // position adds one more, giving 23 pixels at one pixel per step.
    const auto px = bar_of(app.ui, CAPITAL_PLAYER_BAR_ID);
    EXPECT_EQ(px.size(), 23u);  // 1 + (2,350,000 - 100,000 - 50,000) div 100,000 steps
    // Position 11 of 0..22 lights the pixels 0 to 11.
    EXPECT_EQ(std::count(px.begin(), px.end(), 0xff40b0d8u), 12);
    EXPECT_TRUE(button_of(app.ui, 720)->enabled);
    EXPECT_FALSE(has_label(app.ui,
                           "You need at least $100,000 in personal cash and purchasing "
                           "power to start a company."));
}

TEST(StartCompanyTree, BarPixelsFollowTheirSteps) {
    using V = std::vector<std::uint32_t>;
    constexpr std::uint32_t L = 0xff40b0d8, D = 0xff182c30;
    // A single step still gives two pixels, the first lit and the second dark. The extra
    // parentheses around V{...} keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(capital_bar_pixels(1, 0, true), (V{L, D}));
    EXPECT_EQ(capital_bar_pixels(2, 1, true), (V{L, L}));
    EXPECT_EQ(capital_bar_pixels(3, 1, true), (V{L, L, D}));
    // The last argument overrides the position: with false even pixel 0, lit at position 0 in the
    // first case, stays dark.
    EXPECT_EQ(capital_bar_pixels(5, 0, false), (V(5, D)));
    // The bar stops growing at 48 pixels, so 100 steps share them. The last position, 99, must
    // still light the whole bar.
    const V wide = capital_bar_pixels(100, 99, true);
    EXPECT_EQ(wide, V(48, L));
}

TEST(StartCompanyTree, PlanRowsPastTheFrameAreLeftOut) {
    Fixture f;
    App app = founding_sized(f, 1024, 768);
    // The long intro replaces text 146 and wraps over many lines, which pushes the plan rows down
    // past the end of the frame.
    std::string intro = "Start New Company\n\n";
    for (int i = 0; i < 97; ++i)
        intro += "word ";
    app.lang = Lang::create(
        *formats::LngTable::parse(support::LngWriter().entry(146, intro).bytes()), {}, "en");
    app.push_dialog(start_company(1'000'000));
    // Adds a frame of the same six rows to a separate tree, just to learn its rectangle. The tree
    // under test is not touched.
    ui::UiTree probe(100);
    const DialogFrame frame = add_dialog_frame(app, probe, 6);
    const std::vector<std::string> captions{"Total capital", "Share Price", "Shares", "You buy",
                                            "Company Name"};
    std::size_t drawn = 0;
    for (const auto& [i, l] : dialog_widgets<ui::Label>(app.ui)) {
        const auto at = std::find(captions.begin(), captions.end(), l.text);
        if (at == captions.end()) continue;
        // The captions seen must be an unbroken run from the start of the list. If Share Price
        // were dropped but Shares drawn, Shares would have index 2 while drawn is 1, and the check
        // would fail.
        EXPECT_EQ(static_cast<std::size_t>(at - captions.begin()), drawn) << l.text;
        const ui::Placement& p = app.ui.nodes[i].placement;
        EXPECT_LE(p.y + p.h, frame.y + frame.h + 4 * frame.scale);
        ++drawn;
    }
    // Both bounds matter: with no caption drawn the loop proves nothing, and with all five drawn
    // the intro was too short to push anything out.
    EXPECT_GE(drawn, 1u);
    EXPECT_LT(drawn, captions.size());
}

TEST(CompanyNameLogoTree, PreviewsTheNeighboursAndCountsFromOne) {
    Fixture f;
    App app = founding_sized(f, 1024, 768);
    // Image numbers of 1000 plus the index show which logo a preview picked.
    for (std::uint32_t i = 0; i < 41; ++i)
        app.artwork.logos[i] = 1000 + i;
    app.push_dialog(company_name_logo_dialog(1, "Bar Rail", 0));
    std::vector<std::uint32_t> shown;
    for (const auto& [i, image] : dialog_widgets<ui::Image>(app.ui))
        shown.push_back(image.image);
    // The order is current, previous, next. From logo 0 the previous one wraps round to index 40,
    // hence 1040.
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{1000, 1040, 1001}));
    EXPECT_TRUE(has_label(app.ui, "1 / 41"));
    EXPECT_TRUE(has_label(app.ui, "Bar Rail_"));
    EXPECT_TRUE(has_label(app.ui, "Change Company Name/Logo"));
    for (const std::uint32_t id : {LOGO_PREVIOUS_ID, LOGO_NEXT_ID, COMPANY_INFO_OK_ID, 700u})
        ASSERT_NE(button_of(app.ui, id), nullptr) << id;

    // A missing logo leaves its box empty, and no preview shows it.
    app.artwork.logos[0].reset();
    app.artwork.logos[40].reset();
    // Changing the artwork doesn't refresh the widgets, so the tree is rebuilt by hand. The list
    // is cleared next because the loop appends to it.
    app.rebuild_ui();
    shown.clear();
    for (const auto& [i, image] : dialog_widgets<ui::Image>(app.ui))
        shown.push_back(image.image);
    EXPECT_EQ(shown, std::vector<std::uint32_t>{1001});
}

TEST(AnnualReportTree, WithoutAGameStateEveryPageSaysSoAndTheTabsStayInPlace) {
    Fixture f;
    App app = founding_sized(f, 537, 900);  // g = 1, the width its limit
    app.artwork.images.year_end = {1, 2, std::nullopt, 4};
    // A session whose World holds no game: no sheet can be read.
    app.game()->world.sim.reset();
    // Page 4 lies past the four tabs. It still gets the Victory Conditions title, but no picture
    // and no selected tab.
    for (std::uint64_t page = 0; page <= 4; ++page) {
        SCOPED_TRACE(page);
        AnnualReportDialog d;
        d.page = page;
        d.year = 1851;
        app.game()->dialogs.clear();
        app.push_dialog(d);
        EXPECT_TRUE(has_label(app.ui, "No game state to show."));
        EXPECT_TRUE(has_label(app.ui, "Annual Report 1851"));
        const char* titles[] = {"Income Statement", "Balance Sheet", "Share Price",
                                "Victory Conditions", "Victory Conditions"};
        EXPECT_TRUE(has_label(app.ui, titles[page]));
        const auto images = dialog_widgets<ui::Image>(app.ui);
        // Page 2 has no picture because its year_end entry is empty, page 4 because the array ends
        // at index 3.
        const bool picture = page != 2 && page <= 3;
        ASSERT_EQ(images.size(), picture ? 1u : 0u);
        if (picture) {
            EXPECT_EQ(images[0].second.image, page + 1);
        }
        const auto tabs = dialog_widgets<ui::ToggleButton>(app.ui);
        ASSERT_EQ(tabs.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const ui::Placement& p = app.ui.nodes[tabs[i].first].placement;
            // The tabs start at 88, 161, 234 and 307. Each is 70 wide, which leaves a gap of 3.
            EXPECT_FLOAT_EQ(p.x, 88.0f + 73.0f * static_cast<float>(i));
            EXPECT_FLOAT_EQ(p.w, 70.0f);
            EXPECT_EQ(tabs[i].second.id, 730 + i);
            EXPECT_EQ(tabs[i].second.selected, i == page);
        }
        const ui::Button* exit = button_of(app.ui, 700);
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->text, "Exit");
    }
    // The tabs turn the page.
    app.dispatch_ui_events({click(731)});
    EXPECT_EQ(app.game()->dialogs.back().get<AnnualReportDialog>().page, 1u);
    app.dispatch_ui_events({click(700)});
    EXPECT_TRUE(app.game()->dialogs.empty());
}

// Calls the page builder directly, without an App. The two blocks in the sheet's right column are
// divided: the note goes to page 1 and the share price pairs to page 2.
TEST(AnnualReportTree, PagesFromTheFinanceSheetAndTheGoals) {
    const Lang lang = Lang::create(std::nullopt, {}, "en");
    InfoPage sheet;
    sheet.right = {InfoText{"note"}, InfoPairs{{{"Share Price", "$12"}}}};
    const auto balance = annual_report_page_blocks(lang, sheet, 1, nullptr);
    ASSERT_EQ(balance.size(), 1u);
    EXPECT_EQ(balance[0], InfoBlock{InfoText{"note"}});
    const auto stock = annual_report_page_blocks(lang, sheet, 2, nullptr);
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_EQ(stock[0], InfoBlock{(InfoPairs{{{"Share Price", "$12"}}})});
    const InfoBlock no_goals{InfoText{"This scenario has no victory conditions."}};
    // A page number past the last one, such as 7, is treated like the goals page. Without a
    // scenario both give the one-line notice, as does a scenario with an empty goal list.
    for (const std::uint64_t page : {3u, 7u})
        EXPECT_EQ(annual_report_page_blocks(lang, sheet, page, nullptr),
                  std::vector<InfoBlock>{no_goals});
    ScenarioText scenario;
    EXPECT_EQ(annual_report_page_blocks(lang, sheet, 3, &scenario),
              std::vector<InfoBlock>{no_goals});
    // Bronze is listed first on purpose: the page must put gold on top. It also spaces out the
    // condition, so CompanyCash>=1000000 reads Company Cash >= 1000000.
    scenario.goals = {{"", "CompanyCash>=1000000", "", GOAL_BRONZE, 0},
                      {"", "Year<1860", "", GOAL_GOLD, 0}};
    const std::vector<InfoBlock> goals{
        InfoPairs{{{"Gold", "Year < 1860"}, {"Bronze", "Company Cash >= 1000000"}}}};
    EXPECT_EQ(annual_report_page_blocks(lang, sheet, 3, &scenario), goals);
}

// The stop counts from zero here, while the dialog's caption counts from one.
ConsistEditorDialog consist(std::vector<std::uint8_t> cars, std::uint64_t stop = 0) {
    ConsistEditorDialog d;
    d.cars = std::move(cars);
    d.stop = stop;
    return d;
}

// Pass the same count as the consist has cars, so that each car has a name. The number in each
// addable pair is the cargo, which is added to CONSIST_ADD_ID to form the button's id.
ConsistEditorView consist_view(std::size_t cars) {
    ConsistEditorView v;
    v.stop_name = "Springfield";
    v.car_names.assign(cars, "Coal");
    v.addable = {{0, "Passengers"}, {3, "Coal"}, {9, "Extraordinarily long cargo name"}};
    return v;
}

TEST(ConsistEditorTree, SlotsAndAddableCarsFollowTheConsist) {
    const Lang lang = Lang::create(std::nullopt, {}, "en");
    // Tests the two ends: an empty consist, where the slots are disabled and read "1. -", and a
    // full one of six, where nothing more can be added.
    for (const std::size_t cars : {std::size_t{0}, std::size_t{6}}) {
        SCOPED_TRACE(cars);
        ui::UiTree tree(100);
        add_consist_editor(lang, {1240, 1240}, tree, consist(std::vector<std::uint8_t>(cars, 3)),
                           consist_view(cars));
        for (std::uint32_t i = 0; i < 6; ++i) {
            const ui::Button* slot = button_of(tree, CONSIST_SLOT_ID + i);
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->enabled, cars == 6);
            EXPECT_EQ(slot->text,
                      cars == 6 ? std::to_string(i + 1) + ". Coal" : std::to_string(i + 1) + ". -");
        }
        for (const std::uint32_t cargo : {0u, 3u, 9u}) {
            // The add buttons of a full consist remain in the tree, disabled.
            const ui::Button* add = button_of(tree, CONSIST_ADD_ID + cargo);
            ASSERT_NE(add, nullptr);
            EXPECT_EQ(add->enabled, cars < 6);
        }
        // The long name is drawn smaller, never below 9; at s = 2 a short one keeps its size.
        const float c = std::round(2 * 0.8f * ui::text_style(1).size);
        EXPECT_EQ(button_of(tree, CONSIST_ADD_ID + 0)->style.size, c);
        const float small = button_of(tree, CONSIST_ADD_ID + 9)->style.size;
        EXPECT_LT(small, c);
        EXPECT_GE(small, 9.0f);
        EXPECT_TRUE(has_label(tree, "Car list, stop 1: Springfield"));
    }
}

TEST(ConsistEditorTree, AStopPastTheRouteAndASmallWindow) {
    Fixture f;
    App app = founding_sized(f, 400, 300);
    app.push_dialog(consist({3, 3}, 4));
    // Stop 4 shows as stop 5, and the name after the colon stays empty.
    EXPECT_TRUE(has_label(app.ui, "Car list, stop 5: "));  // no world names the stop
    // The panel is the window less 16 units; the widgets keep their positions at s = 1.
    ui::NodeIndex root = 0;
    for (const ui::NodeIndex r : app.ui.roots)
        if (const auto* p = std::get_if<ui::Panel>(&app.ui.nodes[r].widget);
            p && p->fill.kind == ui::PanelFillKind::Frame)
            root = r;
    ASSERT_NE(root, 0u);
    EXPECT_FLOAT_EQ(app.ui.nodes[root].placement.w, 384);
    EXPECT_FLOAT_EQ(app.ui.nodes[root].placement.h, 284);
    const ui::Button* ok = button_of(app.ui, CONSIST_OK_ID);
    ASSERT_NE(ok, nullptr);
    // Walks the nodes itself because button_of returns only the widget, and the placement is on
    // the node. The sixth slot sits at 62 + 5 * 34 = 232.
    for (ui::NodeIndex i = 0; i < app.ui.nodes.size(); ++i)
        if (const auto* b = std::get_if<ui::Button>(&app.ui.nodes[i].widget);
            b && b->id == CONSIST_SLOT_ID + 5) {
            EXPECT_FLOAT_EQ(app.ui.nodes[i].placement.y, 62 + 5 * 34);
            EXPECT_FLOAT_EQ(app.ui.nodes[i].placement.x, 14);
        }
}

}  // namespace
}  // namespace kelbo::game
