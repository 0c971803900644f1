// The scenario options of a map: clamps of the single options, port
// entries, the player roster with its statuses, personas and territories.

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "formats/exe/data_image.hpp"
#include "formats/text/lng.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/scenario/rules/options.hpp"
#include "sim_fixture.hpp"
#include "support/data_image_builder.hpp"

namespace kelbo::sim {
namespace {

using formats::HeaderBlock;
using formats::Map;
using formats::StateBlock;
using P = PersonRecord;

Map options_map() {
    Map m = testing::small_map();
    // The full size gives options at high offsets, such as 35190, bytes to live in. A shorter
    // header makes the getters fall back to defaults, which SingleOptionsClamp tries with 500
    // bytes.
    m.header.resize(HeaderBlock::size);
    m.pool(P::pool).record_size = P::size;
    m.pool(TerritoryRecord::pool).record_size = TerritoryRecord::size;
    return m;
}

// Persona n is named "Persona n", with the second text "Bio n"; text 20 is
// "Player".
struct Personas {
    formats::DataImage image;
    formats::LngTable texts;
    PersonaSource source() const { return {image, texts}; }
};

Personas personas() {
    test::ClassicDataWriter w;
    // This image is read from the writer before any row is set and only fills the member. It is
    // replaced at the end, once the rows are written.
    Personas p{*formats::DataImage::from_bytes(w.data()), {}};
    for (std::uint32_t n = 0; n <= 40; ++n) {
        // Each persona has a row of 35 bytes. For n = 2 the text ids 1002 and 2002 go to offsets
        // 118509 and 118511, and the same numbers key "Persona 2" and "Bio 2" in the text table.
        w.set_u16(formats::DATA_IMAGE_BASE + 118439 + 35 * n, static_cast<std::uint16_t>(1000 + n));
        w.set_u16(formats::DATA_IMAGE_BASE + 118441 + 35 * n, static_cast<std::uint16_t>(2000 + n));
        // The byte alternates 0 and 1, so the odd rows 1 to 39 hold 1. Those twenty are the count
        // that AllowedTablesAndPorts expects for region 1.
        w.set_u8(formats::DATA_IMAGE_BASE + 118410 + 35 * n, n % 2);
        p.texts.texts[1000 + n] = "Persona " + std::to_string(n);
        p.texts.texts[2000 + n] = "Bio " + std::to_string(n);
    }
    p.texts.texts[20] = "Player";
    p.image = *formats::DataImage::from_bytes(w.data());
    return p;
}

TEST(MapOptions, SingleOptionsClamp) {
    Map m = options_map();
    m.set_name(std::string(400, 'a'));
    EXPECT_EQ(m.name, std::string(300, 'a'));
    // The name starts at offset 4, and the byte after its 300 characters must be the terminating
    // zero.
    EXPECT_EQ(m.header[4 + 300], 0);
    // The name is stored with one byte per character: the two UTF-8 bytes of the u with dots
    // become 0xFC, and the euro sign, which has no such byte, becomes a question mark. Reading
    // gives UTF-8 again.
    m.set_name("Z\xc3\xbcrich \xe2\x82\xac");
    EXPECT_EQ(m.header[5], 0xFC);
    EXPECT_EQ(m.name, "Z\xc3\xbcrich ?");
    m.set_briefing("Go west");
    EXPECT_EQ(m.briefing(), "Go west");

    m.set_start_offset_days(500);
    EXPECT_EQ(m.start_offset_days(), 364u);
    m.set_robbery_level(1000);
    EXPECT_EQ(m.robbery_level(), 401u);
    m.set_robbery_level(401);
    EXPECT_EQ(m.robbery_level(), 401u);
    // A year below 1800 becomes 0 and is not raised to 1800, while one above 2100 is lowered to
    // 2100.
    for (auto [year, want] : {std::pair{1799u, 0}, {1800u, 1800}, {2500u, 2100}}) {
        m.set_robber_year(2, year);
        EXPECT_EQ(m.robber_entry(2)->year, want) << year;
    }
    m.set_robber_name(1, std::string(30, 'r'));
    EXPECT_EQ(m.robber_entry(1)->name, std::string(20, 'r'));
    EXPECT_EQ(m.robber_entry(4), std::nullopt);

    // The two models share this byte, so each setter must keep the bits around its own. The
    // financial model lies in bits 3 to 5, where 5 is stored as 2, giving 0xD7. The industrial
    // model then clears bits 0 to 2, leaving 0xD0.
    m.trailer[50] = 0xC7;  // bits 0..2 and 6..7 set
    m.set_financial_model(5);
    EXPECT_EQ(m.trailer[50], 0xC7 | (2 << 3));
    m.set_industrial_model(0);
    EXPECT_EQ(m.trailer[50], 0xC0 | (2 << 3));

    // Written past the setter, to show that the getter also limits what it reads: 9 comes back as
    // 2.
    m.header[35190] = 9;
    EXPECT_EQ(m.dividend_policy(), 2);
    EXPECT_EQ(m.economy_setting_b(1), 0);
    Map short_header = options_map();
    short_header.header.resize(500);
    EXPECT_EQ(short_header.economy_setting_a(), 1);
    EXPECT_EQ(short_header.track_expansion(), 0);
    EXPECT_EQ(short_header.start_offset_days(), 0u);

    // 4438 is the last year whose minutes fit a signed 32-bit number: 4438 * 483840 = 2147281920,
    // while one year more would be 2147765760, above 2147483647.
    m.set_start_year(5000);
    EXPECT_EQ(m.year, 4438);
    EXPECT_EQ(m.game_minutes, 4438 * 483840);
    EXPECT_EQ(m.trailer[34] | (m.trailer[35] << 8), 4438);
    m.set_start_year(1830);
    EXPECT_EQ(m.month, 1);
    EXPECT_EQ(m.day, 1);
    EXPECT_EQ(m.game_minutes, 1830 * 483840);
}

TEST(MapOptions, AllowedTablesAndPorts) {
    Map m = options_map();
    const Personas p = personas();
    m.set_personas_for_region(p.image, 1);
    EXPECT_EQ(m.allowed_persona_count(), 20u);
    // Persona 41 is past the last one and is ignored, so only persona 2 raises the count from 20
    // to 21.
    m.set_persona_allowed(41, 1);
    m.set_persona_allowed(2, 1);
    EXPECT_EQ(m.allowed_persona_count(), 21u);
    EXPECT_EQ(m.allowed_industry_count(), 48u);
    m.toggle_industry_allowed(3);
    // Industries run from 0 to 47, so this toggle does nothing and the count drops by one only.
    // Reading entry 48 gives a default entry.
    m.toggle_industry_allowed(48);
    EXPECT_EQ(m.allowed_industry_count(), 47u);
    EXPECT_EQ(m.industry_weight_entry(p.image, 3).allowed, 0);
    EXPECT_EQ(m.industry_weight_entry(p.image, 48), formats::IndustryWeightEntry{});

    // A port entry's level stays within 1..7 while enabled, rests at 1 off.
    const std::size_t e = 34567 + 32;
    const auto level = [&] {
        return std::bit_cast<float>(*formats::load_le<std::uint32_t>(m.header, e + 2));
    };
    // Planted directly in the header, so that enabling the entry has an out-of-range level to
    // bring down to 7.
    formats::store_le(m.header, e + 2, std::bit_cast<std::uint32_t>(9.5f));
    m.header[e + 20] = 5;
    m.set_opt_entry_enabled(1, true);
    EXPECT_EQ(level(), 7.0f);
    EXPECT_EQ(m.header[e + 6], 127);
    EXPECT_EQ(m.header[e + 17], 127);
    EXPECT_EQ(m.header[e + 20], 0);
    m.set_opt_entry_level(1, 0);
    EXPECT_EQ(level(), 1.0f);
    m.set_opt_entry_enabled(1, false);
    EXPECT_EQ(level(), 1.0f);
    EXPECT_EQ(m.header[e + 7], 1);
    EXPECT_EQ(m.header[e + 6], 7);
    // A disabled entry ignores a new level, even one within 1 to 7.
    m.set_opt_entry_level(1, 5);
    EXPECT_EQ(level(), 1.0f);
}

TEST(MapRoster, AddRemoveAndStatuses) {
    Map m = options_map();
    const Personas p = personas();
    std::uint32_t rng = 3;
    ASSERT_EQ(map_player_add(m, p.source(), rng), 1u);
    const auto info = map_player_slot_info(m, 1);
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->mandatory);
    EXPECT_EQ(info->control, PlayerControl::Human);
    EXPECT_EQ(info->cash, 100000.0);
    // Without a persona the name is text 20 followed by the player's number.
    EXPECT_EQ(info->name, "Player 1");
    EXPECT_EQ(find_record<P>(m, 1)->get(P::human), 1);
    EXPECT_NE(rng, 3u);

    EXPECT_EQ(map_player_add(m, p.source(), rng), 2u);
    EXPECT_FALSE(map_player_slot_info(m, 2)->mandatory);
    EXPECT_EQ(map_player_slot_info(m, 2)->control, PlayerControl::Either);

    // The first player must stay mandatory and may not be computer only, though Either is
    // accepted. A refused change leaves the record as it was.
    EXPECT_EQ(map_set_player_mandatory(m, 1, false), OPTION_FIRST_MANDATORY);
    EXPECT_TRUE(map_player_slot_info(m, 1)->mandatory);
    EXPECT_EQ(map_set_player_control(m, 1, PlayerControl::Computer), OPTION_FIRST_NOT_AI);
    EXPECT_EQ(map_set_player_control(m, 1, PlayerControl::Either), OPTION_DONE);
    EXPECT_EQ(map_set_player_control(m, 9, PlayerControl::Either), OPTION_UNKNOWN);
    EXPECT_EQ(map_player_remove(m, 1), OPTION_FIRST_KEPT);
    EXPECT_EQ(map_player_remove(m, 9), OPTION_UNKNOWN);

    map_write_roster_summary(m);
    EXPECT_EQ(*formats::load_le<std::int32_t>(m.header, 336), 1);  // mandatory
    EXPECT_EQ(*formats::load_le<std::int32_t>(m.header, 340), 2);  // all
    EXPECT_EQ(m.header[360 + 5 + 1], 1);                           // slot 1 optional

    EXPECT_EQ(map_player_remove(m, 2), OPTION_DONE);
    EXPECT_EQ(map_player_ids(m), std::vector<std::uint32_t>{1});
    // Removal clears the exists flag but leaves the record in the pool, so the lookup still
    // succeeds and the record can be reused.
    EXPECT_EQ(find_record<P>(m, 2)->get(P::exists), 0u);
    // The freed record is taken again before a new one is made.
    EXPECT_EQ(map_player_add(m, p.source(), rng), 2u);
    EXPECT_EQ(m.pool(P::pool).records.size(), 2u);

    // Id 3 is a player, not the status "At most 32 players.".
    EXPECT_EQ(map_player_add(m, p.source(), rng), 3u);
    while (map_player_ids(m).size() < 32)
        ASSERT_TRUE(map_player_add(m, p.source(), rng).has_value());
    EXPECT_EQ(map_player_add(m, p.source(), rng), std::unexpected(OPTION_ROSTER_FULL));
    EXPECT_EQ(map_player_pool_rows(m).size(), 32u);

    // More person records than roster players, all in use: status 3.
    Map busy = options_map();
    testing::add_record(busy, P::pool);
    find_record_mut<P>(busy, 1)->set(P::exists, 1);
    EXPECT_EQ(map_player_add(busy, p.source(), rng), std::unexpected(OPTION_ROSTER_FULL));
    EXPECT_TRUE(map_player_ids(busy).empty());
}

TEST(MapRoster, PersonaStepping) {
    Map m = options_map();
    const Personas p = personas();
    std::uint32_t rng = 1;
    ASSERT_EQ(map_player_add(m, p.source(), rng), 1u);
    ASSERT_EQ(map_player_add(m, p.source(), rng), 2u);
    ASSERT_EQ(map_apply_persona(m, p.source(), 2, 5), OPTION_DONE);

    // Going up from 4 lands on 6 and going down from 6 lands on 4. Leaving the range at either
    // end, up from 40 or down from 1, gives 0, and going up from 0 starts at 1.
    struct Case {
        std::uint8_t from;
        std::int32_t direction;
        std::uint8_t want;
    };
    // Persona 5 is held by player 2, so it is passed over.
    for (const Case c :
         {Case{4, 1, 6}, Case{6, -1, 4}, Case{40, 1, 0}, Case{1, -1, 0}, Case{0, 1, 1}}) {
        map_apply_persona(m, p.source(), 1, c.from);
        const std::uint32_t before = rng;
        EXPECT_EQ(map_player_step_persona(m, p.source(), 1, c.direction, rng), OPTION_DONE);
        // The step draws from rng even though the persona it reaches is fixed by the direction.
        EXPECT_NE(rng, before);
        EXPECT_EQ(map_player_slot_info(m, 1)->persona, c.want) << int(c.from);
    }
    // These two checks rely on the last case of the table, which ends on persona 1.
    EXPECT_EQ(map_player_slot_info(m, 1)->name, "Persona 1");
    EXPECT_EQ(find_record<P>(m, 1)->get(P::persona_copy), 1);

    // Every persona 1..40 held by others: 0.
    for (std::uint8_t n = 1; n <= 40; ++n) {
        // These records are not on the roster, so a persona counts as held because of the person
        // records alone. With none left, the step still reports done.
        const std::uint64_t id = testing::add_record(m, P::pool);
        find_record_mut<P>(m, id)->set(P::exists, 1);
        find_record_mut<P>(m, id)->set(P::persona, n);
    }
    EXPECT_EQ(map_player_step_persona(m, p.source(), 1, 1, rng), OPTION_DONE);
    EXPECT_EQ(map_player_slot_info(m, 1)->persona, 0);
    EXPECT_EQ(map_player_step_persona(m, p.source(), 99, 1, rng), OPTION_UNKNOWN);
}

TEST(MapTerritories, Remove) {
    using T = TerritoryRecord;
    Map m = options_map();
    for (int i = 0; i < 4; ++i)
        testing::add_record(m, T::pool);
    // Territory 4 now refers to 3, which is why 3 cannot be removed below while 2, with nothing
    // referring to it, can.
    find_record_mut<T>(m, 4)->set(T::group, 3);
    m.tiles[0].set(formats::TileFields::territory, 2);
    m.tiles[1].set(formats::TileFields::territory, 3);

    EXPECT_EQ(map_territory_remove(m, 0), OPTION_NO_TERRITORY);
    EXPECT_EQ(map_territory_remove(m, 9), OPTION_NO_TERRITORY);
    EXPECT_EQ(map_territory_remove(m, 1), OPTION_FIRST_TERRITORY);
    EXPECT_EQ(map_territory_remove(m, 3), OPTION_REMAPPED);
    EXPECT_EQ(map_territory_remove(m, 2), OPTION_DONE);
    // The tile of the removed territory 2 is handed to territory 1, so no tile is left naming a
    // missing record.
    EXPECT_EQ(m.tiles[0].get(formats::TileFields::territory), 1);
    EXPECT_FALSE(find_record<T>(m, 2));

    // Without territory 1 the tiles go to the first territory.
    Map n = options_map();
    for (int i = 0; i < 3; ++i)
        testing::add_record(n, T::pool);
    // With 1 gone, 2 is the first territory: it cannot be removed itself, and it receives the tile
    // of 3.
    pool_free(n.pool(T::pool), 1);
    n.tiles[0].set(formats::TileFields::territory, 3);
    EXPECT_EQ(map_territory_remove(n, 2), OPTION_FIRST_TERRITORY);
    EXPECT_EQ(map_territory_remove(n, 3), OPTION_DONE);
    EXPECT_EQ(n.tiles[0].get(formats::TileFields::territory), 2);
    EXPECT_STREQ(option_status_text(OPTION_REMAPPED),
                 "Territory %1 remaps to this one; remap it first.");
}

}  // namespace
}  // namespace kelbo::sim
