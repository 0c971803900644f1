// The settings a new game starts with: the presets and the setters the
// setup screen's widgets reach, and the difficulty rating.

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/state/menus/new_game_settings.hpp"

namespace kelbo::game {
namespace {

using P = DifficultyPreset;
using M = ModelLevel;

// Builds the settings by position, in the struct's field order, which differs from the
// parameters': the player count comes first and the preset shown stands before the two models.
// Reordering the struct's integer fields would still compile and mix up the values.
NewGameSettings settings(std::int32_t human, std::int32_t computer, M financial, M industrial,
                         P shown, std::uint64_t players = 0, bool sandbox = false) {
    return {players, human, computer, shown, financial, industrial, sandbox};
}

// Also what a default NewGameSettings equals, as a later test checks.
const NewGameSettings kEasy = settings(20, -10, M::Basic, M::Basic, P::Easy);
const NewGameSettings kHard = settings(-10, 10, M::Expert, M::Expert, P::Hard);

// A widget id, or Escape.
constexpr std::uint32_t ESCAPE = 0;

// Each row starts a new App on screen 3, puts in its settings, sends the presses and compares
// every field, the preset shown included. After the rows the same setters are called in a running
// game.
TEST(NewGameSettings, PresetsAndSettersThroughTheSetupWidgets) {
    Fixture f;
    const struct {
        const char* what;
        // May show a preset its values don't match; the next edit works the preset out afresh.
        // From 0, 0, Basic and Expert, 462 and 465 make both models Advanced, and those four
        // values are Medium.
        NewGameSettings start;
        // Revenue moves by 5 a press and stops at 50 either way: eight presses of 471 from 20
        // would reach 60 and give 50, twelve of 472 from -10 would reach -70 and give -50. After
        // 434 the preset reads Custom, then 473 and 472 go from -10 to -5 and back, which shows
        // Easy again.
        std::vector<std::uint32_t> presses;
        NewGameSettings want;
        // The panel open at the end: 2 for the options panel that 421 opens, 0 for none. OK,
        // Cancel and Escape all lead back to 0.
        std::uint8_t panel;
    } cases[] = {
        {"a step away from Easy and back",
         kEasy,
         {471},
         settings(25, -10, M::Basic, M::Basic, P::Custom),
         0},
        {"and back again", kEasy, {471, 470}, kEasy, 0},
        {"human revenue stops at +50", kEasy, std::vector<std::uint32_t>(8, 471),
         settings(50, -10, M::Basic, M::Basic, P::Custom), 0},
        {"computer revenue stops at -50", kEasy, std::vector<std::uint32_t>(12, 472),
         settings(20, -50, M::Basic, M::Basic, P::Custom), 0},
        {"each preset sets its four values",
         kEasy,
         {433},
         settings(-20, 20, M::Expert, M::Expert, P::Expert),
         0},
        {"Medium from the models and zero revenues",
         settings(0, 0, M::Basic, M::Expert, P::Custom),
         {462, 465},
         settings(0, 0, M::Advanced, M::Advanced, P::Medium),
         0},
        {"Expert finance beside Advanced industry is no preset",
         settings(-10, 10, M::Basic, M::Advanced, P::Custom),
         {463},
         settings(-10, 10, M::Expert, M::Advanced, P::Custom),
         0},
        {"Custom keeps the values, the next edit shows the preset",
         kEasy,
         {434},
         settings(20, -10, M::Basic, M::Basic, P::Custom),
         0},
        {"the next edit recomputes", kEasy, {434, 473, 472}, kEasy, 0},
        {"players stop at 8", kEasy, std::vector<std::uint32_t>(9, 440),
         settings(20, -10, M::Basic, M::Basic, P::Easy, 8), 0},
        {"and at 0", settings(20, -10, M::Basic, M::Basic, P::Easy, 1), {441, 441}, kEasy, 0},
        // The options panel's Cancel puts back every field of the moment it opened.
        {"Cancel restores all seven fields",
         kHard,
         {421, 460, 461, 466, 471, 473, 440, 475},
         kHard,
         0},
        {"OK keeps the edits",
         kHard,
         {421, 460, 471, 474},
         settings(-5, 10, M::Expert, M::Expert, P::Custom, 0, true),
         0},
        {"Escape closes the panel and keeps them",
         kHard,
         {421, 460, 471, ESCAPE},
         settings(-5, 10, M::Expert, M::Expert, P::Custom, 0, true),
         0},
        {"the panel stays open while editing",
         kHard,
         {421, 471},
         settings(-5, 10, M::Expert, M::Expert, P::Custom),
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        App app = f.app();
        app.open_front_end_screen(3);
        // Set after the screen is opened, so the presses work on the row's values whatever the
        // screen began with.
        app.front_end()->settings = c.start;
        for (const std::uint32_t id : c.presses) {
            // Escape has no widget, so it goes in as a key press; 0 stands for it in the list.
            if (id == ESCAPE)
                app.on_key(KeyCode::Escape, true, false, std::nullopt);
            else
                app.dispatch_ui_events({click(id)});
        }
        ASSERT_TRUE(app.front_end());
        EXPECT_EQ(app.front_end()->settings, c.want);
        EXPECT_EQ(app.front_end()->setup_panel, c.panel);
        // Escape closes the panel alone; the setup screen behind it must still be there.
        EXPECT_EQ(app.front_end()->menu_screen, 3);
        EXPECT_TRUE(app.unbuilt_calls.empty());
    }

    // In a game the setters change nothing.
    App app = running(f);
    // A copy, so a setter that touched the game's settings would show in the comparison below.
    const NewGameSettings before = app.game()->settings;
    set_difficulty_preset(app, 433);
    step_human_revenue(app, true);
    set_financial_model(app, 463);
    EXPECT_EQ(app.game()->settings, before);
}

TEST(NewGameSettings, PresetOfSettingsAndModelNames) {
    // Applying a preset and reading it back must give the same one. The loop takes the values 0 to
    // 3 and leaves Custom out, which has no figures of its own: applied to the defaults it would
    // read back as Easy.
    for (std::uint8_t p = 0; p < 4; ++p) {
        const NewGameSettings s = with_difficulty_preset(NewGameSettings{}, static_cast<P>(p));
        EXPECT_EQ(preset_of_settings(s), static_cast<P>(p));
    }
    // Choosing Custom changes only the preset shown.
    EXPECT_EQ(with_difficulty_preset(kHard, P::Custom),
              (settings(-10, 10, M::Expert, M::Expert, P::Custom)));
    // Tests that pass an empty NewGameSettings therefore get the Easy setup.
    EXPECT_EQ(NewGameSettings{}, kEasy);
    EXPECT_EQ(model_level_name(M::Basic), "Basic");
    EXPECT_EQ(model_level_name(M::Advanced), "Advanced");
    EXPECT_EQ(model_level_name(M::Expert), "Expert");
}

TEST(DifficultyRating, ModelsRevenuesAndPlayers) {
    const struct {
        NewGameSettings settings;
        // The count handed to difficulty_rating, separate from settings.players, which is 0 in
        // every row: the Hard setup is rated here with 3.
        std::uint64_t players;
        // The sandbox row rates 0 even with 8 players. The last row has more players than 32 bits
        // can hold, and its rating must stop at the largest 32-bit value, as a wrapped product
        // could come out small.
        std::uint32_t want;
    } cases[] = {
        {kEasy, 0, 6},
        {with_difficulty_preset({}, P::Medium), 0, 68},
        {kHard, 3, 145},
        {with_difficulty_preset({}, P::Expert), 8, 240},
        {settings(20, -10, M::Basic, M::Basic, P::Easy, 0, true), 8, 0},
        // Revenue factors: -30 and below count as the lowest step.
        {settings(-30, -30, M::Advanced, M::Basic, P::Custom), 4, 60},
        {settings(50, 50, M::Expert, M::Expert, P::Custom), 2, 60},
        {settings(-25, -25, M::Basic, M::Basic, P::Custom), 2, 15},
        // Any number of players: saturated, never wrapped.
        {settings(-50, 50, M::Expert, M::Expert, P::Custom), UINT64_MAX, UINT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(difficulty_rating(c.settings, c.players), c.want) << c.players;
}

}  // namespace
}  // namespace kelbo::game
