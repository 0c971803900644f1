// The Map Options window's Players page: the roster list and its counts,
// the highlighted player's panel, the roster rules and their refusals, and
// the cash field.
#include <gtest/gtest.h>

#include <algorithm>

#include "formats/map/map_blocks.hpp"
#include "formats/record.hpp"
#include "game/app/app.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/scenario/rules/options.hpp"

#include "editor_options_fixture.hpp"

namespace kelbo::game {
namespace {

std::vector<std::string> roster_rows(const App& app) {
    const ui::UiNode* n = options_node(app, 7700);
    return n ? std::get<ui::List>(n->widget).items : std::vector<std::string>{};
}

std::vector<std::string> count_lines(const App& app) {
    std::vector<std::string> out;
    for (const auto& [text, color] : options_labels(app))
        if (color == OPTIONS_NOTE_COLOR && text.find(" / ") != std::string::npos)
            out.push_back(text);
    return out;
}

std::string message(OptionsRig& rig) {
    return rig.window().roster_message;
}

TEST(MapOptionsPlayers, TheRosterRulesAndTheirRefusals) {
    // An empty roster: the list, its buttons and the counts, no panel.
    {
        OptionsRig rig(0);
        rig.page(MapOptionsPage::Players);
        EXPECT_EQ(roster_rows(rig.app()), std::vector<std::string>{});
        EXPECT_EQ(count_lines(rig.app()),
                  (std::vector<std::string>{"Number of Players Allowed: 0 / 0", "Human: 0 / 0",
                                            "Computer: 0 / 0"}));
        EXPECT_EQ(options_node(rig.app(), 7703), nullptr);
        EXPECT_EQ(options_node(rig.app(), 7929), nullptr);
        // Add on a map without person records makes a Mandatory Human player.
        rig.click(7701);
        EXPECT_EQ(message(rig), "");
        EXPECT_EQ(rig.window().selected_player, 0u);
        EXPECT_EQ(roster_rows(rig.app()), std::vector<std::string>{"1) Player 1 [M] Human"});
        EXPECT_TRUE(options_selected(rig.app(), 7705));
        EXPECT_TRUE(options_selected(rig.app(), 7707));
        EXPECT_EQ(options_text(rig.app(), 7929), "100000");
        EXPECT_TRUE(rig.editor().dirty);
    }
    // A 33rd player is refused; the selection moves to the last row.
    {
        OptionsRig rig(32);
        rig.page(MapOptionsPage::Players);
        rig.click(7701);
        EXPECT_EQ(message(rig), "At most 32 players.");
        EXPECT_EQ(roster_rows(rig.app()).size(), 32u);
        EXPECT_EQ(rig.window().selected_player, 31u);
        EXPECT_TRUE(options_has_label(rig.app(), "At most 32 players.", OPTIONS_ERROR_COLOR));
        // Another row clears the message.
        rig.app().dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Changed, 7700, 4}});
        EXPECT_EQ(rig.window().selected_player, 4u);
        EXPECT_EQ(message(rig), "");
        EXPECT_FALSE(options_has_label(rig.app(), "At most 32 players.", OPTIONS_ERROR_COLOR));
    }
    struct Step {
        std::uint64_t row;
        std::uint32_t id;
        std::string message;
        std::vector<std::string> rows;
        std::uint64_t selected;
    };
    const std::vector<std::string> three = {"1) Ada Ward [M] Human", "2) Ben Cole [O] Either",
                                            "3) Cy Hart [M] Computer"};
    const Step steps[] = {
        {0, 7702, "The first player is always mandatory.", three, 0},
        {2, 7702, "", {three[0], three[1]}, 1},
        {0, 7706, "The first player is always mandatory.", three, 0},
        {0, 7708, "The first player may not be an AI only player.", three, 0},
        {0, 7709, "", {"1) Ada Ward [M] Either", three[1], three[2]}, 0},
        {1, 7705, "", {three[0], "2) Ben Cole [M] Either", three[2]}, 1},
        {2, 7707, "", {three[0], three[1], "3) Cy Hart [M] Human"}, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "row " << s.row << " id " << s.id);
        OptionsRig rig(3);
        rig.page(MapOptionsPage::Players);
        rig.window().selected_player = s.row;
        rig.window().edit_buffer = MapOptionsEdit{39, "12"};
        rig.click(s.id);
        EXPECT_EQ(message(rig), s.message);
        EXPECT_EQ(roster_rows(rig.app()), s.rows);
        EXPECT_EQ(rig.window().selected_player, s.selected);
        EXPECT_EQ(rig.window().edit_buffer, std::nullopt);
        if (!s.message.empty()) {
            EXPECT_TRUE(options_has_label(rig.app(), s.message, OPTIONS_ERROR_COLOR));
        }
        // A refusal is cleared by another page.
        rig.page(MapOptionsPage::General);
        EXPECT_EQ(message(rig), "");
    }
}

TEST(MapOptionsPlayers, ThreePlayersCountAndWriteTheirSummaryIntoTheHeader) {
    OptionsRig rig(3);
    rig.page(MapOptionsPage::Players);
    EXPECT_EQ(count_lines(rig.app()),
              (std::vector<std::string>{"Number of Players Allowed: 2 / 3", "Human: 1 / 2",
                                        "Computer: 1 / 2"}));
    // Any roster operation writes the counts and the slots into the header.
    rig.window().selected_player = 1;
    rig.click(7710);
    const formats::Bytes& h = rig.map().header;
    const auto word = [&](std::size_t at) { return *formats::load_le<std::int32_t>(h, at); };
    EXPECT_EQ(word(336), 2);  // mandatory
    EXPECT_EQ(word(340), 3);  // all
    EXPECT_EQ(word(344), 1);  // mandatory, not computer
    EXPECT_EQ(word(348), 2);  // human allowed
    EXPECT_EQ(word(352), 1);  // mandatory, not human
    EXPECT_EQ(word(356), 2);  // computer allowed
    // Slot 1: persona 7, optional, computer and human allowed, override now off.
    EXPECT_EQ((std::vector<std::uint8_t>(h.begin() + 365, h.begin() + 370)),
              (std::vector<std::uint8_t>{7, 1, 1, 1, 0}));
    EXPECT_FALSE(options_selected(rig.app(), 7710));
}

TEST(MapOptionsPlayers, TheCashFieldTypesDigitsIntoTheHighlightedPlayer) {
    OptionsRig rig(3);
    rig.page(MapOptionsPage::Players);
    rig.window().selected_player = 1;
    const auto cash = [&] { return sim::map_player_slot_info(rig.map(), 2)->cash; };
    rig.type(39, "5");
    EXPECT_EQ(cash(), 1000005.0);
    EXPECT_EQ(options_text(rig.app(), 7929), "1000005_");
    editor_modal_command(rig.app(), 7929);
    for (const double want : {100000.0, 10000.0, 1000.0, 100.0, 10.0, 1.0, 1.0}) {
        rig.backspace(39);
        EXPECT_EQ(cash(), want);
    }
    EXPECT_EQ(rig.window().edit_buffer, (MapOptionsEdit{39, ""}));
    rig.type(39, "12a5");
    EXPECT_EQ(cash(), 125.0);
    rig.type(39, "-");
    EXPECT_EQ(rig.window().edit_buffer, (MapOptionsEdit{39, "125"}));
    rig.type(39, "4567890");  // the tenth digit is dropped
    EXPECT_EQ(cash(), 125456789.0);
    rig.type(39, "1");
    EXPECT_EQ(cash(), 125456789.0);
    // Only the highlighted player's cash changed.
    EXPECT_EQ(sim::map_player_slot_info(rig.map(), 1)->cash, 100000.0);
    EXPECT_TRUE(rig.editor().dirty);
    // The stored cash shows rounded toward zero; a new row drops the buffer.
    sim::map_set_player_cash(rig.map(), 1, 0);
    rig.app().dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Changed, 7700, 0}});
    EXPECT_EQ(rig.window().edit_buffer, std::nullopt);
    EXPECT_EQ(options_text(rig.app(), 7929), "0_");  // still focused
}

TEST(MapOptionsPlayers, PersonasStepAmongTheFreeOnesAndOddBytesShowTheirPlaceholder) {
    OptionsRig rig(3);
    rig.page(MapOptionsPage::Players);
    rig.window().selected_player = 1;
    rig.app().rebuild_ui();
    EXPECT_TRUE(options_has_label(rig.app(), "Persona 7", OPTIONS_HEADING_COLOR));
    EXPECT_TRUE(options_has_label(rig.app(), "Bio 7", OPTIONS_NOTE_COLOR));
    const auto persona = [&] { return sim::map_player_slot_info(rig.map(), 2)->persona; };
    const auto set_persona = [&](std::uint8_t p) {
        formats::RecordSpan<sim::PersonRecord> r(
            rig.map().pool(sim::PersonRecord::pool).records[1].bytes, rig.map().record_faults);
        r.set(sim::PersonRecord::persona, p);
    };
    set_persona(40);
    rig.click(7704);
    EXPECT_EQ(persona(), 0);  // no persona, always free
    EXPECT_EQ(sim::map_player_slot_info(rig.map(), 2)->name, "Player 2");
    rig.click(7703);
    EXPECT_EQ(persona(), 40);  // the highest no other person holds
    rig.click(7703);
    EXPECT_EQ(persona(), 39);
    // The index reads as a signed byte; outside 0..40 the placeholder shows.
    for (const std::uint8_t odd : {std::uint8_t{0xFF}, std::uint8_t{41}}) {
        set_persona(odd);
        rig.app().rebuild_ui();
        EXPECT_TRUE(options_has_label(rig.app(), "Player 2", OPTIONS_HEADING_COLOR)) << int{odd};
    }
    // Without the tables the player's own name shows (the last persona's)
    // and the buttons rest.
    rig.drop_tables();
    EXPECT_TRUE(options_has_label(rig.app(), "Persona 39", OPTIONS_HEADING_COLOR));
    const formats::Bytes state = rig.map().state;
    rig.click(7702);
    rig.click(7704);
    EXPECT_EQ(rig.map().state, state);
    EXPECT_EQ(persona(), 41);
    rig.click(7701);  // Add only selects the last row
    EXPECT_EQ(rig.window().selected_player, 2u);
    EXPECT_EQ(roster_rows(rig.app()).size(), 3u);
}

TEST(MapOptionsPlayers, AnUnreadableRosterIdBeforeTheRowNeverShiftsTheTarget) {
    OptionsRig rig(3);
    // The roster lists a person 9 that has no record, before the others.
    formats::Bytes& st = rig.map().state;
    formats::store_le<std::int32_t>(st, formats::StateBlock::person_count.at, 4);
    for (const auto& [k, id] : {std::pair{0, 1}, {1, 9}, {2, 2}, {3, 3}})
        formats::store_le<std::uint16_t>(st, formats::StateBlock::person_ids[k].at,
                                         static_cast<std::uint16_t>(id));
    rig.page(MapOptionsPage::Players);
    EXPECT_EQ(roster_rows(rig.app()).size(), 3u);
    rig.window().selected_player = 2;  // "Cy Hart", roster position 3
    rig.click(7707);
    EXPECT_EQ(sim::map_player_slot_info(rig.map(), 3)->control, sim::PlayerControl::Human);
    EXPECT_EQ(sim::map_player_slot_info(rig.map(), 2)->control, sim::PlayerControl::Either);
    rig.type(39, "7");
    EXPECT_EQ(sim::map_player_slot_info(rig.map(), 3)->cash, 1000007.0);
    EXPECT_EQ(sim::map_player_slot_info(rig.map(), 2)->cash, 100000.0);
}

TEST(MapOptionsPlayers, NamesHoldingPlaceholdersAreShownAsWritten) {
    // A name is a label: "%1" and "%2" in it are never filled, not even by
    // a row number or a refusal's value.
    const struct {
        std::size_t record;
        std::string name;
    } names[] = {{0, "Ada %1 Ward"}, {1, "%2%1"}, {2, "100% %1 Hart"}};
    OptionsRig rig(3);
    rig.page(MapOptionsPage::Players);
    std::vector<std::string> want = roster_rows(rig.app());
    ASSERT_EQ(want.size(), 3u);
    const std::string before[] = {"Ada Ward", "Ben Cole", "Cy Hart"};
    for (const auto& n : names) {
        formats::RecordSpan<sim::PersonRecord> r(
            rig.map().pool(sim::PersonRecord::pool).records[n.record].bytes,
            rig.map().record_faults);
        const formats::MutableByteView field = r.run_mut(sim::PersonRecord::name);
        std::ranges::fill(field, std::uint8_t{0});
        std::ranges::copy(n.name, field.begin());
        const std::size_t at = want[n.record].find(before[n.record]);
        ASSERT_NE(at, std::string::npos) << want[n.record];
        want[n.record].replace(at, before[n.record].size(), n.name);
    }
    rig.app().rebuild_ui();
    EXPECT_EQ(roster_rows(rig.app()), want);
    // A refusal on the first player keeps its own text and the name its row.
    rig.window().selected_player = 0;
    rig.click(7706);
    EXPECT_FALSE(message(rig).empty());
    EXPECT_EQ(message(rig).find('%'), std::string::npos) << message(rig);
    EXPECT_EQ(roster_rows(rig.app()), want);
    // Without the tables the panel shows each player's own name as well.
    rig.drop_tables();
    for (const auto& n : names) {
        rig.window().selected_player = n.record;
        rig.app().rebuild_ui();
        EXPECT_TRUE(options_has_label(rig.app(), n.name, OPTIONS_HEADING_COLOR)) << n.name;
    }
}

TEST(MapOptionsPlayers, AMapSavedWithThreePlayersOffersTheirSeats) {
    OptionsRig rig(0);
    rig.page(MapOptionsPage::Players);
    for (int k = 0; k < 3; ++k)
        rig.click(7701);
    rig.click(7705);  // the third Mandatory
    rig.click(7708);  // and Computer
    const auto path = rig.f.dir.path() / "saves" / "maps" / "Three.MP2";
    ASSERT_TRUE(editor_write_map(rig.app(), path));
    const auto map = formats::Map::parse(test::read_bytes(path));
    ASSERT_TRUE(map);
    EXPECT_EQ(sim::map_player_kind_counts(*map), (sim::PlayerKindCounts{.mandatory = 2,
                                                                        .all = 3,
                                                                        .mandatory_not_computer = 1,
                                                                        .human_allowed = 2,
                                                                        .mandatory_not_human = 1,
                                                                        .computer_allowed = 2}));
    const auto rows = sim::map_player_pool_rows(*map);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].mandatory);
    EXPECT_EQ(rows[0].control, sim::PlayerControl::Human);
    EXPECT_FALSE(rows[1].mandatory);
    EXPECT_EQ(rows[1].control, sim::PlayerControl::Either);
}

}  // namespace
}  // namespace kelbo::game
