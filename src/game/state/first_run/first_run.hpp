#pragma once
// The game-folder screen: the installations detection found, a folder
// chooser, Play and Quit (Back when it is opened over a running game). It is
// a small application of its own with its own tree, translations and skin;
// the event loop feeds it window input and carries out the actions it queues.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "game/install/environment.hpp"
#include "game/install/install_detect.hpp"
#include "game/settings/config.hpp"
#include "game/settings/key_names.hpp"
#include "game/settings/lang.hpp"
#include "ui/skin.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct GameFolderParams {
    Config config;
    std::optional<std::filesystem::path> config_path;
    std::optional<SearchRoots> search_roots;  // none: computed for this machine
    bool opened_from_game = false;
};

enum class GameFolderStatusKind : std::uint8_t { Idle, Choosing, LooksGood, Missing, Failed };

struct GameFolderStatus {
    GameFolderStatusKind kind = GameFolderStatusKind::Idle;
    std::vector<std::string> missing;  // Missing: the names, in table order
    std::string text;                  // Failed: the finished message
    friend bool operator==(const GameFolderStatus&, const GameFolderStatus&) = default;
};

namespace folder_action {
struct PickFolder {
    std::string title;
    std::optional<std::filesystem::path> start;
};
struct Play {
    std::filesystem::path folder;
    Config config;
};
struct Leave {};
}  // namespace folder_action

using GameFolderAction =
    std::variant<folder_action::PickFolder, folder_action::Play, folder_action::Leave>;

// The widget ids of the screen.
inline constexpr std::uint32_t FOLDER_LIST_ID = 1;
inline constexpr std::uint32_t FOLDER_CHOOSE_ID = 2;
inline constexpr std::uint32_t FOLDER_PLAY_ID = 3;
inline constexpr std::uint32_t FOLDER_LEAVE_ID = 4;
// The typed folder path and its OK, shown where no folder dialog exists.
inline constexpr std::uint32_t FOLDER_PATH_ID = 5;
inline constexpr std::uint32_t FOLDER_PATH_OK_ID = 6;

// The longest folder path the field takes, in bytes.
inline constexpr std::size_t FOLDER_PATH_MAX_BYTES = 1024;

struct GameFolderScreen {
    ui::UiTree tree{100};
    Config config;
    std::optional<std::size_t> selection;
    std::optional<ui::NodeIndex> list_node, status_node, play_node, choose_node;
    // The folder path typed in place of a folder dialog: present once the
    // screen knows that none can be shown, and the field is drawn from then.
    std::optional<std::string> typed_path;
    std::optional<ui::NodeIndex> path_node, path_text_node, path_ok_node;
    GameFolderStatus status;
    Lang lang;
    std::vector<InstallCandidate> candidates;
    std::vector<GameFolderAction> actions;  // drained by the event loop
    std::optional<std::filesystem::path> config_path;
    // Where Play keeps a config_path file that does not read as settings
    // before it writes the new one; the status line says so.
    std::optional<std::filesystem::path> damaged_copy;
    std::optional<ui::Skin> pending_skin;  // taken by the drawing step
    std::optional<std::uint32_t> illustration_image;
    std::uint32_t window_width = 1, window_height = 1;  // physical pixels
    std::uint32_t ui_scale = 100;
    std::uint32_t illustration_size = 0;  // 0 before the first render
    bool opened_from_game = false;
    bool shift = false;                         // Shift held, for Shift-Tab
    bool built = false;                         // the tree was built once (first focus)
    std::optional<std::filesystem::path> home;  // where the picker starts without a row
};

// Builds the screen for a window of width x height pixels.
GameFolderScreen game_folder_screen(GameFolderParams params, std::uint32_t width,
                                    std::uint32_t height, double scale_factor,
                                    const EnvLookup& env = process_env);

// Selects a row (ignored when it is not one) and shows whether it is usable.
void select_install_row(GameFolderScreen& screen, std::size_t row);
void rebuild_game_folder_screen(GameFolderScreen& screen);
void refresh_game_folder_status(GameFolderScreen& screen);

// The row text of a candidate: its folder, its source, "incomplete" when it
// lacks files.
std::string install_candidate_label(const Lang& lang, const InstallCandidate& candidate);

// A window size change (each side at least 1); rebuilds when it differs.
void resize_game_folder_screen(GameFolderScreen& screen, std::uint32_t width, std::uint32_t height);
// The window's scale factor changed: a screen without a fixed scale takes
// the scale of the new factor and rebuilds when it differs.
void scale_game_folder_screen(GameFolderScreen& screen, double scale_factor);
// A key press or release of an identified key, with the text it typed.
// While the path field has the focus, typed text goes into it, Backspace
// removes a character, Enter checks the folder and Escape leaves the field.
void game_folder_key(GameFolderScreen& screen, KeyCode key, bool pressed, bool repeat,
                     const std::optional<std::string>& text = std::nullopt);
// Pointer or keyboard input for the tree; its events go to the screen.
void game_folder_input(GameFolderScreen& screen, const ui::UiInput& input);
void game_folder_events(GameFolderScreen& screen, const std::vector<ui::UiEvent>& events);

// The folder picker's answer: a folder, or none when it was cancelled.
void game_folder_picked(GameFolderScreen& screen, std::optional<std::filesystem::path> folder);
// After Play opened the folder: stores the choice in config.toml when its
// path is known. False, with the status "Cannot save the choice: ...", when
// the file cannot be written; the game must then stay closed.
bool save_game_folder_choice(GameFolderScreen& screen, const Config& chosen);
// No folder picker could be asked: the path field opens with the folder the
// picker would have started in, and takes the focus; the status says to
// type the path there.
void game_folder_picker_unavailable(GameFolderScreen& screen);
// OK of the path field: the typed folder is checked and listed like a folder
// the picker chose; a usable one hands the focus to Play. Nothing for a
// blank field.
void game_folder_path_ok(GameFolderScreen& screen);
// The folder a typed path names: blanks and one pair of enclosing quotes
// dropped, a leading "~" standing for the home folder when it is known.
std::filesystem::path typed_folder_path(std::string_view text,
                                        const std::optional<std::filesystem::path>& home);

// The status line when no folder dialog can be shown (through `tr`).
inline constexpr std::string_view NO_FOLDER_DIALOG =
    "No folder dialog is available here. Type the folder's path below and press OK.";

// The screen's badge at px by px pixels (clamped to 16..4096), straight
// alpha; none when it cannot be rendered.
std::optional<ui::UiImage> render_game_folder_illustration(std::uint32_t px);
// Premultiplied RGBA to straight alpha: each colour of a partly covered pixel
// becomes min(255, (c * 255 + a / 2) / a); alpha 0 and 255 stay as they are.
void straight_alpha(std::span<std::uint8_t> rgba);

}  // namespace kelbo::game
