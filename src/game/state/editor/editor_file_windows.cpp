// The Open Map and Save Map As windows; see the header.
#include "game/state/editor/editor_file_windows.hpp"

#include <algorithm>

#include "game/app/app.hpp"
#include "game/app/app_rebuild.hpp"
#include "game/gamedir/listing.hpp"
#include "game/saves/dir_filters.hpp"
#include "game/saves/save_name.hpp"
#include "game/settings/lang.hpp"
#include "game/state/editor/modals/editor_modals.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t NOTE_COLOUR = rgba(180, 170, 142, 255);

// Clears the window together with its field focus, so that no focus is left over for the next
// window. The screen is rebuilt even if no editor is open.
void close_window(App& app) {
    if (GameSession* g = app.game(); g && g->editor) {
        g->editor->modal.reset();
        g->editor->focused_field = 0;
    }
    app.rebuild_ui();
}

// Whether the path lies below the folder, compared component by component
// (both taken lexically, so ".." cannot step out of it).
bool below(const fs::path& path, const fs::path& folder) {
    // Normalising resolves ".." before the comparison: "maps/../x.MP2" becomes "x.MP2", which no
    // longer starts with "maps".
    const fs::path p = path.lexically_normal();
    const fs::path f = folder.lexically_normal();
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        // A folder written with a trailing separator ends in an empty component that has no
        // counterpart in the path, so it is not compared.
        if (fi->empty() && std::next(fi) == f.end()) break;  // a trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    // Something must remain after the folder's components: the folder itself does not lie below
    // itself.
    return pi != p.end();
}

}  // namespace

// The user's own maps come first, sorted by path and marked with "* ", followed by the game's maps
// in the order their listing gives. Without a saves folder only the latter appear.
std::vector<MapListEntry> open_map_rows(const App& app) {
    std::vector<MapListEntry> rows;
    if (app.saves_dir) {
        std::vector<fs::path> own = open_map_filter(*app.saves_dir / "maps");
        std::ranges::sort(own);
        // The members in the braces are initialised from left to right, so the stem is read before
        // the path is moved away.
        for (fs::path& path : own)
            rows.push_back({"* " + file_stem_text(path), std::move(path)});
    }
    for (FrontEndListEntry& entry : list_map_files(app.game_dir))
        rows.push_back({std::move(entry.name), std::move(entry.path)});
    return rows;
}

void editor_open_map_dialog(App& app) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    // The folders are listed once, when the window opens. Row 0 starts out selected, which in an
    // empty list points at nothing.
    g->editor->modal = OpenMapModal{.rows = open_map_rows(app), .selected = 0};
    g->editor->focused_field = 0;
    app.rebuild_ui();
}

void open_map_select(App& app, std::uint64_t row) {
    GameSession* g = app.game();
    if (!g || !g->editor || !g->editor->modal) return;
    // The row is stored without a range check; the command checks it before use. If another window
    // is open by now, the selection is dropped.
    if (auto* window = std::get_if<OpenMapModal>(&*g->editor->modal))
        window->selected = static_cast<std::size_t>(row);
    app.rebuild_ui();
}

void draw_open_map(const ModalLayout& layout, const Lang& lang, const OpenMapModal& window) {
    // The layout's size is divided by its scale because the positions below are in unscaled units:
    // a width of 600 at scale 1.5 is 400, which leaves the list 360.
    const float w = layout.width / layout.scale;
    const float h = layout.height / layout.scale;
    modal_title(layout, tr(lang, "Open Map"));
    modal_list(layout, 20, 44, w - 40, h - 104, map_list_names(window.rows), window.selected,
               OPEN_MAP_LIST_ID);
    modal_buttons(layout, lng_text(lang, 451, "OK"), lng_text(lang, 454, "Cancel"));
}

// Takes the window by value, since closing it destroys the editor's own copy while the chosen row
// is still needed. The list's id acts like OK, and any other id cancels.
void open_map_command(App& app, std::uint32_t id, OpenMapModal window) {
    if (id != MODAL_PRIMARY_ID && id != OPEN_MAP_LIST_ID) {
        close_window(app);
        return;
    }
    if (window.selected >= window.rows.size()) {
        app.rebuild_ui();  // nothing chosen: the window stays
        return;
    }
    const fs::path path = window.rows[window.selected].path;
    // Closed before the file is read, so a map that cannot be loaded shows its error on the status
    // line and not behind the window. The map being edited is left alone in that case.
    close_window(app);
    auto map = read_editor_map(path);
    if (!map) {
        editor_set_status(app, tr_fmt(app.lang, "Cannot load: %1", {map.error().joined()}), false);
        app.rebuild_ui();
        return;
    }
    // Only the user's own maps are saved in place; a game map is saved under
    // a new name.
    std::optional<fs::path> stored;
    if (app.saves_dir && below(path, *app.saves_dir / "maps")) stored = path;
    if (auto opened = editor_open_map(app, std::move(*map), stored); !opened)
        editor_set_status(app, opened.error().joined(), false);
    app.rebuild_ui();
}

void editor_open_save_as(App& app) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    // Proposes the scenario's name, or "map" when it has none, and starts with the focus on the
    // name field.
    g->editor->modal = SaveMapAsModal{.name = g->scenario_name.empty() ? "map" : g->scenario_name};
    g->editor->focused_field = 1;
    app.rebuild_ui();
}

void draw_save_map_as(const ModalLayout& layout, const Lang& lang, const SaveMapAsModal& window) {
    const float w = layout.width / layout.scale;
    modal_title(layout, tr(lang, "Save Map As"));
    modal_label(layout, 20, 44, 90, tr(lang, "Name"), NOTE_COLOUR);
    modal_text_field(layout, 120, 44, w - 140, window.name, 0);
    modal_label(layout, 20, 80, w - 40, tr(lang, "Saved as an .MP2 map in your maps folder."),
                NOTE_COLOUR);
    modal_buttons(layout, lng_text(lang, 451, "OK"), lng_text(lang, 454, "Cancel"));
}

void save_map_as_command(App& app, std::uint32_t id, SaveMapAsModal window) {
    // Every button closes the window, so a failed save is reported with the window already gone
    // and the typed name has to be entered again.
    close_window(app);
    if (id != MODAL_PRIMARY_ID) return;
    if (!app.saves_dir) {
        report_editor_save(app, std::unexpected(tr(app.lang, "there is no saves folder")));
        return;
    }
    const fs::path folder = *app.saves_dir / "maps";
    const fs::path target = folder / (sanitize_save_name(window.name) + ".MP2");
    // The stem never holds a separator or a lone "..", so the file lands in
    // the maps folder; checked all the same before anything is written.
    if (target.parent_path() != folder || !below(target, folder)) {
        report_editor_save(app, std::unexpected(tr(app.lang, "the name is not a file name")));
        return;
    }
    // The map takes the name as typed, not the cleaned-up file stem. It is set before the write so
    // that the map being written already has it, and it stays changed even if the write fails.
    if (GameSession* g = app.game(); g && g->world.sim) g->world.sim->map.set_name(window.name);
    // An existing map of that name is replaced.
    report_editor_save(app, editor_write_map(app, target));
}

}  // namespace kelbo::game
