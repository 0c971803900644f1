// The Save/Load browser's state: opening it over any screen, the preview of
// a row, the row choice, the typed name and the two-press delete.

#include <algorithm>

#include <fmt/format.h>

#include "game/app/app.hpp"
#include "game/gamedir/listing.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/saves/read_file.hpp"
#include "game/saves/save_name.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/text_input.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/view/radar.hpp"

namespace kelbo::game {
namespace {

// A minimap picture without its alpha bytes. Its packed pixels hold R in the
// lowest byte: in memory (little-endian) that is R, G, B, A.
SaveThumbnail radar_thumbnail(const RadarImage& image) {
    // Each packed pixel is viewed as four bytes, hence the count times 4: 10,000 pixels make a
    // span of 40,000 bytes. The span borrows the image's memory and copies nothing itself.
    return thumbnail_rgb(static_cast<std::uint32_t>(image.width),
                         static_cast<std::uint32_t>(image.height),
                         std::span(reinterpret_cast<const std::uint8_t*>(image.pixels.data()),
                                   image.pixels.size() * 4));
}

bool browser_open(const App& app) {
    return app.overlay == OverlayWindow::SaveLoad;
}

// The name offered in save mode: the scenario's title and its game month.
std::string suggested_save_name(const SaveMeta& meta) {
    // The month is padded to two digits, so year 1853 and month 4 end in "1853-04". The name goes
    // through the same cleaning as the one save_from_browser writes.
    return sanitize_save_name(fmt::format("{} {}-{:02}", meta.scenario, meta.year, meta.month));
}

// Deletes the selected entry when it may be: an own save, in a folder the
// game may write. The error text when it could not.
std::optional<std::string> delete_selected_entry(App& app, std::size_t index) {
    // The folder is checked first, so a refusal there leaves the file untouched. The index is used
    // unchecked; delete_sequence has tested it. An empty result means success.
    auto folder = app.saves_folder_for_writing();
    if (!folder) return folder.error();
    auto deleted = delete_save(app.saves_browser.entries[index].save);
    if (!deleted) return deleted.error().message();
    return std::nullopt;
}

// The first call only arms the delete and asks for confirmation, the second carries it out.
// Selecting a row, typing or erasing a character disarms it, so a confirmation can't carry over to
// another row.
void delete_sequence(App& app) {
    SavesBrowserState& b = app.saves_browser;
    // Repeated here although the button is disabled in the same cases, because
    // saves_browser_delete reaches this point without the button.
    if (!b.selection || *b.selection >= b.entries.size() || b.entries[*b.selection].original)
        return;
    if (!b.delete_armed) {
        b.delete_armed = true;
        b.message = tr(app.lang, "Press Delete again to delete this save.");
        b.message_is_error = false;
        app.rebuild_ui();
        return;
    }
    // Disarmed before the attempt, so after a failure two fresh presses are needed.
    b.delete_armed = false;
    const std::size_t index = *b.selection;
    if (auto error = delete_selected_entry(app, index)) {
        b.message = std::move(*error);
        b.message_is_error = true;
        app.rebuild_ui();
        return;
    }
    // The row goes only once the file is deleted, which keeps the list in step without reading the
    // folder again. The selection stays at the same index or moves to the new last row: deleting
    // index 2 of three entries gives min(2, 1) = 1.
    b.entries.erase(b.entries.begin() + static_cast<std::ptrdiff_t>(index));
    b.selection = b.entries.empty()
                      ? std::nullopt
                      : std::optional<std::size_t>(std::min(index, b.entries.size() - 1));
    b.preview = SavePreview{};
    b.message.reset();
    b.message_is_error = false;
    app.rebuild_ui();
}

}  // namespace

std::optional<SaveThumbnail> session_thumbnail(const App& app) {
    const GameSession* g = app.game();
    if (!g || !g->save_thumbnail) return std::nullopt;
    return radar_thumbnail(*g->save_thumbnail);
}

// Starts with the cheap sources, the listed details and the stored thumbnail, and opens the file
// as a map only if one is missing. Each failure returns what has been gathered so far, so a
// damaged file still gets a partial preview.
SavePreview save_list_entry(const SaveListEntry& entry) {
    SavePreview preview;
    preview.meta = entry.save.meta;
    preview.thumbnail = read_thumbnail(entry.save.path);
    if (preview.meta && preview.thumbnail) return preview;
    auto bytes = read_file(entry.save.path, map_file_max_bytes());
    if (!bytes) return preview;
    auto read = read_map_preview(*bytes);
    if (!read) return preview;
    preview.map_name = map_display_name(read->header, entry.save.path);
    // A stored thumbnail wins; the picture is built from the map only when there is none.
    if (!preview.thumbnail && read->map) {
        preview.thumbnail = radar_thumbnail(build_radar_image(*read->map));
    }
    return preview;
}

void open_saves_browser(App& app, bool load) {
    if (!load && !app.game()) return;
    // Built aside and moved in whole at the end, so no selection, typed name or armed delete
    // survives from an earlier opening.
    SavesBrowserState b;
    b.load_mode = load;
    std::vector<SaveEntry> own;
    if (app.saves_dir) {
        // A folder the game cannot read hides every own save: the player is
        // told, not shown a list that looks complete.
        if (auto listed = read_saves(*app.saves_dir)) {
            own = std::move(*listed);
        } else {
            b.message =
                tr_fmt(app.lang, "Cannot read the saves folder: %1", {listed.error().message()});
            b.message_is_error = true;
        }
    }
    if (load) {
        std::vector<SaveEntry> classic;
        // A failure here doesn't replace an earlier one about the own saves, and either list is
        // still shown when the other can't be read.
        if (auto listed = read_classic_saves(app.game_dir)) {
            classic = std::move(*listed);
        } else if (!b.message_is_error) {
            b.message =
                tr_fmt(app.lang, "Cannot read the saves folder: %1", {listed.error().message()});
            b.message_is_error = true;
        }
        b.entries = saved_games_in_order(std::move(own), std::move(classic));
    } else {
        for (SaveEntry& save : own)
            b.entries.push_back({std::move(save), false});
    }
    std::optional<SaveMeta> meta;
    // Without these details the name stays empty, which leaves the Save button disabled until
    // something is typed.
    if (!load) meta = app.current_save_meta(SaveKind::Manual);
    if (meta) {
        b.name = suggested_save_name(*meta);
        b.preview.meta = std::move(meta);
        b.preview.thumbnail = session_thumbnail(app);
    }
    // Only load mode starts with a row chosen. In save mode a chosen row would mean overwriting
    // it, so the suggested name stands until the player picks one.
    if (load && !b.entries.empty()) {
        b.selection = 0;
        b.preview = save_list_entry(b.entries.front());
    }
    app.saves_browser = std::move(b);
    app.overlay = OverlayWindow::SaveLoad;
    app.rebuild_ui();
}

// The result tells whether the name is known, not whether the browser opened: "save" without a
// running game returns true and opens nothing.
bool open_saves_browser_by_name(App& app, std::string_view name) {
    if (name != "save" && name != "load") return false;
    open_saves_browser(app, name == "load");
    return true;
}

void close_saves_browser(App& app) {
    app.overlay = OverlayWindow::None;
    app.rebuild_ui();
}

void saves_browser_select(App& app, std::uint64_t row) {
    if (!browser_open(app)) return;
    SavesBrowserState& b = app.saves_browser;
    // Stored even when past the end; the users of the selection check the bound themselves. The
    // preview and name are then left as they were.
    b.selection = static_cast<std::size_t>(row);
    b.delete_armed = false;
    b.message.reset();
    b.message_is_error = false;
    if (row < b.entries.size()) {
        b.preview = save_list_entry(b.entries[row]);
        // Picking a row in save mode takes over its name, so accepting will overwrite that save.
        if (!b.load_mode) b.name = b.entries[row].save.name;
    }
    app.rebuild_ui();
}

// True means the id belongs to the browser, even if the action had nothing to do, such as a list
// activation in save mode.
bool saves_browser_command(App& app, std::uint32_t id) {
    if (!browser_open(app)) return false;
    const bool load = app.saves_browser.load_mode;
    switch (id) {
        case SAVES_LIST_ID:
            if (load) load_selected_save(app);
            return true;
        case SAVES_ACCEPT_ID:
            if (load)
                load_selected_save(app);
            else
                save_from_browser(app);
            return true;
        case SAVES_DELETE_ID:
            delete_sequence(app);
            return true;
        case SAVES_CANCEL_ID:
            close_saves_browser(app);
            return true;
        default:
            return false;
    }
}

void saves_browser_accept(App& app) {
    saves_browser_command(app, SAVES_ACCEPT_ID);
}

void saves_browser_delete(App& app) {
    saves_browser_command(app, SAVES_DELETE_ID);
}

void saves_browser_type(App& app, std::string_view text) {
    SavesBrowserState& b = app.saves_browser;
    if (!browser_open(app) || b.load_mode) return;
    const std::string typed = filter_typed_text(text);
    if (typed.empty()) return;
    // Whole characters up to the limit, so a pasted run never passes it.
    std::u32string name = utf8_decode(b.name);
    // The limit counts decoded characters, not bytes. A name already at the limit takes nothing
    // more but isn't shortened.
    for (char32_t c : utf8_decode(typed)) {
        if (name.size() >= SAVE_NAME_MAX_CHARS) break;
        name.push_back(c);
    }
    b.name = utf8_encode(name);
    b.delete_armed = false;
    app.rebuild_ui();
}

void saves_browser_backspace(App& app) {
    SavesBrowserState& b = app.saves_browser;
    if (!browser_open(app) || b.load_mode) return;
    remove_last_char(b.name);
    b.delete_armed = false;
    app.rebuild_ui();
}

}  // namespace kelbo::game
