/*
 * Keeps a new game's difficulty settings consistent with the preset shown for them. One table
 * drives both directions: choosing a preset copies its row into the settings, and changing a
 * single value looks for a row that matches all four. The model and revenue setters share one
 * helper that edits, derives the preset again and rebuilds the interface. The rating is computed
 * separately from the same settings and changes nothing.
 */
#include "game/state/menus/new_game_settings.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "game/app/app.hpp"

namespace kelbo::game {
namespace {

struct PresetValues {
    DifficultyPreset preset;
    std::int32_t human;
    std::int32_t computer;
    ModelLevel financial;
    ModelLevel industrial;
};

// No two rows are alike, so settings match at most one preset. Hard and Expert share their model
// levels and differ only in revenue. Custom has no row, which is why applying it leaves the four
// values alone.
constexpr std::array<PresetValues, 4> PRESETS = {{
    {DifficultyPreset::Easy, 20, -10, ModelLevel::Basic, ModelLevel::Basic},
    {DifficultyPreset::Medium, 0, 0, ModelLevel::Advanced, ModelLevel::Advanced},
    {DifficultyPreset::Hard, -10, 10, ModelLevel::Expert, ModelLevel::Expert},
    {DifficultyPreset::Expert, -20, 20, ModelLevel::Expert, ModelLevel::Expert},
}};

// Changes the front end's settings, then shows the preset the new values
// make; in a game, or for an id that is no toggle's, nothing changes.
template <typename Edit>
void edit_settings(App& app, bool valid, Edit edit) {
    if (FrontEndState* fe = app.front_end(); fe && valid) {
        edit(fe->settings);
        // Must follow the edit: raising the human revenue from Easy's 20 to 25 shows Custom, and
        // stepping back to 20 shows Easy again.
        fe->settings.difficulty = preset_of_settings(fe->settings);
    }
    app.rebuild_ui();
}

std::int32_t revenue_step(std::int32_t pct, bool up) {
    // The sum is made in 64 bits so that it cannot overflow before the clamp, whatever value was
    // stored. A value of 48 stepped up gives 53 and is held at 50.
    const std::int64_t next = std::int64_t{pct} + (up ? REVENUE_PCT_STEP : -REVENUE_PCT_STEP);
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(next, REVENUE_PCT_MIN, REVENUE_PCT_MAX));
}

// The level of a toggle id counted from `first`; none outside its three.
std::optional<ModelLevel> level_of(std::uint32_t id, std::uint32_t first) {
    // The first test must come first, since the unsigned subtraction would wrap for an id below
    // the range.
    if (id < first || id - first >= MODEL_LEVEL_COUNT) return std::nullopt;
    return static_cast<ModelLevel>(id - first);
}

}  // namespace

std::string_view model_level_name(ModelLevel level) {
    switch (level) {
        case ModelLevel::Basic:
            return "Basic";
        case ModelLevel::Advanced:
            return "Advanced";
        default:
            return "Expert";
    }
}

DifficultyPreset preset_of_settings(const NewGameSettings& s) {
    for (const PresetValues& p : PRESETS)
        if (s.human_revenue_pct == p.human && s.computer_revenue_pct == p.computer &&
            s.financial_model == p.financial && s.industrial_model == p.industrial)
            return p.preset;
    return DifficultyPreset::Custom;
}

NewGameSettings with_difficulty_preset(NewGameSettings settings, DifficultyPreset preset) {
    settings.difficulty = preset;
    for (const PresetValues& p : PRESETS) {
        if (p.preset != preset) continue;
        settings.human_revenue_pct = p.human;
        settings.computer_revenue_pct = p.computer;
        settings.financial_model = p.financial;
        settings.industrial_model = p.industrial;
    }
    return settings;
}

// Worked example: both models Advanced give 40 * 17 / 10 = 68. With both revenues at 0, fc is 5
// and fh is 10, so three computer players give (68 + 15) * 10 / 10 = 83.
std::uint32_t difficulty_rating(const NewGameSettings& s, std::uint64_t computer_players) {
    if (s.sandbox) return 0;
    std::uint64_t base = s.financial_model == ModelLevel::Basic      ? 10
                         : s.financial_model == ModelLevel::Advanced ? 40
                                                                     : 50;
    if (s.industrial_model == ModelLevel::Advanced)
        base = base * 17 / 10;
    else if (s.industrial_model == ModelLevel::Expert)
        base *= 2;
    // Signed copies, because the percentages can be negative. At -30 the term c / 5 + 5 is already
    // -1, so such values are handled before the cast to unsigned. fc runs from 0 to 10 and fh from
    // 15 down to 5.
    const std::int64_t c = s.computer_revenue_pct;
    const std::int64_t h = s.human_revenue_pct;
    // The divisions truncate toward zero, as the rating always has.
    const std::uint64_t fc =
        c <= -30 ? 0 : static_cast<std::uint64_t>(std::min<std::int64_t>(c / 5 + 5, 10));
    const std::uint64_t fh =
        h <= -30 ? 15 : static_cast<std::uint64_t>(15 - std::min<std::int64_t>(h / 5 + 5, 10));
    // Beyond 2^32 players the rating is saturated anyway; the cap keeps the
    // products inside 64 bits.
    const std::uint64_t n = std::min<std::uint64_t>(computer_players, std::uint64_t{1} << 32);
    const std::uint64_t rating = (base + fc * n) * fh / 10;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(rating, UINT32_MAX));
}

void set_difficulty_preset(App& app, std::uint32_t id) {
    // The chosen preset is shown as picked and not derived again, so Custom stays Custom even
    // while the values still equal a preset's.
    if (FrontEndState* fe = app.front_end(); fe && id >= 430 && id - 430 < DIFFICULTY_PRESET_COUNT)
        fe->settings =
            with_difficulty_preset(fe->settings, static_cast<DifficultyPreset>(id - 430));
    app.rebuild_ui();
}

void set_financial_model(App& app, std::uint32_t id) {
    const auto level = level_of(id, 461);
    // Dereferencing the level is sound only because edit_settings skips the edit when the flag is
    // false.
    edit_settings(app, level.has_value(), [&](NewGameSettings& s) { s.financial_model = *level; });
}

void set_industrial_model(App& app, std::uint32_t id) {
    const auto level = level_of(id, 464);
    edit_settings(app, level.has_value(), [&](NewGameSettings& s) { s.industrial_model = *level; });
}

void step_human_revenue(App& app, bool up) {
    edit_settings(app, true, [&](NewGameSettings& s) {
        s.human_revenue_pct = revenue_step(s.human_revenue_pct, up);
    });
}

void step_computer_revenue(App& app, bool up) {
    edit_settings(app, true, [&](NewGameSettings& s) {
        s.computer_revenue_pct = revenue_step(s.computer_revenue_pct, up);
    });
}

}  // namespace kelbo::game
