#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/record_names.hpp"
#include "game/options/options_actions.hpp"
#include "game/saves/save_name.hpp"
#include "game/saves/saves.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/mainwin/view_camera.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {
namespace {

// The absolute path with its links and ".." resolved as far as it exists:
// its nearest existing ancestor made canonical, the rest added as written
// (lexically normal). A folder not made yet is judged by where it will be.
std::filesystem::path resolved_path(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : resolved;
}

// The game folder's path is a leading run of the folder's path components,
// both resolved first: a link or ".." cannot lead a save into the game.
bool lies_inside(const std::filesystem::path& folder, const std::filesystem::path& game_dir) {
    auto f = resolved_path(folder);
    auto g = resolved_path(game_dir);
    std::vector<std::filesystem::path> fp(f.begin(), f.end());
    std::vector<std::filesystem::path> gp(g.begin(), g.end());
    // A trailing separator leaves an empty last component.
    auto drop_empty = [](std::vector<std::filesystem::path>& v) {
        while (!v.empty() && v.back().empty())
            v.pop_back();
    };
    drop_empty(fp);
    drop_empty(gp);
    if (gp.empty() || gp.size() > fp.size()) return false;
    return std::equal(gp.begin(), gp.end(), fp.begin());
}

// The thumbnail is the radar picture, so every one the game writes is read
// back.
static_assert(RADAR_MAX_SIDE <= THUMBNAIL_MAX_SIDE);

// A save that failed: on the status line and, naming the file, in the
// message area, where it stays to be read.
void report_save_failure(App& app, std::string_view file, const std::string& error) {
    GameSession* g = app.game();
    if (!g) return;
    std::string text = tr_fmt(app.lang, "Cannot save %1: %2", {file, error});
    g->set_status(text);
    std::string headline = text;
    add_event_history(app, NoticeCategory::ScenarioEconomy, std::nullopt, std::move(headline),
                      std::move(text));
}

// The running game's save image with its fixes, and its thumbnail.
std::optional<std::pair<formats::Bytes, std::optional<SaveThumbnail>>> save_image(const App& app) {
    const GameSession* g = app.game();
    if (!g) return std::nullopt;
    std::optional<SaveThumbnail> thumbnail = session_thumbnail(app);
    auto map = store_view_in_save(app);
    if (!map) return std::nullopt;
    formats::Bytes bytes = map->to_bytes();
    // The footer goes on only with fixes set, so that the game reloads with them.
    sim::append_ruleset_footer(bytes, g->world.fix_bits());
    return std::pair{std::move(bytes), std::move(thumbnail)};
}

}  // namespace

std::optional<SaveMeta> App::current_save_meta(SaveKind kind) const {
    const GameSession* g = game();
    if (!g) return std::nullopt;
    const std::int32_t m = g->world.clock;
    SaveMeta meta;
    meta.version = SaveMeta::CURRENT_VERSION;
    meta.kind = kind;
    meta.scenario = g->scenario_title;
    if (auto company = player_company_id(*this); company && g->world.sim) {
        meta.company = company_name(*g->world.sim, *company);
        // A cash that is not finite is left out rather than shown as 0.
        if (auto cash = sim_company_stored_cash(*g->world.sim, *company))
            meta.cash = save_meta_cash(*cash);
    }
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    meta.saved_at = now > 0 ? static_cast<std::uint64_t>(now) : 0;
    meta.year = static_cast<std::uint16_t>(sim::clock_year(m));
    meta.month = static_cast<std::uint8_t>(sim::clock_month_index(m) + 1);
    meta.day = static_cast<std::uint8_t>(sim::clock_day_index(m) + 1);
    // The image keeps only the running speed (0 when paused) and whole zoom
    // levels; a loaded game resumes and shows as it was left.
    if (g->world.saved_speed != 0) meta.resume_speed = g->world.saved_speed;
    meta.zoom = saved_zoom(*this);
    meta.history = g->event_history;
    return meta;
}

std::expected<std::filesystem::path, std::string> App::saves_folder_for_writing() const {
    if (!saves_dir) return std::unexpected(std::string("no data folder"));
    if (lies_inside(*saves_dir, game_dir))
        return std::unexpected(std::string("refusing to write inside the game install"));
    return *saves_dir;
}

void App::run_autosave() {
    GameSession* g = game();
    const std::uint32_t months = config.gameplay.autosave_months;
    if (months == 0 || !persist || !g) return;
    const std::int32_t year = sim::clock_year(g->world.clock);
    const std::int32_t month = sim::clock_month_index(g->world.clock) + 1;
    const std::int32_t diff =
        (month - g->last_autosave_month) + 12 * (year - g->last_autosave_year);
    auto set_now = [&] {
        g->last_autosave_year = static_cast<std::uint16_t>(year);
        g->last_autosave_month = static_cast<std::uint8_t>(month);
    };
    if (diff < static_cast<std::int64_t>(months)) {
        if (diff < 0) set_now();
        return;
    }
    set_now();
    if (g->autosave_blocked || g->world.pending_choice) return;
    auto meta = current_save_meta(SaveKind::Auto);
    if (!meta) return;
    auto image = save_image(*this);
    if (!image) return;
    auto& [bytes, thumbnail] = *image;
    auto folder = saves_folder_for_writing();
    if (!folder) {
        report_save_failure(*this, "autosave", folder.error());
        return;
    }
    auto written = autosave(*folder, std::max<std::uint32_t>(config.gameplay.autosave_keep, 1),
                            bytes, *meta, thumbnail);
    if (written)
        g->set_status(tr(lang, "Autosaved"));
    else
        report_save_failure(*this, "autosave", written.error().message());
}

void App::quick_save() {
    report_save_result(write_save(QUICKSAVE_STEM, SaveKind::Quick), true);
}

std::expected<std::filesystem::path, std::string> App::write_save(std::string_view name,
                                                                  SaveKind kind) {
    if (!game()) return std::unexpected(std::string("no game"));
    auto folder = saves_folder_for_writing();
    if (!folder) return std::unexpected(folder.error());
    auto meta = current_save_meta(kind);
    auto image = save_image(*this);
    if (!meta || !image) return std::unexpected(std::string("no game"));
    auto written = save_game(*folder, name, image->first, *meta, image->second);
    if (!written) return std::unexpected(written.error().message());
    return *written;
}

void App::report_save_result(const std::expected<std::filesystem::path, std::string>& result,
                             bool quick) {
    GameSession* g = game();
    if (!g) return;
    if (result) {
        g->set_status(quick ? tr(lang, "Quick saved")
                            : tr_fmt(lang, "Saved %1", {path_utf8(*result)}));
        return;
    }
    // A failure also stays in the message area, to be read after the status
    // line has gone.
    std::string text = tr_fmt(lang, "Cannot save: %1", {result.error()});
    g->set_status(text);
    std::string headline = text;
    add_event_history(*this, NoticeCategory::ScenarioEconomy, std::nullopt, std::move(headline),
                      std::move(text));
}

}  // namespace kelbo::game

namespace kelbo::game {

// The typed name goes through the save-name rules first, so a name from the
// command line can neither leave the saves folder nor replace an autosave.
std::expected<std::string, AppError> save_to_path(App& app, const std::string& name) {
    const std::string stem = sanitize_save_name(name);
    auto written = app.write_save(stem, SaveKind::Manual);
    if (!written) {
        report_save_failure(app, stem, written.error());
        return std::unexpected(AppError::of(written.error()));
    }
    return tr_fmt(app.lang, "Saved %1", {stem});
}

}  // namespace kelbo::game
