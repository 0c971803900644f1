// The map editor's saving: the edited map written as a map file, never into
// the classic installation, and the outcome on the status line.
#include <algorithm>

#include "formats/text/utf8.hpp"
#include "game/app/app.hpp"
#include "game/saves/game_folder_guard.hpp"
#include "game/saves/write_atomic.hpp"
#include "game/state/editor/editor_file_windows.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/terrain_types.hpp"
#include "sim/scenario/rules/options.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::expected<fs::path, std::string> editor_write_map(App& app, const fs::path& path) {
    if (inside_game_folder(app.game_dir, path))
        return std::unexpected(tr(app.lang, "The original game's folder is read only."));
    GameSession* g = app.game();
    if (!g || !g->world.sim) return std::unexpected(tr(app.lang, "No game state to show."));

    g->world.reset_places();
    // The header's preview picture follows the map as edited, for every
    // save: Save and Save Map As both come through here.
    g->world.store_map_preview();
    formats::Map map = g->world.to_save();
    sim::map_write_roster_summary(map);
    store_terrain_types(map);
    const formats::Bytes bytes = map.to_bytes();

    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) return std::unexpected(path.parent_path().string() + ": " + ec.message());
    }
    if (auto written = write_atomic(path, bytes); !written)
        return std::unexpected(written.error().message());
    if (g->editor) {
        g->editor->dirty = false;
        g->editor->path = path;
    }
    return path;
}

void report_editor_save(App& app, const std::expected<fs::path, std::string>& result) {
    if (result) {
        const std::string name = formats::utf8_lossy(result->filename().string());
        editor_set_status(app, tr_fmt(app.lang, "Saved %1", {name}), true);
    } else {
        editor_set_status(app, tr_fmt(app.lang, "Cannot save: %1", {result.error()}), false);
    }
    app.rebuild_ui();
}

void editor_save(App& app, bool as) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    if (g->editor->path && !as) {
        const fs::path path = *g->editor->path;
        report_editor_save(app, editor_write_map(app, path));
        return;
    }
    editor_open_save_as(app);
}

}  // namespace kelbo::game
