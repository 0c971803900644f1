// Refusal codes become sentences: classic texts by number with their English
// fallbacks, interface texts otherwise.
#include "game/state/build_ui/result_texts.hpp"

#include <gtest/gtest.h>

#include "game/app/app.hpp"
#include "sim/map/tile_objects.hpp"

#include "dispatch/input_fixture.hpp"

namespace kelbo::game {
namespace {

formats::LngTable numbered_table() {
    formats::LngTable t;
    for (std::uint32_t n : {1121u, 1122u, 1123u, 1125u, 1126u, 1127u, 1128u, 535u, 346u, 352u, 23u,
                            337u, 2266u, 341u, 396u, 394u})
        t.texts[n] = "classic " + std::to_string(n) + (n == 2266 ? " in %1" : "");
    return t;
}

TEST(CommandRefusalText, EveryCodeByNumberOrItsEnglishText) {
    Fixture f;
    App app = running(f);
    const struct {
        std::uint8_t code;
        std::string english;
        std::string classic;  // with a classic table holding every number
    } cases[] = {
        {0,
         "You can't bulldoze the track that is a station's primary outlet.  (Try bulldozing the "
         "station first.)",
         "classic 1121"},
        {1, "You can't bulldoze another company's track.", "classic 1122"},
        {2, "You can't bulldoze track if there's a train on it.", "classic 1123"},
        {3, "Bulldozing that would result in an illegal track layout.", "classic 1125"},
        {4, "Your company doesn't have enough funds to bulldoze that.", "classic 1126"},
        {5, "You can't bulldoze a building owned by another company.", "classic 1127"},
        {6, "You can't bulldoze a building within another company's station radius.",
         "classic 1128"},
        {7, "The command was refused.", "The command was refused."},
        {8, "No route can be built between those two places.",
         "No route can be built between those two places."},
        {9, "You can't put a station here!  (It must be on clear ground, next to existing track.)",
         "classic 535"},
        {10,
         "The adjoining land (on the main map) onto which the station must expand is blocked.  "
         "Try bulldozing some neighboring structures before upgrading.",
         "classic 346"},
        {11, "That object no longer exists.", "That object no longer exists."},
        {12, "You can't add a train until you have at least 2 stations", "classic 352"},
        {13, "Your company doesn't have enough money to build that!", "classic 396"},
        {14, "That action is not allowed in this scenario.", "classic 23"},
        {15, "This industry cannot be bought or sold here.",
         "This industry cannot be bought or sold here."},
        {16, "The command was refused.", "The command was refused."},
        {19, "The command was refused.", "The command was refused."},
        {200, "The command was refused.", "The command was refused."},
    };
    for (const bool table : {false, true}) {
        app.lang = Lang::create(table ? std::optional(numbered_table()) : std::nullopt, {}, "en");
        for (const auto& c : cases)
            EXPECT_EQ(command_refusal_text(app, c.code, MONEY_TEXT_TRACK),
                      table ? c.classic : c.english)
                << int(c.code);
    }
    // Code 13 takes the caller's money text; a number the table lacks falls
    // back to English.
    EXPECT_EQ(command_refusal_text(app, 13, MONEY_TEXT_STATION), "classic 394");
    EXPECT_EQ(command_refusal_text(app, 13, 2289),
              "Your company doesn't have enough money to build that!");
}

TEST(BuildRefusalText, ToolChecksAndTheHoveredTerritory) {
    Fixture f;
    App app = running(f);
    GameSession& g = *app.game();
    app.lang = Lang::create(std::nullopt, {}, "en");
    EXPECT_EQ(build_refusal_text(app, 20), "That action is not allowed in this scenario.");
    EXPECT_EQ(build_refusal_text(app, 21), "You can't lay track if you don't control a company.");
    EXPECT_EQ(build_refusal_text(app, 23),
              "Your company doesn't have enough money to build a new station!");
    // No hovered tile: the name is empty.
    g.build.hover.reset();
    EXPECT_EQ(build_refusal_text(app, 22), "You don't have rights to lay track in ");
    // Off the map: territory 0, which no record names here.
    g.build.hover = BuildTile{-5, 2};
    EXPECT_EQ(build_refusal_text(app, 22), "You don't have rights to lay track in Territory 0");
    // The tile's byte 9 picks the territory; the classic template is filled
    // in one pass, a "%1" in the name staying as it is.
    g.build.hover = BuildTile{1, 1};
    sim::map_tile(g.world.sim->map, 1, 1)->set(formats::TileFields::territory, 7);
    app.lang = Lang::create(numbered_table(), {}, "en");
    EXPECT_EQ(build_refusal_text(app, 22), "classic 2266 in Territory 7");
    EXPECT_EQ(build_refusal_text(app, 12), "The command was refused.");
}

}  // namespace
}  // namespace kelbo::game
