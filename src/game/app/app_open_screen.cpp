// Switching the front end to a screen: the screen's list is read again from
// the folders (and the high scores from their file) every time it opens;
// the choices made on other screens stay.

#include <algorithm>

#include "game/app/app.hpp"
#include "game/gamedir/listing.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/install/user_dirs.hpp"
#include "game/state/menus/credits.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/saves_ui/saves_ui.hpp"

namespace kelbo::game {
namespace {

// The index held to the rows, 0 for none.
std::uint64_t front_end_clamped_row(std::uint64_t index, std::size_t rows) {
    return rows == 0 ? 0 : std::min<std::uint64_t>(index, rows - 1);
}

std::optional<MapPreview> front_end_row_preview(const FrontEndState& fe, std::uint64_t row) {
    if (row >= fe.rows.size()) return std::nullopt;
    return read_map_preview_file(fe.rows[row]);
}

}  // namespace

void App::open_front_end_screen(MenuScreen menu) {
    FrontEndState fe = front_end() ? std::move(*front_end()) : FrontEndState{};
    fe.rows.clear();
    fe.saves.clear();
    fe.save_row.reset();
    fe.save_preview = {};
    switch (menu) {
        case 3:
            fe.rows = setup_map_rows(game_dir, saves_dir);
            fe.selected_map = front_end_clamped_row(fe.selected_map, fe.rows.size());
            fe.setup_panel = 0;
            fe.preview = front_end_row_preview(fe, fe.selected_map);
            break;
        case 4:
            fe.rows = list_campaign_maps(game_dir, fe.campaign);
            fe.campaign_row = front_end_clamped_row(fe.campaign_row, fe.rows.size());
            fe.preview = front_end_row_preview(fe, fe.campaign_row);
            break;
        case 5:
        case 6:
            // As the Save/Load browser lists them, the first row chosen.
            fe.saves = list_saved_games(game_dir, saves_dir);
            fe.rows = front_end_save_rows(fe.saves);
            if (!fe.saves.empty()) {
                fe.save_row = 0;
                fe.save_preview = save_list_entry(fe.saves.front());
            }
            break;
        case 7: {
            // A run that does not keep its own data still shows the table the
            // player's file holds.
            const auto path = hiscores.file ? hiscores.file : hiscore_path(process_env);
            hiscores.table = path ? load_hiscores(*path) : HiscoreTable{};
            break;
        }
        case MENU_CREDITS:
            credits.scroll = credits_start_offset(window_height, ui_scale);
            break;
        default:
            break;
    }
    fe.menu_screen = menu;
    screen = std::move(fe);
    rebuild_ui();
}

}  // namespace kelbo::game
