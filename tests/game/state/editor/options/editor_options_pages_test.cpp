// The Map Options window's later pages as the bytes they write: Economy,
// Industry, Restrictions, Ports, Robbers, Special Restrictions, Regional
// and Computer A.I., with the clamps of their fields and the short blocks
// of older maps.
#include <gtest/gtest.h>

#include "formats/bytes.hpp"
#include "formats/map/map_blocks.hpp"

#include "editor_options_fixture.hpp"

namespace kelbo::game {
namespace {

using formats::HeaderBlock;
using formats::StateBlock;

constexpr std::size_t kPort = 34567;  // the first port entry

std::uint32_t robbery(OptionsRig& rig) {
    return *formats::load_le<std::uint32_t>(rig.map().state, 14518);
}

TEST(MapOptionsPages, RobbersClampTheLevelAndKeepOnlyWholeYears) {
    OptionsRig rig(3);
    rig.page(MapOptionsPage::Robbers);
    rig.map().set_robbery_level(400);
    rig.click(7906);
    EXPECT_EQ(robbery(rig), 401u);
    rig.click(7905);
    EXPECT_EQ(robbery(rig), 391u);
    EXPECT_EQ(options_text(rig.app(), 7928), "391");
    for (int k = 0; k < 3; ++k)
        rig.backspace(38);
    EXPECT_EQ(robbery(rig), 0u);  // cleared
    rig.type(38, "999");
    EXPECT_EQ(robbery(rig), 401u);
    EXPECT_EQ(rig.window().edit_buffer, (MapOptionsEdit{38, "999"}));
    rig.click(7905);  // the steps drop what was typed
    EXPECT_EQ(rig.window().edit_buffer, std::nullopt);
    EXPECT_EQ(robbery(rig), 391u);

    // Begin years are stored once whole and within 1800..2100.
    const auto year = [&] { return rig.map().robber_entry(0)->year; };
    const struct {
        std::string typed;
        int backspaces;
        std::uint16_t stored;
        std::string shown;
    } steps[] = {
        {"19", 0, 0, "19"},     {"05", 0, 1905, "1905"}, {"", 4, 0, ""},
        {"2150", 0, 0, "2150"}, {"", 4, 0, ""},          {"1a8b5x07", 0, 1850, "1850"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        rig.type(34, s.typed);
        for (int k = 0; k < s.backspaces; ++k)
            rig.backspace(34);
        EXPECT_EQ(year(), s.stored);
        EXPECT_EQ(rig.window().edit_buffer, (MapOptionsEdit{34, s.shown}));
    }
    // Another page drops the buffer: the field shows what is stored.
    rig.page(MapOptionsPage::General);
    rig.page(MapOptionsPage::Robbers);
    EXPECT_EQ(options_text(rig.app(), 7924), "1850");
    rig.map().set_robber_year(1, 0);
    rig.app().rebuild_ui();
    EXPECT_EQ(options_text(rig.app(), 7925), "");
    // A name is stored as typed, a placeholder shown as written.
    rig.type(31, "%1 Gang");
    EXPECT_EQ(rig.map().robber_entry(1)->name, "%1 Gang");
    EXPECT_EQ(options_text(rig.app(), 7921), "%1 Gang_");
    EXPECT_TRUE(options_has_label(rig.app(), "Robber #2", OPTIONS_NOTE_COLOR));
}

TEST(MapOptionsPages, SpecialRestrictionsStepTheOffsetAndShareTheIndustrySetByte) {
    OptionsRig rig(3);
    rig.page(MapOptionsPage::SpecialRestrictions);
    const struct {
        std::uint32_t start, id, want;
    } offsets[] = {{360, 7961, 364}, {5, 7960, 0}, {200, 7960, 190}};
    for (const auto& o : offsets) {
        rig.map().set_start_offset_days(o.start);
        rig.click(o.id);
        EXPECT_EQ(*formats::load_le<std::uint32_t>(rig.map().header, 35184), o.want) << o.start;
    }
    for (int k = 0; k < 3; ++k)
        rig.backspace(46);
    EXPECT_EQ(rig.map().start_offset_days(), 0u);
    rig.type(46, "999");
    EXPECT_EQ(rig.map().start_offset_days(), 364u);
    rig.click(7950 + 4);
    EXPECT_EQ(rig.map().header[34543], 1);
    EXPECT_TRUE(options_selected(rig.app(), 7954));
    EXPECT_EQ(options_text(rig.app(), 7950), "?");  // no string table here

    // The tenth box and the Industry set write the same byte.
    rig.click(7959);
    EXPECT_EQ(rig.map().header[35188], 1);
    rig.page(MapOptionsPage::Industry);
    EXPECT_TRUE(options_selected(rig.app(), 7437));
    rig.click(7436);
    EXPECT_EQ(rig.map().header[35188], 0);
    rig.page(MapOptionsPage::SpecialRestrictions);
    EXPECT_FALSE(options_selected(rig.app(), 7959));
}

TEST(MapOptionsPages, PortTypesCycleThroughNoneAndTheSupplyModeResetsThem) {
    OptionsRig rig(3);
    rig.page(MapOptionsPage::Ports);
    formats::Bytes& h = rig.map().header;
    rig.click(7884);  // manufactured supply on entry 0
    EXPECT_EQ(h[kPort], 0);
    EXPECT_EQ(h[kPort + 6], 0);  // the demanded type was 0, kept
    h[kPort + 1] = 127;
    rig.click(7888);  // supplied: back from None
    EXPECT_EQ(h[kPort + 1], 44);
    rig.click(7889);  // forward from 44
    EXPECT_EQ(h[kPort + 1], 127);
    h[kPort + 6] = 44;
    rig.click(7897);  // demanded: forward from 44
    EXPECT_EQ(h[kPort + 6], 0);
    h[kPort + 6] = 200;  // outside the cycle: from its first place
    rig.click(7896);
    EXPECT_EQ(h[kPort + 6], 44);
    EXPECT_EQ(h[kPort + 17], 127);  // the cached values reset

    // Annual supply: the demanded type none, then manufactured turns it into 7.
    rig.click(7881);
    EXPECT_EQ(h[kPort + 32], 1);
    EXPECT_EQ(h[kPort + 32 + 6], 127);
    EXPECT_EQ(options_node(rig.app(), 7897 + 2), nullptr);  // no demanded buttons
    rig.type(41, "5");                                      // after the level 1: 15, held at 7
    EXPECT_EQ(options_text(rig.app(), 7931), "15_");
    EXPECT_EQ(*formats::load_le<std::uint32_t>(h, kPort + 32 + 2), 0x40E00000u);  // 7.0f
    rig.click(7885);
    EXPECT_EQ(h[kPort + 32 + 6], 7);
    EXPECT_EQ(h[kPort + 32 + 7], 1);
    EXPECT_EQ(rig.window().edit_buffer, std::nullopt);
    EXPECT_EQ(options_text(rig.app(), 7931), "1_");  // the level rests at 1

    // Names: None, a building type's, and "#" for ids past the table.
    h[kPort + 1] = 3;
    h[kPort + 6] = 45;
    rig.app().rebuild_ui();
    EXPECT_TRUE(options_has_label(rig.app(), "Building 3", OPTIONS_VALUE_COLOR));
    EXPECT_TRUE(options_has_label(rig.app(), "#45", OPTIONS_VALUE_COLOR));
    rig.drop_tables();
    EXPECT_TRUE(options_has_label(rig.app(), "#3", OPTIONS_VALUE_COLOR));
    // An entry the header holds only in part is not drawn.
    h.resize(kPort + 32 * 2 + 10);
    rig.app().rebuild_ui();
    EXPECT_NE(options_node(rig.app(), 7881), nullptr);
    EXPECT_EQ(options_node(rig.app(), 7882), nullptr);
}

TEST(MapOptionsPages, TheOtherPagesWriteTheirBytesAndShortBlocksReadDefaults) {
    OptionsRig rig(3);
    formats::Map& map = rig.map();
    map.trailer[50] = 0xC0;
    const struct {
        std::uint32_t id;
        int block;  // 0 header, 1 state, 2 trailer
        std::size_t at;
        std::uint8_t want;
    } writes[] = {
        {7431, 2, 50, 0xC0 | (1 << 3)},
        {7435, 2, 50, 0xC0 | (1 << 3) | 2},
        {7405, 1, 454, 1},
        {7421, 1, 470, 1},
        {7962 + 3 + 2, 0, 566, 2},
        {7973, 0, 568, 2},
        {7974, 0, 35189, 2},
        {7976, 0, 35189, 0},
        {7979, 0, 35190, 2},
        {7437, 0, 35188, 1},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.id);
        rig.click(w.id);
        const formats::Bytes& block = w.block == 0   ? map.header
                                      : w.block == 1 ? map.state
                                                     : map.trailer;
        EXPECT_EQ(block[w.at], w.want);
    }
    rig.click(7405);
    EXPECT_EQ(map.state[454], 0);
    rig.page(MapOptionsPage::Restrictions);
    EXPECT_TRUE(options_selected(rig.app(), 7421));
    EXPECT_EQ(options_text(rig.app(), 7400), "");  // no such text: empty
    rig.page(MapOptionsPage::Economy);
    EXPECT_TRUE(options_selected(rig.app(), 7431));
    EXPECT_TRUE(options_selected(rig.app(), 7435));
    map.header[565] = 9;  // read clamped to Low
    rig.page(MapOptionsPage::Regional);
    EXPECT_TRUE(options_selected(rig.app(), 7964));
    EXPECT_TRUE(options_selected(rig.app(), 7973));
    rig.page(MapOptionsPage::ComputerAI);
    EXPECT_TRUE(options_selected(rig.app(), 7976));
    EXPECT_TRUE(options_selected(rig.app(), 7979));
    EXPECT_EQ(options_text(rig.app(), 7974), "?");  // no string table: "?"

    // A header ending before 35190 shows the choices as 0 and takes no
    // click on them; one ending before 35188 also keeps its start offset.
    map.header.resize(35189);
    rig.app().rebuild_ui();
    EXPECT_TRUE(options_selected(rig.app(), 7976));
    EXPECT_TRUE(options_selected(rig.app(), 7977));
    rig.click(7978);
    EXPECT_EQ(map.header.size(), 35189u);
    EXPECT_TRUE(options_selected(rig.app(), 7977));
    rig.click(7974);
    EXPECT_EQ(map.header[35188], 1);  // the industry set's byte is untouched
    map.header.resize(35186);
    rig.page(MapOptionsPage::SpecialRestrictions);
    EXPECT_EQ(options_text(rig.app(), 7936), "0");
    rig.click(7961);
    rig.type(46, "5");
    EXPECT_EQ(map.start_offset_days(), 0u);
    EXPECT_EQ(map.header.size(), 35186u);
    rig.click(7959);
    EXPECT_FALSE(options_selected(rig.app(), 7959));
}

TEST(MapOptionsPages, TheIndustryListHoldsTheTypesOfTheHeaderAndTogglesTheSelected) {
    OptionsRig rig(3);
    formats::Map& map = rig.map();
    map.header[34716 + 9 * 2] = 1;  // type 2 not allowed
    rig.page(MapOptionsPage::Industry);
    const auto rows = [&] {
        const ui::UiNode* n = options_node(rig.app(), 7981);
        return n ? std::get<ui::List>(n->widget).items : std::vector<std::string>{};
    };
    ASSERT_EQ(rows().size(), 48u);
    EXPECT_EQ(rows()[0], "Industry 0   [Class 0]");
    EXPECT_EQ(rows()[2], "Industry 2 (disabled)   [Class 0]");
    EXPECT_TRUE(options_has_label(rig.app(), "47 types allowed", OPTIONS_NOTE_COLOR));
    rig.app().dispatch_ui_events({ui::UiEvent{ui::UiEventKind::Changed, 7981, 2}});
    EXPECT_EQ(rig.window().selected_building_type, 2u);
    EXPECT_FALSE(options_selected(rig.app(), 7980));
    rig.click(7980);
    EXPECT_EQ(map.header[34716 + 9 * 2], 0);
    EXPECT_TRUE(options_selected(rig.app(), 7980));
    // A selection past the list toggles type 47, the last row.
    rig.window().selected_building_type = 99;
    rig.click(7980);
    EXPECT_EQ(map.header[34716 + 9 * 47], 1);

    // Only the rows the header holds whole are listed.
    map.header.resize(34716 + 9 * 10 + 8);
    rig.app().rebuild_ui();
    EXPECT_EQ(rows().size(), 10u);
    rig.drop_tables();
    EXPECT_EQ(options_node(rig.app(), 7981), nullptr);
    EXPECT_EQ(options_node(rig.app(), 7980), nullptr);
    EXPECT_NE(options_node(rig.app(), 7436), nullptr);
}

TEST(MapOptionsPages, AMapSavedWithItsRobberyLevelAndAPortDemandKeepsThem) {
    OptionsRig rig(3);
    rig.map().set_robbery_level(400);
    rig.page(MapOptionsPage::Robbers);
    rig.click(7906);
    rig.page(MapOptionsPage::Ports);
    rig.click(7884);
    for (int k = 0; k < 7; ++k)
        rig.click(7897);
    const auto path = rig.f.dir.path() / "saves" / "maps" / "Robbers.MP2";
    ASSERT_TRUE(editor_write_map(rig.app(), path));
    ASSERT_TRUE(editor_open_file(rig.app(), path));
    EXPECT_EQ(rig.map().robbery_level(), 401u);
    EXPECT_EQ(rig.map().header[kPort + 6], 7);
}

}  // namespace
}  // namespace kelbo::game
