/*
 * Builds the game folder screen, lays it out and turns window input into queued actions. The
 * GameFolderScreen passed to the functions holds all the state. Keys and pointer input reach the
 * widget tree through game_folder_key and game_folder_input, and the tree's events go to
 * game_folder_events, which changes the selection or appends to screen.actions for the caller to
 * carry out. A rebuild replaces the tree and so every stored node index, while a refresh only
 * writes the current state into nodes that exist. Answers to a PickFolder action come back through
 * game_folder_picked or game_folder_picker_unavailable, and both are ignored unless the status is
 * Choosing.
 */
#include "game/state/first_run/first_run.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>

#include "game/install/user_dirs.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/text_input.hpp"
#include "game/settings/translation_catalog.hpp"
#include "ui/scale.hpp"
#include "ui/text/text_style.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBackdrop = 0xff1e1610;
constexpr std::uint32_t kTitle = 0xffc8e6f0;
constexpr std::uint32_t kGold = 0xff27a2c9;
constexpr std::uint32_t kBody = 0xffc8c0b9;
constexpr std::uint32_t kGood = 0xff93d3a9;
constexpr std::uint32_t kBad = 0xff8095ea;
constexpr std::uint32_t kFieldFill = 0xff121c24;
constexpr std::uint32_t kFieldText = 0xffc8e6f0;

// The canonical form when the file system resolves it, else the path itself.
fs::path canonical_or_same(const fs::path& path) {
    std::error_code ec;
    // The error_code overload keeps a folder that does not exist or cannot be read from throwing;
    // such a path is then compared and shown as it was given.
    auto resolved = fs::canonical(path, ec);
    return ec ? path : resolved;
}

// The width estimate of a text in units of the body size: wide characters
// (CJK and above) count fully, the others a little over half.
double text_em(std::string_view text) {
    double em = 0;
    // Counts characters, not bytes, so a multi-byte letter is not counted several times. Ten Latin
    // letters give 5.5, two CJK characters give 2.0.
    for (char32_t c : formats::utf8_decode(text))
        em += c >= 0x2E80 ? 1.0 : 0.55;
    return em;
}

ui::UiImage transparent_image() {
    ui::UiImage image;
    image.width = 16;
    image.height = 16;
    image.pixels.assign(16u * 16u * 4u, 0);
    return image;
}

// Builds a whole new skin around the badge, because the image id belongs to the list that the skin
// is built from. The requested size is recorded even when rendering failed, so a rebuild at the
// same size does not try again.
void render_illustration(GameFolderScreen& screen, std::uint32_t px) {
    auto image = render_game_folder_illustration(px);
    ui::UiImageList list;
    const auto id = list.add(image ? std::move(*image) : transparent_image());
    screen.pending_skin = ui::Skin::build(std::move(list), ui::game_folder_theme());
    screen.illustration_image = id;
    screen.illustration_size = px;
}

// Play only queues the choice: the event loop opens the folder first and
// keeps it in the settings only once it opened (`save_game_folder_choice`),
// so a folder that cannot open is never stored.
void play_step(GameFolderScreen& screen) {
    // Activating a list row also leads here, without passing the Play button's enabled flag, so
    // the selection and the row's completeness are checked again.
    if (!screen.selection || *screen.selection >= screen.candidates.size()) return;
    const auto& row = screen.candidates[*screen.selection];
    if (!row.complete()) return;
    // The folder is set in a copy. screen.config keeps its old folder until
    // save_game_folder_choice takes the copy over.
    Config chosen = screen.config;
    chosen.game_dir = row.path;
    screen.actions.push_back(folder_action::Play{row.path, std::move(chosen)});
}

// Where choosing starts: the selected row's folder, else the configured
// one, else the home folder.
std::optional<fs::path> choice_start(const GameFolderScreen& screen) {
    if (screen.selection && *screen.selection < screen.candidates.size())
        return screen.candidates[*screen.selection].path;
    if (screen.config.game_dir) return screen.config.game_dir;
    return screen.home;
}

bool path_field_focused(const GameFolderScreen& screen) {
    // The path_node test has to come before the comparison: with no field and nothing focused both
    // optionals are empty, and two empty optionals compare equal.
    return screen.typed_path && screen.path_node && screen.tree.focused == screen.path_node;
}

void choose_folder(GameFolderScreen& screen) {
    // One request at a time: while an answer is awaited, a further click queues nothing.
    if (screen.status.kind == GameFolderStatusKind::Choosing) return;
    // Known to have no dialog: the field stands in for it.
    if (screen.typed_path && screen.path_node) {
        screen.tree.focused = screen.path_node;
        refresh_game_folder_status(screen);
        return;
    }
    // Choosing is set together with the queued action because the answer is accepted only in this
    // state. The refresh below then disables Play and Choose until the answer arrives.
    screen.status = {GameFolderStatusKind::Choosing, {}, {}};
    screen.actions.push_back(folder_action::PickFolder{
        tr(screen.lang, "Select the Zembrook II folder"), choice_start(screen)});
    refresh_game_folder_status(screen);
}

// A folder chosen by the player, through the dialog or typed: the
// installation inside it when it holds exactly one, then its row (a new
// "Chosen by you" one when no row has it), selected.
void take_chosen_folder(GameFolderScreen& screen, const fs::path& folder) {
    fs::path chosen = canonical_or_same(folder);
    // Subfolders are looked at only when the folder itself lacks required files, and only one
    // level deep.
    if (!missing_game_files(chosen).empty()) {
        std::vector<fs::path> complete;
        std::error_code ec;
        // Both the opening and each step report through ec, so an unreadable folder ends the
        // search instead of throwing. The separate type_ec keeps one entry that cannot be examined
        // from stopping the loop.
        for (fs::directory_iterator it(chosen, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code type_ec;
            if (it->is_directory(type_ec) && missing_game_files(it->path()).empty())
                complete.push_back(it->path());
        }
        // With two or more complete subfolders the choice would be a guess, so the folder itself
        // is kept and its row reports the missing files. The same happens when there is none.
        if (complete.size() == 1) chosen = complete.front();
    }
    // Resolved once more because chosen may now be a subfolder, and that can be a symbolic link.
    // Both sides are compared in resolved form, so a listed folder reached by another route
    // selects its old row instead of adding a second one.
    const fs::path wanted = canonical_or_same(chosen);
    for (std::size_t row = 0; row < screen.candidates.size(); ++row) {
        if (same_path(canonical_or_same(screen.candidates[row].path), wanted)) {
            select_install_row(screen, row);
            refresh_game_folder_status(screen);
            return;
        }
    }
    // Inserting at the front moves every other row down by one, which leaves the index in
    // screen.selection pointing at the wrong row until row 0 is selected right after.
    screen.candidates.insert(screen.candidates.begin(),
                             InstallCandidate::make(chosen, InstallSource::ChosenByYou));
    select_install_row(screen, 0);
    refresh_game_folder_status(screen);
}

// The field's text as it fits a field `width` units wide at text size
// `size`: the end of a longer text after "...", and "_" where typing goes
// while the field has the focus.
std::string path_field_shown(std::string_view text, float width, float size, bool focused) {
    // A character is taken as 0.55 of the text size. Width 200 at size 15 gives 200 / 8.25, so 24
    // characters fit, 23 of them text when "_" is shown; a 30-character path then becomes "...",
    // its last 20 characters and "_". The minimum of 4 leaves room at 3 or more, so the unsigned
    // room - 3 below cannot wrap around.
    const auto fits = static_cast<std::size_t>(std::max(4.0f, std::floor(width / (size * 0.55f))));
    const std::size_t room = fits - (focused ? 1 : 0);
    std::u32string chars = utf8_decode(text);
    if (chars.size() > room) chars = U"..." + chars.substr(chars.size() - (room - 3));
    std::string shown = utf8_encode(chars);
    if (focused) shown += '_';
    return shown;
}

}  // namespace

std::string install_candidate_label(const Lang& lang, const InstallCandidate& candidate) {
    std::string label = path_utf8(candidate.path.lexically_normal().make_preferred());
    // A normalised path keeps its trailing separator, so "/games/z2/" is shown as "/games/z2". The
    // size test leaves a lone "/" alone.
    if (label.size() > 1 && (label.back() == '/' || label.back() == '\\')) label.pop_back();
    label += "   -   ";
    label += tr(lang, install_source_label(candidate.source));
    if (!candidate.complete()) label += "   (" + tr(lang, "incomplete") + ")";
    return label;
}

GameFolderScreen game_folder_screen(GameFolderParams params, std::uint32_t width,
                                    std::uint32_t height, double scale_factor,
                                    const EnvLookup& env) {
    GameFolderScreen screen;
    // The configured language comes first, then the system's, then "en". The stream below is local
    // and dropped, so whatever the translation loading writes to it is not shown.
    std::string locale =
        params.config.language ? *params.config.language : system_locale(env).value_or("en");
    std::ostringstream quiet;
    screen.lang = Lang::create(std::nullopt, load_translation_catalog(translation_dir(env), quiet),
                               locale, quiet);

    // This reads params.config.game_dir, as the language and scale steps read other settings, so
    // all of them must stay above the line that moves params.config into the screen.
    const SearchRoots roots =
        params.search_roots ? std::move(*params.search_roots)
                            : install_search_roots(params.config.game_dir, system_detect_host());
    screen.candidates = detect_install(roots);

    screen.ui_scale = params.config.ui_scale ? ui::snap_ui_scale(*params.config.ui_scale)
                                             : ui::ui_scale_from_scale_factor(scale_factor);
    screen.window_width = std::max<std::uint32_t>(width, 1);
    screen.window_height = std::max<std::uint32_t>(height, 1);
    screen.config = std::move(params.config);
    screen.config_path = std::move(params.config_path);
    if (screen.config_path) screen.damaged_copy = damaged_settings_copy(*screen.config_path);
    screen.opened_from_game = params.opened_from_game;
    screen.home = profile_dir(env);

    // The first complete row in detection order starts out selected. Without one there is no
    // selection and the status stays Idle. This comes before the rebuild, whose refresh fills the
    // list and the buttons from the selection.
    const auto complete = std::find_if(screen.candidates.begin(), screen.candidates.end(),
                                       [](const auto& c) { return c.complete(); });
    if (complete != screen.candidates.end())
        select_install_row(screen, static_cast<std::size_t>(complete - screen.candidates.begin()));
    rebuild_game_folder_screen(screen);
    return screen;
}

void select_install_row(GameFolderScreen& screen, std::size_t row) {
    // Only the state changes here; the labels and buttons follow when the caller refreshes. A row
    // outside the list leaves both selection and status as they were.
    if (row >= screen.candidates.size()) return;
    screen.selection = row;
    const auto& candidate = screen.candidates[row];
    screen.status = candidate.complete()
                        ? GameFolderStatus{GameFolderStatusKind::LooksGood, {}, {}}
                        : GameFolderStatus{GameFolderStatusKind::Missing, candidate.missing, {}};
}

// Lays everything out in units of the interface scale; only the badge is sized in pixels. A 1280 x
// 720 window at scale 100 gives a panel of 780 x 696. At scale 200 it is 616 x 336, which is below
// 420 and so takes the narrow layout with smaller text and no badge.
void rebuild_game_folder_screen(GameFolderScreen& screen) {
    const float s = static_cast<float>(screen.ui_scale) / 100.0f;
    const float pw =
        std::clamp(static_cast<float>(screen.window_width) / s - 24.0f, 240.0f, 780.0f);
    const float ph =
        std::clamp(static_cast<float>(screen.window_height) / s - 24.0f, 240.0f, 720.0f);
    const bool narrow = ph < 420.0f;

    const float f = narrow ? 0.0f : std::clamp(0.22f * ph, 56.0f, 150.0f);
    if (f > 0) {
        // The badge is rendered at its size on screen: 150 units at scale 200 make 300 pixels. The
        // clamp keeps the value within what the cast can hold, and an unchanged size skips the
        // work of a new skin.
        const double scaled = std::round(static_cast<double>(f) * s);
        const auto px = static_cast<std::uint32_t>(std::clamp(
            scaled, 16.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
        if (px != screen.illustration_size) render_illustration(screen, px);
    } else if (!screen.illustration_image) {
        // A screen that opens narrow still needs its skin to be drawn at all.
        render_illustration(screen, 16);
    }

    const float T = narrow ? 24.0f : 34.0f;
    const float S = narrow ? 14.0f : 18.0f;
    const float B = narrow ? 13.0f : 15.0f;
    const float K = narrow ? 30.0f : 38.0f;
    const float Lh = std::round(1.25f * B);
    const float pad = std::clamp(0.045f * pw, 10.0f, 28.0f);
    const float iw = pw - 2.0f * pad;

    // Focus is noted before the tree is replaced, since the node indexes compared here belong to
    // the old one. The first build counts as list focus, so the keyboard works on the list from
    // the start.
    const bool list_had_focus =
        !screen.built || (screen.list_node && screen.tree.focused == screen.list_node);
    const bool path_had_focus = screen.built && path_field_focused(screen);

    ui::UiTree tree(screen.ui_scale);
    tree.add_root(ui::Panel{{ui::PanelFillKind::Solid, kBackdrop}},
                  ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
    const auto panel = tree.add_root(ui::Panel{{ui::PanelFillKind::Frame, 0}},
                                     ui::Placement{0, 0, pw, ph, ui::Anchor::Centre});
    auto at = [&](float y, float h) { return ui::Placement{pad, y, iw, h, ui::Anchor::TopLeft}; };

    float y = pad;
    if (f > 0 && screen.illustration_image) {
        tree.add_child(panel, ui::Image{{}, *screen.illustration_image},
                       ui::Placement{0, pad, f, f, ui::Anchor::Top});
        y = pad + f + 6.0f;
    }
    const float title_h = std::round(1.25f * T);
    tree.add_child(
        panel, ui::Label{"Zembrook II", ui::text_style(4, T), kTitle, false, ui::TextAlign::Centre},
        at(y, title_h));
    y += title_h;
    const float subtitle_h = std::round(1.25f * S);
    tree.add_child(panel,
                   ui::Label{tr(screen.lang, "Game folder"), ui::text_style(3, S), kGold, false,
                             ui::TextAlign::Centre},
                   at(y, subtitle_h));
    y += subtitle_h + 8.0f;
    const std::string description =
        tr(screen.lang,
           "kelbo needs the files of your own copy of Zembrook II Aurex. Pick its folder below or "
           "browse for it; nothing is copied or changed there.");
    // Estimates how many lines the wrapped description needs, as the widgets below are placed by
    // hand. A text of 100 Latin letters at size 15 is 825 units wide; in a row of 724 that makes 2
    // lines, and with a line height of 19 a box of 42.
    const double em = static_cast<double>(B) * text_em(description);
    const float lines =
        std::max(1.0f, static_cast<float>(std::ceil(em / std::max(static_cast<double>(iw), 1.0))));
    const float description_h = lines * Lh + 4.0f;
    tree.add_child(panel,
                   ui::Label{description, ui::text_style(8, B), kBody, true, ui::TextAlign::Centre},
                   at(y, description_h));
    y += description_h + 10.0f;
    tree.add_child(panel,
                   ui::Label{tr(screen.lang, "Installations found"), ui::text_style(2, 13.0f),
                             kTitle, false, ui::TextAlign::Left},
                   at(y, 16.0f));
    y += 20.0f;

    // From here the rows are placed upwards from the panel's bottom edge, and the list gets what
    // is left, at least 40 units. With a panel height of 696, padding 28 and button height 38, the
    // buttons start at 630 and a two-line status at 580; with the path field at 584, the status
    // moves up to 534.
    const float by = ph - pad - K;
    const float bw = std::clamp((iw - 20.0f) / 3.0f, 90.0f, 210.0f);
    // The path field sits over the buttons, under the status line that says
    // what to type.
    const float field_y = by - 8.0f - K;
    // A damaged settings file adds a warning under the status text, so the box doubles from two
    // lines to four.
    const float status_h = (screen.damaged_copy ? 4.0f : 2.0f) * Lh + 4.0f;
    const float status_y = (screen.typed_path ? field_y : by) - 8.0f - status_h;
    ui::List list;
    list.style = ui::text_style(8, B);
    list.row_height = std::round(1.9f * B);
    list.id = FOLDER_LIST_ID;
    screen.list_node =
        tree.add_child(panel, std::move(list), at(y, std::max(status_y - 8.0f - y, 40.0f)));
    screen.status_node =
        tree.add_child(panel, ui::Label{"", ui::text_style(8, B), kBody, true, ui::TextAlign::Left},
                       at(status_y, status_h));

    auto button = [&](std::string text, std::uint32_t id) {
        return ui::Button{std::move(text), ui::kNoShortcut, ui::text_style(2, B), id, true};
    };
    // These still hold indexes into the old tree. Left in place when no field is built, they would
    // make a refresh address unrelated nodes.
    screen.path_node.reset();
    screen.path_text_node.reset();
    screen.path_ok_node.reset();
    if (screen.typed_path) {
        // A dark box with the text, under a hotspot that takes clicks and
        // the keyboard focus.
        const float fw = iw - bw - 10.0f;
        const auto box = tree.add_child(panel, ui::Panel{{ui::PanelFillKind::Solid, kFieldFill}},
                                        ui::Placement{pad, field_y, fw, K, ui::Anchor::TopLeft});
        screen.path_text_node = tree.add_child(
            box, ui::Label{"", ui::text_style(8, B), kFieldText, false, ui::TextAlign::Left},
            ui::Placement{8.0f, (K - Lh) / 2.0f, fw - 16.0f, Lh, ui::Anchor::TopLeft});
        screen.path_node = tree.add_child(box, ui::Hotspot{FOLDER_PATH_ID, false, true},
                                          ui::Placement{0, 0, 0, 0, ui::Anchor::Fill});
        screen.path_ok_node =
            tree.add_child(panel, button(tr(screen.lang, "OK"), FOLDER_PATH_OK_ID),
                           ui::Placement{pad + iw - bw, field_y, bw, K, ui::Anchor::TopLeft});
    }
    screen.choose_node =
        tree.add_child(panel, button(tr(screen.lang, "Choose folder..."), FOLDER_CHOOSE_ID),
                       ui::Placement{pad, by, bw, K, ui::Anchor::TopLeft});
    tree.add_child(
        panel, button(tr(screen.lang, screen.opened_from_game ? "Back" : "Quit"), FOLDER_LEAVE_ID),
        ui::Placement{pad + iw - 2.0f * bw - 10.0f, by, bw, K, ui::Anchor::TopLeft});
    screen.play_node = tree.add_child(panel, button(tr(screen.lang, "Play"), FOLDER_PLAY_ID),
                                      ui::Placement{pad + iw - bw, by, bw, K, ui::Anchor::TopLeft});

    // Has to be copied before the next line, which overwrites the old tree.
    tree.pointer = screen.tree.pointer;
    screen.tree = std::move(tree);
    screen.built = true;
    // Uses the new node indexes, and comes before the refresh because that asks path_field_focused
    // whether to draw the "_". A focus that was on neither the list nor the field is not restored.
    screen.tree.focused = list_had_focus   ? screen.list_node
                          : path_had_focus ? screen.path_node
                                           : std::nullopt;
    refresh_game_folder_status(screen);
    screen.tree.layout(screen.window_width, screen.window_height);
}

// Writes status, selection, rows and button states into the existing nodes. It has to run after a
// change to any of these, to the typed path or to the field's focus. It adds no nodes, so a path
// field that has just become available needs a rebuild instead.
void refresh_game_folder_status(GameFolderScreen& screen) {
    std::string text;
    std::uint32_t color = kBody;
    switch (screen.status.kind) {
        case GameFolderStatusKind::Idle:
            text = tr(screen.lang,
                      screen.candidates.empty()
                          ? "No installation found. Choose the folder yourself."
                          : "Pick an installation from the list or choose the folder yourself.");
            break;
        case GameFolderStatusKind::Choosing:
            text = tr(screen.lang, "Choosing a folder...");
            break;
        case GameFolderStatusKind::LooksGood:
            text = tr(screen.lang, "Looks good: this is a Zembrook II install.");
            color = kGood;
            break;
        case GameFolderStatusKind::Missing: {
            std::string names;
            // Walking the table of required files, not status.missing, lists the names in table
            // order whatever the order of the missing list.
            for (auto required : GAME_DIR_REQUIRED_FILES) {
                if (std::find(screen.status.missing.begin(), screen.status.missing.end(),
                              required) == screen.status.missing.end())
                    continue;
                if (!names.empty()) names += ", ";
                names += required;
            }
            text = tr_fmt(screen.lang, "Not a usable install. Missing: %1", {names});
            color = kBad;
            break;
        }
        case GameFolderStatusKind::Failed:
            text = screen.status.text;
            color = kBad;
            break;
    }
    if (screen.damaged_copy && screen.config_path) {
        text += '\n';
        text += tr_fmt(screen.lang,
                       "%1 does not read as settings: Play keeps it as %2 and writes a new one.",
                       {path_utf8(*screen.config_path), path_utf8(*screen.damaged_copy)});
        // The green of a usable folder would hide the warning.
        if (color == kGood) color = kBody;
    }
    const bool choosing = screen.status.kind == GameFolderStatusKind::Choosing;
    if (screen.status_node)
        if (auto* label = std::get_if<ui::Label>(&screen.tree.node(*screen.status_node).widget)) {
            label->text = std::move(text);
            label->color = color;
        }
    if (screen.list_node)
        if (auto* list = std::get_if<ui::List>(&screen.tree.node(*screen.list_node).widget)) {
            list->items.clear();
            for (const auto& candidate : screen.candidates)
                list->items.push_back(install_candidate_label(screen.lang, candidate));
            list->selection = screen.selection;
        }
    // Play is off while a folder is being chosen, because the answer may change the selected row.
    const bool playable = screen.selection && *screen.selection < screen.candidates.size() &&
                          screen.candidates[*screen.selection].complete() && !choosing;
    if (screen.play_node)
        if (auto* play = std::get_if<ui::Button>(&screen.tree.node(*screen.play_node).widget))
            play->enabled = playable;
    if (screen.choose_node)
        if (auto* choose = std::get_if<ui::Button>(&screen.tree.node(*screen.choose_node).widget))
            choose->enabled = !choosing;
    if (screen.typed_path && screen.path_text_node && screen.path_node)
        if (auto* field = std::get_if<ui::Label>(&screen.tree.node(*screen.path_text_node).widget))
            field->text = path_field_shown(*screen.typed_path,
                                           screen.tree.node(*screen.path_text_node).placement.w,
                                           field->style.size, path_field_focused(screen));
    if (screen.typed_path && screen.path_ok_node)
        if (auto* ok = std::get_if<ui::Button>(&screen.tree.node(*screen.path_ok_node).widget))
            ok->enabled = !trim_white_space(*screen.typed_path).empty() && !choosing;
}

void resize_game_folder_screen(GameFolderScreen& screen, std::uint32_t width,
                               std::uint32_t height) {
    // The same minimum as in game_folder_screen, so a reported size of 0 is compared as 1 and
    // repeated zeros cause no further rebuilds.
    width = std::max<std::uint32_t>(width, 1);
    height = std::max<std::uint32_t>(height, 1);
    if (width == screen.window_width && height == screen.window_height) return;
    screen.window_width = width;
    screen.window_height = height;
    rebuild_game_folder_screen(screen);
}

void scale_game_folder_screen(GameFolderScreen& screen, double scale_factor) {
    if (screen.config.ui_scale) return;
    const std::uint32_t scale = ui::ui_scale_from_scale_factor(scale_factor);
    if (scale == screen.ui_scale) return;
    screen.ui_scale = scale;
    rebuild_game_folder_screen(screen);
}

// The path field gets the key first when it has the focus. Tab, and keys that typed no text, such
// as the arrows, go on to the second switch, which turns them into the tree's named keys; a key
// with no match there is dropped.
void game_folder_key(GameFolderScreen& screen, KeyCode key, bool pressed, bool repeat,
                     const std::optional<std::string>& text) {
    if (!pressed) return;
    if (path_field_focused(screen)) {
        switch (key) {
            case KeyCode::Backspace:
                remove_last_char(*screen.typed_path);
                refresh_game_folder_status(screen);
                return;
            case KeyCode::Enter:
            case KeyCode::NumpadEnter:
                if (!repeat) game_folder_path_ok(screen);
                return;
            case KeyCode::Escape:
                // Out of the field only: a slip while typing must not end the run.
                if (!repeat) {
                    screen.tree.focused = screen.list_node;
                    refresh_game_folder_status(screen);
                }
                return;
            case KeyCode::Tab:
                break;
            default:
                // A key that typed text ends here in either case. A space therefore goes into the
                // path and does not reach the tree as NamedKey::Space.
                if (text && append_within_bytes(*screen.typed_path, *text, FOLDER_PATH_MAX_BYTES)) {
                    refresh_game_folder_status(screen);
                    return;
                }
                if (text) return;  // typed, but nothing kept (the field is full)
                break;
        }
    }
    std::optional<ui::NamedKey> named;
    switch (key) {
        case KeyCode::Enter:
        case KeyCode::NumpadEnter:
            named = ui::NamedKey::Enter;
            break;
        case KeyCode::Space:
            named = ui::NamedKey::Space;
            break;
        case KeyCode::Tab:
            // screen.shift is only read here, so the caller has to bring it up to date before the
            // Tab press arrives.
            named = screen.shift ? ui::NamedKey::BackTab : ui::NamedKey::Tab;
            break;
        case KeyCode::ArrowUp:
            named = ui::NamedKey::Up;
            break;
        case KeyCode::ArrowDown:
            named = ui::NamedKey::Down;
            break;
        case KeyCode::PageUp:
            named = ui::NamedKey::PageUp;
            break;
        case KeyCode::PageDown:
            named = ui::NamedKey::PageDown;
            break;
        case KeyCode::Home:
            named = ui::NamedKey::Home;
            break;
        case KeyCode::End:
            named = ui::NamedKey::End;
            break;
        case KeyCode::Escape:
            // Skipping repeats also covers Escape held down in the path field: the first press
            // moves the focus to the list, the repeats then arrive here, and without the test they
            // would leave the screen.
            if (!repeat) screen.actions.push_back(folder_action::Leave{});
            return;
        default:
            return;
    }
    game_folder_input(screen, ui::input::Key{*named});
}

void game_folder_input(GameFolderScreen& screen, const ui::UiInput& input) {
    const std::optional<ui::NodeIndex> focused = screen.tree.focused;
    const std::vector<ui::UiEvent> events = screen.tree.handle_input(input);
    // The path field shows where typing goes only while it has the focus.
    if (screen.tree.focused != focused) refresh_game_folder_status(screen);
    game_folder_events(screen, events);
}

void game_folder_events(GameFolderScreen& screen, const std::vector<ui::UiEvent>& events) {
    // Events are handled in order, so a Changed followed by an Activated in the same batch selects
    // the new row before it is played.
    for (const auto& event : events) {
        if (event.kind == ui::UiEventKind::Changed && event.id == FOLDER_LIST_ID) {
            select_install_row(screen, static_cast<std::size_t>(event.value));
            refresh_game_folder_status(screen);
        } else if (event.kind == ui::UiEventKind::Activated) {
            if (event.id == FOLDER_LIST_ID || event.id == FOLDER_PLAY_ID)
                play_step(screen);
            else if (event.id == FOLDER_CHOOSE_ID)
                choose_folder(screen);
            else if (event.id == FOLDER_LEAVE_ID)
                screen.actions.push_back(folder_action::Leave{});
            else if (event.id == FOLDER_PATH_OK_ID)
                game_folder_path_ok(screen);
        }
    }
}

void game_folder_picked(GameFolderScreen& screen, std::optional<fs::path> folder) {
    if (screen.status.kind != GameFolderStatusKind::Choosing) return;
    // Back to Idle, so that another answer is ignored. After a cancel, a selected row gets its own
    // verdict back below; with no selection the Idle text is shown.
    screen.status = {};
    if (!folder) {
        if (screen.selection) select_install_row(screen, *screen.selection);
        refresh_game_folder_status(screen);
        return;
    }
    take_chosen_folder(screen, *folder);
}

bool save_game_folder_choice(GameFolderScreen& screen, const Config& chosen) {
    if (screen.config_path) {
        // Saving comes before anything in the screen changes: when it fails, screen.config still
        // holds the previous settings. Without a config_path nothing is written, and the choice
        // lasts only as long as the screen's copy.
        if (auto saved = chosen.save(*screen.config_path); !saved) {
            screen.status = {
                GameFolderStatusKind::Failed,
                {},
                tr_fmt(screen.lang, "Cannot save the choice: %1", {saved.error().message()})};
            refresh_game_folder_status(screen);
            return false;
        }
    }
    screen.config = chosen;
    // The damaged file, if any, was kept aside and replaced.
    if (screen.config_path) screen.damaged_copy = damaged_settings_copy(*screen.config_path);
    refresh_game_folder_status(screen);
    return true;
}

void game_folder_picker_unavailable(GameFolderScreen& screen) {
    if (screen.status.kind != GameFolderStatusKind::Choosing) return;
    screen.status = {GameFolderStatusKind::Failed, {}, tr(screen.lang, NO_FOLDER_DIALOG)};
    // Runs only while there is no typed path yet, so text already typed is not overwritten.
    if (!screen.typed_path) {
        // Typing goes on from where the dialog would have started.
        std::string start;
        if (const std::optional<fs::path> folder = choice_start(screen)) {
            start = path_utf8(folder->lexically_normal().make_preferred());
            // The added separator lets the player type a subfolder's name straight away:
            // "/home/games" becomes "/home/games/".
            if (!start.empty() && start.back() != '/' && start.back() != '\\')
                start += static_cast<char>(fs::path::preferred_separator);
        }
        screen.typed_path = std::move(start);
        rebuild_game_folder_screen(screen);
    }
    // Set after the rebuild, which creates path_node and would not have given it the focus. The
    // refresh that follows draws the "_" in the field.
    screen.tree.focused = screen.path_node;
    refresh_game_folder_status(screen);
}

void game_folder_path_ok(GameFolderScreen& screen) {
    // Enter in the field calls this directly, whatever the OK button's enabled flag says, so the
    // state and the blank text are checked here too.
    if (!screen.typed_path || screen.status.kind == GameFolderStatusKind::Choosing) return;
    const std::string text = trim_white_space(*screen.typed_path);
    if (text.empty()) return;
    take_chosen_folder(screen, typed_folder_path(text, screen.home));
    // With the focus on Play, the next Enter starts the game. For an incomplete folder the focus
    // stays where it was, so the path can be corrected. The refresh below removes the "_" once the
    // field has lost the focus.
    if (screen.status.kind == GameFolderStatusKind::LooksGood)
        screen.tree.focused = screen.play_node;
    refresh_game_folder_status(screen);
}

fs::path typed_folder_path(std::string_view text, const std::optional<fs::path>& home) {
    std::string path = trim_white_space(text);
    // The length test keeps a lone quote from being taken as both ends of a pair. Blanks inside
    // the quotes are trimmed as well, and since this comes before the "~" test, a quoted "~/z2"
    // also starts from the home folder.
    if (path.size() >= 2 && (path.front() == '"' || path.front() == '\'') &&
        path.back() == path.front())
        path = trim_white_space(std::string_view(path).substr(1, path.size() - 2));
    // Only "~" alone or before a separator is replaced; "~/z2" becomes z2 inside the home folder,
    // and "~/" the home folder itself. A name such as "~z2" is an ordinary path, and so is any "~"
    // while the home folder is unknown.
    if (home && (path == "~" || path.starts_with("~/") || path.starts_with("~\\"))) {
        const std::string rest = path.size() > 2 ? path.substr(2) : std::string{};
        return rest.empty() ? *home : *home / path_from_utf8(rest);
    }
    return path_from_utf8(path);
}

}  // namespace kelbo::game
