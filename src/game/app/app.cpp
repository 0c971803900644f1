/*
 * Sets up the application record, hands out its pending sound and scene work, and rebuilds the
 * whole interface from the current state. The screen variant steers this: game() gives the session
 * when one is held and null otherwise, and the music, the map scene and the drawn screens follow
 * from that. create fills the record and ends with a first rebuild_ui. The take functions clear
 * what was pending, so a request or a scene change is handed out once.
 */
#include "game/app/app.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_rebuild.hpp"
#include "game/app/app_save.hpp"
#include "game/install/user_dirs.hpp"
#include "game/options/options_actions.hpp"
#include "game/saves/saves.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/dialog_frame.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_screen.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/mainwin/status_bar.hpp"
#include "game/state/menus/front_end_draw.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/mp/mp.hpp"
#include "game/state/mp/mp_game.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/video/video.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"

namespace kelbo::game {

// Defined where the types App and GameSession hold by pointer are whole.
GameSession::GameSession() = default;
GameSession::~GameSession() = default;
GameSession::GameSession(GameSession&&) = default;
GameSession& GameSession::operator=(GameSession&&) = default;

// Made here so that other code can use intro_video without a null check; an App that has been
// moved from no longer holds one.
App::App() : intro_video(std::make_unique<VideoState>()) {}
App::~App() = default;
App::App(App&&) = default;
App& App::operator=(App&&) = default;

// A second call replaces the text and starts the 4 seconds again.
void GameSession::set_status(std::string text) {
    status_text = std::move(text);
    status_timer = 4.0f;
}

App App::create(LaunchSettings launch, const EnvLookup& env) {
    App app;
    auto catalog = load_translation_catalog(translation_dir(env));
    // The configured language wins over the system's, and English stands when neither is known.
    std::string locale = "en";
    if (launch.config.language)
        locale = *launch.config.language;
    else if (auto sys = system_locale(env))
        locale = *sys;
    app.lang = load_default_lng(launch.game_dir, std::move(catalog), locale);
    app.key_map = KeyMap::from_keys(launch.config.keys);
    app.ui_scale = launch.ui_scale;
    app.ui_scale_fixed = launch.ui_scale_fixed;
    app.ui.scale = launch.ui_scale;
    // The moves start here, so the language, the key map and the texts of the game folder had to
    // be read from launch above.
    app.config = std::move(launch.config);
    app.game_dir = std::move(launch.game_dir);
    app.artwork = std::move(launch.artwork);
    app.intro_video->image = app.artwork.images.video_canvas;
    // The setup screen's picture is the front end's background.
    app.front_end_backdrop = app.artwork.setup_background;
    app.archives = std::move(launch.archives);
    app.window_width = launch.window_width;
    app.window_height = launch.window_height;
    // Set before the clean-up below, since saves_folder_for_writing refuses an unknown folder.
    app.saves_dir = game::saves_dir(env);
    app.reports_dir = game::reports_dir(env);
    // A save killed between its writes left its temporary files behind; the
    // folder is only touched where the game may write.
    if (auto folder = app.saves_folder_for_writing()) remove_stale_save_temps(*folder);
    app.rebuild_ui();
    return app;
}

GameSession* App::game() {
    auto* g = std::get_if<std::unique_ptr<GameSession>>(&screen);
    return g ? g->get() : nullptr;
}

const GameSession* App::game() const {
    auto* g = std::get_if<std::unique_ptr<GameSession>>(&screen);
    return g ? g->get() : nullptr;
}

FrontEndState* App::front_end() {
    return std::get_if<FrontEndState>(&screen);
}

std::vector<AudioRequest> App::take_audio_requests() {
    std::vector<AudioRequest> out;
    // music_state starts without a value, so the first request goes out even on the front end,
    // where wanted is 0. While a video has its player the music change waits, but the queued
    // requests below are still handed out.
    if (!intro_video->player) {
        const std::uint32_t wanted = game() ? 1 : 0;
        if (music_state != wanted) {
            out.push_back(AudioRequest::play_music(wanted));
            music_state = wanted;
        }
    }
    out.insert(out.end(), audio_requests.begin(), audio_requests.end());
    audio_requests.clear();
    return out;
}

std::shared_ptr<const render::MapScene> App::take_map_scene() {
    std::shared_ptr<const render::MapScene> scene = std::move(new_scene);
    new_scene.reset();
    // Cleared whatever follows, so a change marked while no world is running is not kept for a
    // later call.
    const bool dirty = std::exchange(scene_dirty, false);
    const GameSession* g = game();
    const sim::Sim* sim = g && g->world.sim ? &*g->world.sim : nullptr;
    if (!scene) {
        if (!dirty || !render_scene || !sim) return nullptr;
        scene = render_scene;
    }
    // Makes a new scene instead of changing the shared one, which an earlier caller may still
    // hold. A freshly started scene that is also dirty goes through this too.
    if (dirty && sim) scene = std::make_shared<const render::MapScene>(scene->rebuild_mesh(*sim));
    render_scene = scene;
    return scene;
}

void App::rebuild_ui() {
    ++rebuilds;
    const std::uint32_t width = std::max(window_width, 1u);
    const std::uint32_t height = std::max(window_height, 1u);
    // Built aside: ui and drawn keep the previous tree and its node ids until both are replaced
    // together below, so the ids match the tree they came from.
    ui::UiTree tree(ui_scale);
    tree.layout(width, height);
    DrawnNodes nodes;

    if (GameSession* g = game()) {
        if (g->editor) {
            nodes.editor = draw_editor(*this, tree);
        } else {
            draw_world_overlays(*this, *g, tree);
            nodes.main_window = draw_main_window(*this, tree);
            draw_info_panel(*this, tree);
            draw_dialog(*this, tree);
            // The screens above may have ended the game.
            if (GameSession* still = game(); still && still->mp)
                draw_multiplayer_panels(*this, *still->mp, tree);
        }
    } else {
        nodes.front_end = draw_front_end(*this, tree);
    }
    draw_overlay_window(*this, tree);
    if (intro_video->player && intro_video->image) draw_video_layer(*this, tree);

    tree.layout(width, height);
    ui = std::move(tree);
    drawn = std::move(nodes);
    // The new tree has not seen the pointer yet, so its last position is fed in again. The result
    // is dropped, so this dispatches no widget events.
    if (pointer) (void)ui.handle_input(ui::input::PointerMoved{pointer->first, pointer->second});
    // Comes after the swap because it is given no tree and works on the App itself. The game is
    // looked up again since the screens may have ended it.
    if (GameSession* g = game(); g && !g->editor) draw_status_bar(*this);
    show_front_end_hint(*this);
}

}  // namespace kelbo::game
