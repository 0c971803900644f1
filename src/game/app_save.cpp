/*
 * Guards the folder that saves go to and tracks when an autosave falls due, counted in game months
 * from a mark kept in the session.
 */
#include <algorithm>

#include "game/app.hpp"
#include "game/app_later_services.hpp"
#include "sim/tick/clock.hpp"

namespace kelbo::game {
namespace {

// The game folder's path is a leading run of the folder's path components.
bool lies_inside(const std::filesystem::path& folder, const std::filesystem::path& game_dir) {
    auto f = folder.lexically_normal();
    auto g = game_dir.lexically_normal();
    std::vector<std::filesystem::path> fp(f.begin(), f.end());
    std::vector<std::filesystem::path> gp(g.begin(), g.end());
    // A trailing separator leaves an empty last component.
    auto drop_empty = [](std::vector<std::filesystem::path>& v) {
        while (!v.empty() && v.back().empty())
            v.pop_back();
    };
    drop_empty(fp);
    drop_empty(gp);
    // Whole components are compared, so /a/kb does not match /a/kb2. Equal folders count as
    // inside, and an empty game path contains nothing.
    if (gp.empty() || gp.size() > fp.size()) return false;
    return std::equal(gp.begin(), gp.end(), fp.begin());
}

}  // namespace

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
    // Carries across year ends: from December 1899 to February 1900 is (2 - 12) + 12 * 1 = 2
    // months.
    const std::int32_t diff =
        (month - g->last_autosave_month) + 12 * (year - g->last_autosave_year);
    auto set_now = [&] {
        g->last_autosave_year = static_cast<std::uint16_t>(year);
        g->last_autosave_month = static_cast<std::uint8_t>(month);
    };
    if (diff < static_cast<std::int64_t>(months)) {
        // A clock behind the mark pulls the mark back, or nothing would fall due until the clock
        // had caught up.
        if (diff < 0) set_now();
        return;
    }
    // The mark moves before the checks below, so a blocked autosave waits a full interval instead
    // of being retried at once.
    set_now();
    if (g->autosave_blocked || g->world.pending_choice) return;
    // TODO: the save set of the saves module (metadata, image, thumbnail).
}

}  // namespace kelbo::game
