#pragma once
// The app folder. The application: the App record and its in-game session,
// opening a game folder into the running application, the start of a game and
// its saving, the frame update, the interface rebuild with the overlays drawn
// over the map, the videos' place in the frame, the main menu's pages and the
// application's errors.
//
// The application record: everything the running program holds once the
// game folder is known, the in-game session of a running game, and the
// queues of requests for the window layer and the audio engine.

#include <array>
#include <bitset>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "audio/audio.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "game/app/app_error.hpp"
#include "game/app/drawn_nodes.hpp"
#include "game/app/launch_settings.hpp"
#include "game/app/session_caches.hpp"
#include "game/artwork/image_update.hpp"
#include "game/gamedir/scenario_texts.hpp"
#include "game/options/options_state.hpp"
#include "game/reports/report_data.hpp"
#include "game/saves/campaign_medals.hpp"
#include "game/saves/event_history_entry.hpp"
#include "game/saves/hiscore.hpp"
#include "game/saves/save_meta.hpp"
#include "game/settings/config.hpp"
#include "game/settings/key_names.hpp"
#include "game/settings/keys.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_ui/build_tool_state.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/hiscores/hiscores_state.hpp"
#include "game/state/mainwin/list_box_state.hpp"
#include "game/state/mainwin/main_window_nodes.hpp"
#include "game/state/menus/credits.hpp"
#include "game/state/menus/front_end.hpp"
#include "game/state/saves_ui/saves_browser_state.hpp"
#include "game/view/key_pan.hpp"
#include "game/view/overview.hpp"
#include "game/view/radar.hpp"
#include "game/view/stationview.hpp"
#include "render/camera.hpp"
#include "render/scene/ground_map.hpp"
#include "render/scene/live_objects.hpp"
#include "sim/network/seat_token.hpp"
#include "sim/world/world.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

// What App and GameSession own only through a pointer: the lobby and the
// network game (with the network stack behind them), the editor and the
// video player (with its decoding threads). A file that uses one includes
// its header; the others do not compile it.
struct EditorState;
struct MpGame;
struct MpLobby;
struct VideoState;

// What the audio engine is asked to do, in queue order: the engine's own request.
using AudioRequest = audio::AudioRequest;

// What the window layer is asked to do after an event, carried out in queue
// order: end the loop (the rest of the batch still runs), apply the display
// settings, write the settings to config.toml, open the game-folder screen.
struct QuitRequest {
    friend bool operator==(const QuitRequest&, const QuitRequest&) = default;
};
struct ApplyDisplayRequest {
    Display display;
    friend bool operator==(const ApplyDisplayRequest&, const ApplyDisplayRequest&) = default;
};
struct SaveConfigRequest {
    Config config;
    friend bool operator==(const SaveConfigRequest&, const SaveConfigRequest&) = default;
};
struct OpenGameFolderScreenRequest {
    Config config;
    friend bool operator==(const OpenGameFolderScreenRequest&,
                           const OpenGameFolderScreenRequest&) = default;
};
using ShellRequest =
    std::variant<QuitRequest, ApplyDisplayRequest, SaveConfigRequest, OpenGameFolderScreenRequest>;

// What is open over any screen.
enum class OverlayWindow : std::uint8_t { None, SaveLoad, Options };

// How App::start_game opens a file; none: the extension decides.
struct GameStart {
    struct LoadSaved {};
    struct NewGame {
        NewGameSettings settings;
    };
    struct Campaign {
        CampaignStart start;
        NewGameSettings settings;
    };
    std::variant<LoadSaved, NewGame, Campaign> value;
};

// The built-in game-speed table, used while the classic tables are not loaded.
inline constexpr std::array<float, 11> BUILTIN_SPEED_FACTORS = {0.0f, 0.3f, 0.6f, 1.0f,  1.7f, 2.1f,
                                                                3.0f, 5.0f, 8.0f, 12.0f, 18.0f};

// The kind byte of a closed information panel, and the key a new session
// starts with.
inline constexpr std::uint8_t INFO_PANEL_NONE = 255;
inline constexpr std::uint64_t INFO_PANEL_CLOSED = ~std::uint64_t{0};
// The kind byte of an information panel key.
constexpr std::uint8_t info_panel_kind(std::uint64_t key) {
    return static_cast<std::uint8_t>(key & 0xFF);
}

struct GameSession {
    GameSession();
    ~GameSession();
    GameSession(GameSession&&);
    GameSession& operator=(GameSession&&);

    std::optional<double> status_figures;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> campaign;
    sim::World world;
    std::string scenario_name;
    std::string scenario_title;   // the display name "Game started: %1." showed
    std::vector<Dialog> dialogs;  // top last
    std::uint64_t next_dialog_serial = 1;
    std::vector<EventHistoryEntry> event_history;  // newest first
    HistorySeries history;                         // every company's figures, once a game month
    std::optional<std::string> status_text;
    float status_timer = 0;  // seconds
    std::optional<std::string> caption_text;
    float caption_timer = 0;
    std::optional<RadarImage> save_thumbnail;
    NewGameSettings settings;
    // The open information panel (kind in the low byte, the territory view in
    // the next, the subject in the upper 32 bits), the first table row it
    // shows and the game day it was opened or last refreshed on.
    std::uint64_t info_panel = INFO_PANEL_CLOSED;
    std::uint64_t info_first_row = 0;
    std::uint32_t info_day = 0;
    std::pair<std::uint64_t, std::uint64_t> map_size{0, 0};
    render::Camera camera;
    std::optional<ScenarioText> briefing;
    std::uint64_t objects_fingerprint = 0;
    std::unique_ptr<EditorState> editor;
    std::unique_ptr<MpGame> mp;
    std::array<float, 11> speed_factors = BUILTIN_SPEED_FACTORS;
    float sim_accum_ms = 0;
    float refresh_timer_ms = 500;
    // The game day (minutes / 1440) of the last new-day check.
    std::int32_t last_rebuild_day = -1;
    // What the session keeps only to spare work; a new session starts with none.
    SessionCaches caches;
    std::uint16_t last_autosave_year = 0;
    std::uint8_t last_autosave_month = 1;
    std::uint16_t current_year = 0;
    bool autosave_blocked = false;
    // Set at the scenario's outcome: the medal, high score, video and Game
    // Over page come once.
    bool game_over = false;

    // The construction tools: the tool, its options, the hover tile, the
    // start of a track drag (its presence is the drag state) and the preview.
    BuildToolState build;
    ListBoxState list_box;
    bool messages_expanded = false;

    bool info_panel_open() const { return info_panel_kind(info_panel) != INFO_PANEL_NONE; }

    // Shows a text on the status line for 4 seconds.
    void set_status(std::string text);
};

struct App {
    App();
    ~App();
    App(App&&);
    App& operator=(App&&);

    ui::UiTree ui{100};
    // The node ids the last rebuild's screens returned with the tree `ui`.
    DrawnNodes drawn;
    Config config;
    // The full-screen video that plays, with the interface image that shows
    // it; never null.
    std::unique_ptr<VideoState> intro_video;
    bool videos_allowed = false;
    CreditsState credits;
    OverlayWindow overlay = OverlayWindow::None;
    std::filesystem::path game_dir;
    Artwork artwork;
    Lang lang;
    KeyMap key_map;
    std::vector<ShellRequest> shell_requests;
    std::vector<AudioRequest> audio_requests;
    std::optional<formats::ExeTables> data_tables;
    std::shared_ptr<const std::vector<std::string>> record_codes =
        std::make_shared<const std::vector<std::string>>();
    std::vector<std::string> monitor_labels;
    std::optional<render::LiveObjects> live_objects;
    bool live_objects_reset = false;
    std::variant<FrontEndState, std::unique_ptr<GameSession>> screen = FrontEndState{};
    std::optional<std::filesystem::path> saves_dir;
    std::optional<std::filesystem::path> reports_dir;
    std::optional<std::uint32_t> music_state;
    SharedArchives archives;
    std::uint32_t window_width = 0;
    std::uint32_t window_height = 0;
    // Interface pictures waiting to be written into the atlas by the frame drawing.
    std::vector<ImageUpdate> image_uploads;
    std::shared_ptr<const render::MapScene> render_scene;
    std::shared_ptr<const render::MapScene> new_scene;
    std::set<std::uint8_t> held_keys;
    // The presses of the pan keys that the frames have not yet wholly
    // turned into panning (a tap between two frames among them).
    PanKeyPresses pan_presses;
    double scale_factor = 1.0;
    std::unique_ptr<MpLobby> lobby;
    // The seat token each host granted, by the host's address as typed: the
    // next join there offers it. Also kept in the saves folder (owner only),
    // from where a later run of the program takes it.
    std::map<std::string, sim::SeatToken> seat_tokens;
    std::uint64_t clock_ms = 0;
    std::optional<std::pair<float, float>> pointer;
    bool mouse_button_held = false;
    // The map overview: shown or not, its layer and the player's choices.
    OverviewState overview;
    float blend = 1.0f;
    std::uint32_t ui_scale = 100;
    std::uint32_t new_game_seed = 1;
    bool scene_dirty = false;
    bool ui_scale_fixed = false;
    bool ctrl_held = false;
    bool shift_held = false;
    bool persist = false;
    HiscoresState hiscores;
    bool await_choices = false;
    std::uint64_t rebuilds = 0;  // how often the interface was rebuilt
    // Milliseconds the stock market panel has been open, over the whole run:
    // a double, since a float stops advancing by a frame's time after about
    // 2^27 ms and the panel would freeze.
    double market_rebuild_ms = 0;

    // Builds the application for an opened game folder; never fails.
    static App create(LaunchSettings launch, const EnvLookup& env = process_env);

    GameSession* game();
    const GameSession* game() const;
    FrontEndState* front_end();

    // Requests for the audio engine, music of the current screen first.
    std::vector<AudioRequest> take_audio_requests();

    // The classic executable's tables, read once per run.
    std::expected<const formats::ExeTables*, AppError> load_data_tables();

    std::expected<void, AppError> start_game(const std::filesystem::path& path,
                                             std::optional<GameStart> start = std::nullopt);
    // The front end's one road into a game: the start, then the first steps
    // of play; a start that fails leaves one "cannot start" line on standard
    // error and the front end back at its starting point.
    void start_from_front_end(const std::filesystem::path& path, const GameStart& request);
    // The game begun in the lobby, run by `update` once the lobby reports it.
    void start_network_game();
    void return_to_main_menu();
    // The scene a game start built, or the running one rebuilt after its
    // static objects changed; each handed to the renderer once.
    std::shared_ptr<const render::MapScene> take_map_scene();

    void update(float dt_ms);
    // Moves the playing video's due frame into its image; ends a finished video.
    void video_step(float dt_ms);
    // Starts a full-screen video by name when videos may play; true when it plays.
    bool video_start(std::string_view name);

    // Window input, in physical pixels.
    void on_resize(std::uint32_t width, std::uint32_t height);
    void on_key(KeyCode key, bool pressed, bool repeat, const std::optional<std::string>& text);
    // A text field has the keyboard (a name being typed, the chat line, the
    // Save/Load browser): its keys go to it alone and do not pan the map.
    bool text_field_focused() const;
    void on_cursor_moved(float x, float y);
    void on_cursor_left();
    void on_mouse_button(bool primary, bool pressed);
    void on_wheel(float notches);
    void on_scale_factor(double factor);
    // Forgets held keys and buttons (focus lost, a screen opened over the game).
    void release_input();
    void advance_days(std::uint32_t days);

    // The metadata of the running game as a save of that kind; none outside a game.
    std::optional<SaveMeta> current_save_meta(SaveKind kind) const;
    // The saves folder, refused when unknown or inside the game folder.
    std::expected<std::filesystem::path, std::string> saves_folder_for_writing() const;
    // The autosave when its months have passed, with its outcome on the status line.
    void run_autosave();

    void rebuild_ui();
    // Puts the front end on a page named on the command line ("main",
    // "credits@300", "video:INTRO_01@2000", ...); false for an unknown name
    // and for a video that cannot start.
    bool open_menu_page(std::string_view name);
    // Opens a front-end screen with its list and rebuilds the interface.
    void open_front_end_screen(MenuScreen screen);

    // Input routing: the pointer's drag and click candidates, and the
    // handlers that widget events and keys reach.
    bool drag_active = false;
    std::optional<std::pair<float, float>> press_position;  // of the held primary press
    std::optional<std::pair<float, float>> pending_right_click;
    bool click_dispatch = false;  // the events being dispatched come from a mouse button
    // The track tool's press began on the map with the tool chosen; only
    // then does the release lay track.
    bool track_press_on_map = false;
    // The Save/Load browser's rows, preview and typed name while it is open.
    SavesBrowserState saves_browser;
    // The Options window's tab, key capture, Keys list row and row scroll.
    OptionsState options;
    // Calls into parts of the game that are not built, in call order. None
    // is left: every dialog kind is drawn, so every push is kept.
    std::vector<std::string> unbuilt_calls;
    // The interface image behind the front end; none: a solid dark panel.
    std::optional<std::uint32_t> front_end_backdrop;
    // The quick save: written as "quicksave", its outcome on the status line.
    void quick_save();
    // Writes the running game as the save set `name` (already a file stem) in
    // the saves folder: the written .GAM path, or why nothing was written.
    std::expected<std::filesystem::path, std::string> write_save(std::string_view name,
                                                                 SaveKind kind);
    // The outcome of a save on the status line; dropped outside a game.
    void report_save_result(const std::expected<std::filesystem::path, std::string>& result,
                            bool quick);

    // Hands each widget event to the screen that owns its id.
    void dispatch_ui_events(std::vector<ui::UiEvent> events);
    // Feeds the widget tree and dispatches what it reports.
    void ui_input(const ui::UiInput& input);
    // The one road of a command to the simulation: the network session in a
    // network game, else the World itself.
    void send_world_command(const sim::WorldCommand& command);
    void ingame_hotkeys(KeyCode key, bool ctrl);
    // The Escape step of the front end; nothing in a game.
    void front_end_back();
    // The camera that fits the map above the main window's bottom panel.
    render::Camera reframe_camera() const;
    // The dialog stack of the running game: a push rebuilds the interface
    // (outside a game it only rebuilds); a pop of the top rebuilds it, and
    // popping a Game Over page ends the game on the main menu.
    void push_dialog(Dialog dialog);
    void pop_dialog();
    // The medals won, read from the saves folder; none without one.
    CampaignMedals campaign_medals() const;
    // Records the medal (1 bronze .. 3 gold) of a finished campaign scenario
    // when it beats the one kept; a medal that cannot be kept says so on the
    // status line.
    void record_campaign_medal(std::uint8_t medal);
    // Answers the running world's pending choice question when its id is
    // `message_id`, through the one road of commands; any other answer is
    // kept in `pending_choice_answers`.
    void answer_choice(std::uint32_t message_id, std::uint8_t button);
    // (message id, button) of the answers no world was waiting for.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> pending_choice_answers;
};

// The name of a game opened from a file: its stem, or "game" without one.
std::string game_name(const std::filesystem::path& path);

}  // namespace kelbo::game
