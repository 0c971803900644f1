// The campaign chooser: its numbered rows with medals, the rule that keeps
// the first campaign in order (and its bypass), the settings a level starts
// with, the row pick, the chooser's tree, and keeping the medals won.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "build_dialogs_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/state/menus/campaign_chooser.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/menus/new_game_settings.hpp"

namespace kelbo::game {
namespace {

// Nineteen maps of the first campaign and four of Ostravel, each titled
// after its file.
void write_campaigns(const Fixture& f) {
    // The two-digit number in the file name keeps name order equal to number order, so row 0 is
    // scenario 1 of 1851 and row 18 is scenario 19 of 1869. Later tests count on that offset of
    // one.
    for (int i = 1; i <= 19; ++i) {
        support::MapImageBuilder b(formats::MAP_VERSION_2348, 8, 8);
        const auto year = static_cast<std::uint16_t>(1850 + i);
        b.name("Scenario").title(fmt::format("Scenario {}", i)).date(year, 1, 1);
        // The minute count comes from the same year as the date, so the two agree. The product is
        // an int and fits: 1869 * 483840 is about 904 million.
        b.game_minutes(year * 483840);
        f.file(fmt::format("kb3/maps/#{:02} Scenario.MP2", i), b.build());
    }
    // The e in the name puts a map into the second campaign's list.
    for (int i = 1; i <= 4; ++i)
        f.file(fmt::format("kb3/maps/#e{:02} Coast.MP2", i), test::game_image());
}

// Maps, medals and the campaign are put in place before screen 4 opens, so that its rows and
// totals are built from them. The window size matters to the test that counts visible rows.
App chooser(const Fixture& f, std::uint64_t campaign, const CampaignMedals& medals) {
    write_campaigns(f);
    App app = f.app();
    app.on_resize(1280, 720);
    EXPECT_TRUE(save_campaign_medals(medals, *app.saves_dir).has_value());
    app.front_end()->campaign = campaign;
    app.open_front_end_screen(4);
    return app;
}

TEST(CampaignRows, NumbersClassicTitlesAndMedals) {
    Fixture f;
    // The key is campaign and row, both from 0, and the value is 1 for bronze, 2 for silver and 3
    // for gold. The 7 stands for no medal and must leave its row without a label.
    const CampaignMedals medals{{{0, 1}, 2}, {{0, 9}, 3}, {{0, 10}, 1}, {{1, 0}, 3}, {{0, 11}, 7}};
    App app = chooser(f, 0, medals);
    const auto& rows = app.front_end()->rows;
    ASSERT_EQ(rows.size(), 19u);
    // A row's title is text 2765 + 4 * row. The one set for row 18, text 2837, must not show,
    // since that row keeps the title from its map. Text 2760 replaces the word for silver.
    app.lang.merged->texts[2765] = "The First Line";
    app.lang.merged->texts[2765 + 4 * 18] = "Past the titled rows";
    app.lang.merged->texts[2760] = "Argent";
    const auto first = campaign_scenario_rows(rows, 0, medals, app.lang);
    ASSERT_EQ(first.size(), 19u);
    EXPECT_EQ(first[0], " 1. The First Line");
    EXPECT_EQ(first[1], " 2. Scenario 2  [Argent]");
    EXPECT_EQ(first[9], "10. Scenario 10  [Gold]");
    EXPECT_EQ(first[10], "11. Scenario 11  [Bronze]");
    EXPECT_EQ(first[11], "12. Scenario 12");  // no such medal
    EXPECT_EQ(first[18], "19. Scenario 19");
    // Ostravel's titles are the rows' names, and its medals its own.
    const auto second = campaign_scenario_rows(rows, 1, medals, app.lang);
    // The rows passed are still the first campaign's, so only the campaign number differs: text
    // 2765 is no longer used for row 0, and the medal is looked up under {1, 0}.
    EXPECT_EQ(second[0], " 1. Scenario 1  [Gold]");
    EXPECT_EQ(second[1], " 2. Scenario 2");
    // With an empty language the label falls back to the English word.
    EXPECT_EQ(campaign_medal_label(Lang{}, medals, 0, 1), "  [Silver]");
    EXPECT_EQ(campaign_medal_label(Lang{}, {}, 0, 1), "");
}

TEST(CampaignStart, TheFirstCampaignInOrderWithItsBypass) {
    const std::string third =
        "You have to at least TRY the maps in order.\n\nIf you lose, you can bypass and play the "
        "next map.\n\nTry playing 'Third Title' next.";
    struct Case {
        const char* what;
        std::uint64_t campaign;
        CampaignMedals medals;
        std::uint64_t row;
        std::optional<std::string> refusal;
    };
    // What counts is the unbroken run of medals from row 0. In the first set rows 0 and 1 are won,
    // so row 2 is open and row 3 is refused. In the second the run ends at row 1, so row 2 is
    // refused although it has a medal itself.
    const CampaignMedals two{{{0, 0}, 1}, {{0, 1}, 3}};
    const CampaignMedals gap{{{0, 0}, 1}, {{0, 2}, 3}};
    const Case cases[] = {
        {"the first", 0, {}, 0, std::nullopt},
        {"no medals: the next is refused",
         0,
         {},
         1,
         "You have to at least TRY the maps in order.\n\nIf you lose, you can bypass and play the "
         "next map.\n\nTry playing 'The Iron Seed' next."},
        {"two medals: a won one", 0, two, 1, std::nullopt},
        {"two medals: the first without", 0, two, 2, std::nullopt},
        {"two medals: the one after", 0, two, 3, third},
        {"a medal past a gap", 0, gap, 2,
         "You have to at least TRY the maps in order.\n\nIf you lose, you can bypass and play the "
         "next map.\n\nTry playing 'Second Title' next."},
        {"Ostravel keeps no order", 1, {}, 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        App app = chooser(f, c.campaign, c.medals);
        // These are the titles of rows 1 and 2, by the step of four texts per row. Row 0 gets none
        // here, yet its refusal names 'The Iron Seed' and not the map's own 'Scenario 1'.
        app.lang.merged->texts[2769] = "Second Title";
        app.lang.merged->texts[2773] = "Third Title";
        // Picks the row in the list 490 and presses play, 495, in one batch, so the press already
        // has to see the new row.
        app.dispatch_ui_events({{ui::UiEventKind::Changed, 490, c.row}, click(495)});
        if (!c.refusal) {
            ASSERT_TRUE(app.game());
            EXPECT_EQ(app.game()->campaign,
                      (std::pair<std::uint64_t, std::uint64_t>{c.campaign, c.row}));
            continue;
        }
        // A refusal keeps the front end open with the row still chosen and the message waiting,
        // together with its OK button 496.
        ASSERT_TRUE(app.front_end());
        EXPECT_EQ(app.front_end()->pending_message, c.refusal);
        EXPECT_EQ(app.front_end()->campaign_row, c.row);
        EXPECT_NE(widget_of<ui::Button>(app.ui, 496), nullptr);
        // OK on the message, then asking again: refused again.
        app.dispatch_ui_events({click(496), click(495)});
        ASSERT_TRUE(app.front_end());
        EXPECT_EQ(app.front_end()->pending_message, c.refusal);
        // Asking while the refusal shows starts it (activating the row too).
        app.dispatch_ui_events({click(490)});
        ASSERT_TRUE(app.game());
        EXPECT_EQ(app.game()->campaign,
                  (std::pair<std::uint64_t, std::uint64_t>{c.campaign, c.row}));
    }
}

TEST(CampaignStart, LevelsBonusesAndTheRowPick) {
    Fixture f;
    App app = chooser(f, 0, {});
    FrontEndState& fe = *app.front_end();
    // Choosing a row reads its preview and sets the bonus back.
    app.dispatch_ui_events({click(493), {ui::UiEventKind::Changed, 490, 2}});
    EXPECT_EQ(fe.campaign_row, 2u);
    EXPECT_EQ(fe.starting_bonus, 0u);
    EXPECT_EQ(fe.preview, read_map_preview_file(fe.rows[2]));
    // Row 2 is the third map, so its year is 1850 + 3.
    EXPECT_EQ(fe.preview->summary.year, 1853);
    // Row 40 lies past the 19 rows: the preview goes away and the list shows no selection, but the
    // screen stays up.
    app.dispatch_ui_events({{ui::UiEventKind::Changed, 490, 40}});
    EXPECT_EQ(fe.preview, std::nullopt);
    EXPECT_EQ(widget_of<ui::List>(app.ui, 490)->selection, std::nullopt);
    app.dispatch_ui_events({click(495)});  // no such row: nothing
    ASSERT_TRUE(app.front_end());

    // Level 7 is past the known ones and has to give the same settings as level 2, the hardest.
    for (const std::uint64_t level : {std::uint64_t{2}, std::uint64_t{7}}) {
        App start = chooser(f, 0, {});
        start.front_end()->campaign_level = level;
        start.dispatch_ui_events({click(492), click(495)});
        ASSERT_TRUE(start.game()) << level;
        // The hard settings are written out field by field instead of being taken from the preset
        // function, so a changed figure in the preset fails here.
        NewGameSettings hard;
        hard.difficulty = DifficultyPreset::Hard;
        hard.human_revenue_pct = -10;
        hard.computer_revenue_pct = 10;
        hard.financial_model = ModelLevel::Expert;
        hard.industrial_model = ModelLevel::Expert;
        EXPECT_EQ(start.game()->settings, hard);
        EXPECT_EQ(campaign_level_settings(level), hard);
    }
    // Level 1 is exactly the medium preset, and level 0 leaves the default settings untouched.
    EXPECT_EQ(campaign_level_settings(1), with_difficulty_preset({}, DifficultyPreset::Medium));
    EXPECT_EQ(campaign_level_settings(0), NewGameSettings{});
}

TEST(CampaignChooser, ListScrollPreviewBonusesTotalsAndButtons) {
    Fixture f;
    App app = chooser(f, 0, {{{0, 0}, 3}, {{0, 1}, 2}, {{1, 0}, 1}});
    FrontEndState& fe = *app.front_end();
    EXPECT_EQ(widget_of<ui::ToggleButton>(app.ui, 480)->selected, true);
    EXPECT_EQ(widget_of<ui::ToggleButton>(app.ui, 484)->selected, true);
    // The totals count the open campaign alone: the bronze medal under {1, 0} is left out here and
    // turns up after the switch below.
    EXPECT_TRUE(has_label_text(app.ui, "Medals: 1 gold, 1 silver, 0 bronze"));
    const auto* bonus = widget_of<ui::ToggleButton>(app.ui, 491);
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->text, "(o) ");
    EXPECT_EQ(widget_of<ui::Button>(app.ui, 495)->shortcut, std::uint32_t{'p'});
    EXPECT_EQ(widget_of<ui::Button>(app.ui, 12)->shortcut, std::uint32_t{'c'});
    const ui::UiNode* list = node_with_id<ui::List>(app.ui, 490);
    // A node's index is its offset in the tree's node list; the list of scenarios has the focus as
    // soon as the screen opens.
    EXPECT_EQ(app.ui.focused, static_cast<ui::NodeIndex>(list - app.ui.nodes.data()));
    // The preview: the minimap, and the title, year and briefing beside it.
    EXPECT_NE(widget_of<ui::Picture>(app.ui, 0), nullptr);
    // At least three lines are asked for, so that something follows the title and the year 1851 of
    // the first row.
    bool lines = false;
    for (const ui::UiNode& n : app.ui.nodes)
        if (const auto* t = std::get_if<ui::TextBox>(&n.widget))
            lines |= t->lines.size() >= 3 && t->lines[0] == "Scenario 1" && t->lines[1] == "1851";
    EXPECT_TRUE(lines);

    // 13 rows show (the list 343.2 high, rows 26.4): row 18 is the last.
    app.dispatch_ui_events({{ui::UiEventKind::Changed, 490, 18}});
    // Choosing a row below the window scrolls it to the bottom edge: 18 - 13 + 1 = 6.
    EXPECT_EQ(widget_of<ui::List>(app.ui, 490)->first_row, 6u);
    EXPECT_EQ(widget_of<ui::ToggleButton>(app.ui, 491), nullptr);
    EXPECT_TRUE(has_label_text(app.ui, "The bonuses of this campaign are not decoded."));
    // Ostravel: its own list, totals and no decoded bonuses.
    app.dispatch_ui_events({click(481)});
    // Switching campaigns also drops the chosen row, which was 18 and would lie past the four rows
    // of the new list.
    EXPECT_EQ(fe.campaign, 1u);
    EXPECT_EQ(fe.campaign_row, 0u);
    EXPECT_EQ(fe.rows.size(), 4u);
    EXPECT_TRUE(has_label_text(app.ui, "Medals: 0 gold, 0 silver, 1 bronze"));
    EXPECT_TRUE(has_label_text(app.ui, "The bonuses of this campaign are not decoded."));
}

TEST(CampaignMedalFile, TheBetterMedalIsKeptAndAFailureSaysSo) {
    struct Case {
        const char* what;
        CampaignMedals before;
        std::uint8_t won;
        CampaignMedals after;
        bool rewritten;
    };
    // Each case wins a medal for row 5 of campaign 0. The file is to be written only if that
    // improves on the stored value, and the medals of other rows have to survive the rewrite.
    const Case cases[] = {
        {"a first medal", {}, 1, {{{0, 5}, 1}}, true},
        {"a lower one", {{{0, 5}, 3}, {{1, 2}, 2}}, 2, {{{0, 5}, 3}, {{1, 2}, 2}}, false},
        {"the same", {{{0, 5}, 2}}, 2, {{{0, 5}, 2}}, false},
        {"gold after bronze", {{{0, 5}, 1}, {{0, 6}, 1}}, 3, {{{0, 5}, 3}, {{0, 6}, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        App app = running(f);
        app.game()->campaign = std::pair<std::uint64_t, std::uint64_t>{0, 5};
        ASSERT_TRUE(save_campaign_medals(c.before, *app.saves_dir).has_value());
        const fs::path file = *app.saves_dir / CAMPAIGN_MEDALS_FILE;
        // The file is dated two days back after the first save, so a rewrite shows as a changed
        // time even where file times are coarse.
        const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
        fs::last_write_time(file, long_ago);
        app.record_campaign_medal(c.won);
        EXPECT_EQ(app.campaign_medals(), c.after);
        EXPECT_EQ(fs::last_write_time(file) != long_ago, c.rewritten);
        // Neither a saved medal nor a skipped one puts anything on the status line.
        EXPECT_FALSE(app.game()->status_text);
    }

    // Not a campaign game: nothing is written.
    Fixture f;
    App app = running(f);
    // No medals were saved for this app beforehand, so the file's absence shows that the call
    // wrote nothing.
    app.record_campaign_medal(3);
    EXPECT_FALSE(fs::exists(*app.saves_dir / CAMPAIGN_MEDALS_FILE));
    // The game has to belong to a campaign from here on, or the call would end before it tries to
    // save and report no failure.
    app.game()->campaign = std::pair<std::uint64_t, std::uint64_t>{0, 5};
    // A saves folder inside the installation is refused, on the status line.
    const std::optional<fs::path> saves = app.saves_dir;
    app.saves_dir = app.game_dir / "saves";
    app.record_campaign_medal(3);
    EXPECT_EQ(app.game()->status_text,
              "Cannot save the medal: refusing to write inside the game install");
    // The refusal comes before the folder is created, so the installation is left as it was.
    EXPECT_FALSE(fs::exists(app.game_dir / "saves"));
    // A write that fails: the saves folder is a file.
    app.saves_dir = f.dir.path() / "plain-file";
    f.file("plain-file", formats::Bytes{1, 2, 3});
    app.record_campaign_medal(3);
    ASSERT_TRUE(app.game()->status_text);
    EXPECT_TRUE(app.game()->status_text->starts_with("Cannot save the medal: "))
        << *app.game()->status_text;
    // The failed save must not have replaced or cut short the file that was in its way.
    EXPECT_EQ(test::read_bytes(f.dir.path() / "plain-file"), (formats::Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace kelbo::game
