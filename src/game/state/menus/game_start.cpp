#include "game/state/menus/game_start.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "game/app/app.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/gamedir/listing.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/gamedir/scenario_texts.hpp"
#include "game/saves/campaign_medals.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/notice_drain.hpp"
#include "game/state/menus/new_game_settings.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint64_t HIGHEST_CAMPAIGN_CHOICE = 2;  // level and bonus
// What Save Map As writes into the saves folder's maps folder.
constexpr std::array<std::string_view, 1> OWN_MAP_EXTENSIONS = {"mp2"};

}  // namespace

std::vector<FrontEndListEntry> setup_map_rows(
    const std::filesystem::path& game_dir, const std::optional<std::filesystem::path>& saves_dir) {
    std::vector<FrontEndListEntry> rows = list_setup_maps(game_dir);
    if (!saves_dir) return rows;
    // The map's own name may be a copy's (the editor starts from a game
    // map): the file name is what the player gave it. The mark is the
    // editor's Open Map's for the same files.
    for (std::filesystem::path& path :
         list_files_with_extensions(*saves_dir / "maps", OWN_MAP_EXTENSIONS)) {
        std::string name = "* " + file_stem_text(path);
        rows.push_back({std::move(path), std::move(name), FrontEndEntryKind::MapFile});
    }
    return rows;
}

void select_setup_map(App& app, std::uint64_t row) {
    if (FrontEndState* fe = app.front_end()) {
        fe->preview = row < fe->rows.size() ? read_map_preview_file(fe->rows[row]) : std::nullopt;
        fe->selected_map = row;
    }
    app.rebuild_ui();
}

void start_setup_game(App& app) {
    const FrontEndState* fe = app.front_end();
    if (!fe || fe->selected_map >= fe->rows.size()) return;
    // Copies: the start replaces the front end they live in.
    const std::filesystem::path path = fe->rows[fe->selected_map].path;
    const NewGameSettings settings = fe->settings;
    app.start_from_front_end(path, GameStart{GameStart::NewGame{settings}});
}

NewGameSettings campaign_level_settings(std::uint64_t level) {
    const auto preset = static_cast<DifficultyPreset>(std::min(level, HIGHEST_CAMPAIGN_CHOICE));
    return with_difficulty_preset(NewGameSettings{}, preset);
}

void start_campaign_scenario(App& app) {
    FrontEndState* fe = app.front_end();
    if (!fe || fe->campaign_row >= fe->rows.size()) return;
    const std::uint64_t level = std::min(fe->campaign_level, HIGHEST_CAMPAIGN_CHOICE);
    const std::uint64_t bonus = std::min(fe->starting_bonus, HIGHEST_CAMPAIGN_CHOICE);
    const std::uint64_t progress = campaign_progress(app.campaign_medals(), fe->campaign);
    // A refusal still showing is the player asking again: that lets a lost
    // scenario be bypassed.
    if (fe->campaign_row <= progress || fe->campaign != 0 || fe->pending_message) {
        GameStart::Campaign c;
        c.start = CampaignStart{fe->campaign, fe->campaign_row, level, bonus};
        c.settings = campaign_level_settings(level);
        const std::filesystem::path path = fe->rows[fe->campaign_row].path;
        app.start_from_front_end(path, GameStart{c});
        return;
    }
    const std::string next =
        lng_text(app.lang, static_cast<std::uint32_t>(2765 + 4 * progress), "The Iron Seed");
    fe->pending_message = fill_placeholders(
        lng_text(app.lang, 2703,
                 "You have to at least TRY the maps in order.\n\nIf you lose, you can bypass and "
                 "play the next map.\n\nTry playing '%1' next."),
        {next});
    app.rebuild_ui();
}

void begin_play(App& app) {
    const GameSession* g = app.game();
    if (!g) return;
    if (g->world.sim && !player_company_id(app))
        if (std::optional<StartCompanyDialog> proposed = propose_company(app))
            app.push_dialog(std::move(*proposed));
    const bool captioned = drain_notices(app);
    // A notice may have ended the game (a scenario lost at once).
    const GameSession* now = app.game();
    if (!now) return;
    if (!captioned && now->briefing &&
        (!briefing_text(*now->briefing).empty() || !now->briefing->goals.empty()))
        app.push_dialog(VictoryConditionsDialog{});
    app.rebuild_ui();
}

}  // namespace kelbo::game
