// The New Map window: its form, its drawing and its clicks, with the relief
// of a PCX image; see editor_file_windows.hpp.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "formats/images/pcx.hpp"
#include "game/app/app.hpp"
#include "game/app/app_rebuild.hpp"
#include "game/saves/read_file.hpp"
#include "game/settings/lang.hpp"
#include "game/state/editor/editor_file_windows.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/editor/modals/editor_modals.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t FORM_NOTE_COLOUR = rgba(180, 170, 142, 255);
constexpr std::uint32_t FORM_VALUE_COLOUR = rgba(238, 228, 200, 255);

// The four step buttons use consecutive ids: width down, width up, height down, height up (7340 to
// 7343). new_map_command relies on this order: even ids step down, odd ids step up, and the first
// pair belongs to the width.
constexpr std::uint32_t WIDTH_DOWN_ID = 7340;
constexpr std::uint32_t HEIGHT_UP_ID = 7343;
// Terrain choice i answers as 7350 + i. The range has to end before FROM_IMAGE_ID, 16 ids further
// on, because new_map_command tests the terrain range first.
constexpr std::uint32_t FIRST_TERRAIN_ID = 7350;
constexpr std::uint32_t FROM_IMAGE_ID = 7366;
constexpr std::uint64_t SIDE_MIN = 20;
constexpr std::uint64_t SIDE_MAX = 500;
constexpr std::uint64_t SIDE_STEP = 10;
// A terrain type, not a position in the form's choice list; it goes to new_editor_map in the place
// where the From Scratch path passes editor_terrain_id(form.base_terrain).
constexpr std::uint8_t IMAGE_BASE_TERRAIN = 6;
// A relief picture is small; a file past this is not one.
constexpr std::uint64_t PCX_MAX_BYTES = 64ull << 20;

// Puts an edited copy of the form back as the open window and rebuilds, so the change shows.
// Without a game session there is nowhere to keep it, and just the rebuild happens.
void store_form(App& app, NewMapModal form) {
    if (GameSession* g = app.game()) set_editor_modal(*g, std::move(form));
    app.rebuild_ui();
}

// Drops the window together with the field focus, so the focus does not outlive the form it
// belonged to.
void close_form(App& app) {
    if (GameSession* g = app.game(); g && g->editor) {
        g->editor->modal.reset();
        g->editor->focused_field = 0;
    }
    app.rebuild_ui();
}

// The blanks are spelled out, so the result depends on neither the locale nor the sign of char. A
// text of blanks alone becomes empty, which find_image takes as no image.
std::string trimmed_text(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    // The empty test has to come first, since front() on an empty view is undefined.
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// An unreadable file and a failed decode both give nullopt; callers cannot tell them apart.
std::optional<formats::PcxImage> read_pcx(const fs::path& path) {
    auto bytes = read_file(path, PCX_MAX_BYTES);
    if (!bytes) return std::nullopt;
    auto image = formats::pcx_decode(*bytes);
    if (!image) return std::nullopt;
    // Dereferencing gives an lvalue, so without the move the decoded picture would be copied.
    return std::move(*image);
}

// The image under the typed name, else, for a relative name that does not
// climb out with "..", under the game folder.
std::optional<formats::PcxImage> find_image(const App& app, std::string_view typed) {
    const fs::path name = fs::path(trimmed_text(typed));
    if (name.empty()) return std::nullopt;
    if (auto image = read_pcx(name)) return image;
    // Appending a path with a root can replace game_dir instead of extending it, so such a name
    // gets no second try.
    if (name.is_absolute() || name.has_root_name()) return std::nullopt;
    // The test goes by whole path components: "maps/../a.pcx" stops here, while "a..b.pcx" goes
    // on.
    for (const fs::path& part : name)
        if (part == "..") return std::nullopt;
    return read_pcx(app.game_dir / name);
}

// Reads the picture first, then closes the window, builds the flat map and lays the relief on it.
// The import needs the new map in place, so it comes last.
void from_image(App& app, const NewMapModal& form) {
    const std::optional<formats::PcxImage> image = find_image(app, form.image_file);
    close_form(app);
    if (!image) {
        // The user's entries are not kept: the window opens afresh.
        editor_new_map_dialog(app);
        editor_set_status(
            app, tr(app.lang, "The image could not be read (an indexed or 24-bit PCX is needed)."),
            false);
        // Opening the dialog has already rebuilt the UI, but before the status was set; this
        // second rebuild takes the status in.
        app.rebuild_ui();
        return;
    }
    const std::int32_t scale = new_map_height_scale(form.height_scale_text);
    // The relief replaces the heights of a plain map of one terrain; the
    // chosen base terrain is not used.
    if (!new_editor_map(app, static_cast<std::uint32_t>(form.width),
                        static_cast<std::uint32_t>(form.height), IMAGE_BASE_TERRAIN, form.name)) {
        app.rebuild_ui();
        return;
    }
    // The session is looked up after new_editor_map, so no pointer from before the new map is used
    // here.
    if (GameSession* g = app.game(); g && g->editor) {
        g->world.editor_import_image(*image, scale);
        // The import changes the heights under both views, so each is marked for redrawing.
        g->editor->scene_redraw = true;
        g->editor->minimap_redraw = true;
    }
    app.rebuild_ui();
}

}  // namespace

// The whole text is checked before it is cut: "25000" gives 2500, but "1234x" gives 100 although
// its first four characters are digits. The result lies in 0 to 9999. Empty text needs its own
// test because all_of is true for it.
std::int32_t new_map_height_scale(std::string_view text) {
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return 100;
    // Four digits cannot overflow an int32, so from_chars succeeds on what the check above let
    // through.
    const std::string_view digits = text.substr(0, 4);
    std::int32_t value = 100;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// Sets the translated name alone; the other fields keep the defaults of NewMapModal.
NewMapModal new_map_form(const Lang& lang) {
    NewMapModal form;
    form.name = tr(lang, "New map");
    return form;
}

void editor_new_map_dialog(App& app) {
    GameSession* g = app.game();
    if (!g || !g->editor) return;
    g->editor->modal = new_map_form(app.lang);
    g->editor->focused_field = 1;
    app.rebuild_ui();
}

void draw_new_map(const ModalLayout& layout, const Lang& lang, const NewMapModal& form) {
    // Dividing by the scale gives the window's size in unscaled units, in which the positions
    // below are written.
    const float w = layout.width / layout.scale;
    const float h = layout.height / layout.scale;
    modal_title(layout, tr(lang, "New Map"));
    modal_label(layout, 20, 44, 90, tr(lang, "Name"), FORM_NOTE_COLOUR);
    modal_text_field(layout, 120, 44, w - 140, form.name, 0);
    const std::pair<std::string_view, std::uint64_t> sides[] = {{"Width", form.width},
                                                                {"Height", form.height}};
    // Row k takes ids 7340 + 2k and 7341 + 2k, so the height row (k = 1) gets 7342 and 7343, as
    // new_map_command expects.
    for (std::uint32_t k = 0; k < 2; ++k) {
        const float y = 78 + 30 * static_cast<float>(k);
        modal_label(layout, 20, y, 90, tr(lang, sides[k].first), FORM_NOTE_COLOUR);
        modal_button(layout, 120, y, 40, "-10", WIDTH_DOWN_ID + 2 * k);
        modal_label(layout, 166, y, 60, std::to_string(sides[k].second), FORM_VALUE_COLOUR);
        modal_button(layout, 230, y, 40, "+10", WIDTH_DOWN_ID + 2 * k + 1);
    }
    modal_label(layout, 20, 138, 120, tr(lang, "Base terrain"), FORM_NOTE_COLOUR);
    // Four columns share the width left by a margin of 20 on each side; each toggle is 4 narrower
    // than its column to leave a gap.
    const float column = (w - 40) / 4;
    for (std::uint32_t i = 0; i < EDITOR_TERRAIN_IDS.size(); ++i)
        modal_toggle(layout, 20 + static_cast<float>(i % 4) * column,
                     166 + 28 * static_cast<float>(i / 4), column - 4,
                     editor_terrain_name(lang, EDITOR_TERRAIN_IDS[i]), FIRST_TERRAIN_ID + i,
                     form.base_terrain == i);
    modal_label(layout, 20, 286, 150, tr(lang, "Image file"), FORM_NOTE_COLOUR);
    modal_text_field(layout, 180, 286, w - 200, form.image_file, 44);
    modal_label(layout, 20, 318, 150, tr(lang, "Height scale (1 to 2000)"), FORM_NOTE_COLOUR);
    modal_text_field(layout, 180, 318, 80, form.height_scale_text, 45);
    modal_buttons(layout, tr(lang, "From Scratch"), lng_text(lang, 454, "Cancel"));
    modal_button(layout, 14, h - 38, 150, tr(lang, "From Image"), FROM_IMAGE_ID);
}

// Applies one click to the form. The form comes by value, so it stays readable after close_form
// has destroyed the stored window.
void new_map_command(App& app, std::uint32_t id, NewMapModal form) {
    if (id >= WIDTH_DOWN_ID && id <= HEIGHT_UP_ID) {
        std::uint64_t& side = id < WIDTH_DOWN_ID + 2 ? form.width : form.height;
        // Capping before the step keeps the addition from overflowing, and an oversized side steps
        // from the limit: 900 with "-10" gives 490.
        const std::uint64_t from = std::min(side, SIDE_MAX);
        // The sides are unsigned: 5 - 10 would wrap to a huge number and be clamped to 500, so a
        // side below one step goes to 0 and then up to SIDE_MIN.
        const std::uint64_t stepped =
            id % 2 == 0 ? (from >= SIDE_STEP ? from - SIDE_STEP : 0) : from + SIDE_STEP;
        // Holds the ends: 500 + 10 stays 500, and 20 - 10 stays 20.
        side = std::min(std::max(stepped, SIDE_MIN), SIDE_MAX);
        store_form(app, std::move(form));
    } else if (id >= FIRST_TERRAIN_ID && id < FIRST_TERRAIN_ID + EDITOR_TERRAIN_IDS.size()) {
        // The form keeps the position in EDITOR_TERRAIN_IDS; editor_terrain_id turns it into a
        // terrain type when the map is made.
        form.base_terrain = id - FIRST_TERRAIN_ID;
        store_form(app, std::move(form));
    } else if (id == MODAL_SECONDARY_ID) {
        close_form(app);
    } else if (id == MODAL_PRIMARY_ID) {
        // Closed before the map is built, so the window is gone whether or not that succeeds.
        close_form(app);
        // A failure is the status text, over the map that stays open.
        (void)new_editor_map(app, static_cast<std::uint32_t>(form.width),
                             static_cast<std::uint32_t>(form.height),
                             editor_terrain_id(form.base_terrain), form.name);
        app.rebuild_ui();
    } else if (id == FROM_IMAGE_ID) {
        from_image(app, form);
    } else {
        // An id with no action of its own stores the form as it came and leaves the window open.
        store_form(app, std::move(form));
    }
}

}  // namespace kelbo::game
