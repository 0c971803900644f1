/*
 * Brings a screen to the state the command line asks for, renders it into memory and saves the
 * pixels as an image. Both entry points first make a drawing state for the requested size; the one
 * for games then builds an App and lets act_on_screen drive it with a sequence of steps picked by
 * screen. A failing step returns its AppError at once, so a refused argument ends the run before
 * the image is written. An optional benchmark draws extra frames before the image is saved, and
 * its timings go to the same stream as the success message.
 */
#include "game/window/screenshot.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/numeric.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/options/options_actions.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/saves/write_atomic.hpp"
#include "game/startup/screen_pages.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/open_by_name.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/editor/editor_ui_names.hpp"
#include "game/state/editor/editor_ui_tools.hpp"
#include "game/state/first_run/first_run.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/menus/new_game_settings.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/state/video/video.hpp"
#include "game/view/overview.hpp"
#include "game/view/place_labels.hpp"
#include "game/window/first_run_draw.hpp"
#include "game/window/frame_pacing.hpp"
#include "game/window/render_state.hpp"
#include "gpu/offscreen.hpp"
#include "render/png_frame.hpp"
#include "sim/newgame/newgame.hpp"

namespace kelbo::game {
namespace {

// Turns a GPU error into its text, so that callers deal with AppError alone.
AppError gpu_failure(const gpu::Error& error) {
    return AppError::of(gpu::error_text(error));
}

// The GPU without a window and the drawing state for frames of that size.
std::expected<RenderState, AppError> offscreen_state(std::uint32_t width, std::uint32_t height,
                                                     ui::Skin skin) {
    // The size is checked before a device is made, so a size the GPU code refuses is reported as
    // just that and not as a later failure.
    if (auto size = gpu::check_frame_size(width, height); !size)
        return std::unexpected(gpu_failure(size.error()));
    auto device = gpu::gpu_init();
    if (!device) return std::unexpected(gpu_failure(device.error()));
    // The device is made current first, because RenderState::create below works on it.
    if (auto current = (*device)->make_current(); !current)
        return std::unexpected(gpu_failure(current.error()));
    auto state =
        RenderState::create(*device, gpu::TextureFormat::Rgba8Srgb, width, height, std::move(skin));
    if (!state) return std::unexpected(gpu_failure(state.error()));
    return std::move(*state);
}

AppError refused(std::string message) {
    return AppError::of(std::move(message));
}

// `--save-as` writes the running game; a screen that runs none says why
// nothing was saved instead of leaving the player to look for the file.
std::expected<void, AppError> refuse_save_without_game(const Args& args) {
    // This does not look at whether the screen runs a game: the callers have settled that before
    // they ask. Without --save-as there is nothing to refuse.
    if (!args.save_as) return {};
    return std::unexpected(refused(fmt::format(
        "--save-as {}: the {} screen runs no game, so nothing was saved (a game screen, such "
        "as --screen game, saves one)",
        *args.save_as, screen_arg_name(args.screen))));
}

using Tile = std::pair<std::int32_t, std::int32_t>;
// Keeps "not given" apart from tile 0,0: no point gives no tile, while 12.9,3.2 gives tile 12,3.
std::optional<Tile> tile_of(const std::optional<Point>& p) {
    if (!p) return std::nullopt;
    return Tile{whole_tile(p->x), whole_tile(p->y)};
}

// Zoom and rotation are applied together with the focus, so without --focus the camera keeps the
// view it has, whatever the other two say. A session without a simulation has no map to pass, and
// focus_camera then sets the position directly.
void apply_focus(App& app, const Args& args) {
    if (!args.focus) return;
    GameSession* g = app.game();
    if (!g) return;
    focus_camera(g->camera, *args.focus, args.zoom, args.rotation,
                 g->world.sim ? &g->world.sim->map : nullptr);
}

// Plays a whole click as the window would report it. The cursor has to move first, since the
// button events carry no position of their own, and the update with no elapsed time lets the app
// react without moving its clock on.
void click(App& app, Point at, bool primary) {
    app.on_cursor_moved(at.x, at.y);
    app.on_mouse_button(primary, true);
    app.on_mouse_button(primary, false);
    app.update(0);
}

// A video page names a video that did not start; any other page is one the
// menu does not have.
std::string menu_page_refusal(const App& app, std::string_view page) {
    // The reason comes from the intro video the app still holds; without one, a video page gets
    // the general text below.
    if (page.starts_with(MENU_VIDEO) && app.intro_video)
        return video_refusal_text(*app.intro_video, app.game_dir, menu_video_page(page).first);
    return fmt::format("unknown --page {}", page);
}

// Starts a game and applies the arguments in a fixed order: start, opening, founding dialog, days,
// camera, save, dialog or tab, tool, overview, clicks. Each step works on what the earlier ones
// left, so moving one changes the picture or the saved file.
std::expected<void, AppError> game_sequence(App& app, const Args& args) {
    const auto file = args.file ? *args.file : app.game_dir / "games" / "Example save game.GAM";
    std::optional<GameStart> start;
    if (args.campaign) {
        GameStart::Campaign c;
        c.start = CampaignStart{0, *args.campaign, 1, 0};
        // A campaign starts from default settings with the medium preset laid over them, so the
        // result does not depend on settings the player has stored.
        c.settings = with_difficulty_preset(NewGameSettings{}, DifficultyPreset::Medium);
        start = GameStart{c};
    } else {
        start = GameStart{GameStart::LoadSaved{}};
    }
    if (auto started = app.start_game(file, start); !started)
        return std::unexpected(started.error());
    // Play begins and the company dialog opens before the days pass, so that the days run on from
    // the state these two leave.
    if (args.opening) begin_play(app);
    if (args.found) open_start_company_dialog(app, *args.found);
    app.advance_days(args.days);
    apply_focus(app, args);
    // An update with no elapsed time brings the app up to date with the passed days and the new
    // camera before any panel is opened on top.
    app.update(0);
    if (args.screen == ScreenArg::Info && !open_info_panel_named(app, args.info))
        return std::unexpected(refused(fmt::format("unknown --info screen {}", args.info)));
    // The file holds the game after the passed days but before the tool, the overview and the
    // clicks below, so a building placed by --click is not in it. A wrong --info name stops the
    // run before the save, a wrong --page only after it.
    if (args.save_as)
        if (auto saved = save_to_path(app, *args.save_as); !saved)
            return std::unexpected(saved.error());
    if (args.screen == ScreenArg::Dialog) {
        const std::string page = args.page.value_or("goals");
        if (auto opened = open_dialog_by_name(app, page); !opened)
            return std::unexpected(refused(opened.error()));
    } else if (args.screen == ScreenArg::Options) {
        const std::string page = args.page.value_or("display");
        if (!open_options_tab(app, page))
            return std::unexpected(refused(fmt::format("unknown options tab {}", page)));
    } else if (args.screen == ScreenArg::Saves) {
        const std::string page = args.page.value_or("load");
        if (!open_saves_browser_by_name(app, page))
            return std::unexpected(
                refused(fmt::format("unknown --page saves {} (save or load)", page)));
    }
    // The drag start and the hovered tile go in with the tool's name. Either may be missing, and
    // then reaches the call as an empty optional.
    if (args.tool &&
        !select_tool_by_name(app, *args.tool, tile_of(args.drag_from), tile_of(args.hover)))
        return std::unexpected(refused(
            fmt::format("cannot select the tool {} (unknown, or no playable save)", *args.tool)));
    // Comes after the selection above, because it takes no tool of its own and works with what the
    // app has selected.
    if (args.apply) preview_apply_tool(app);
    if (args.overview && !set_map_overlay_by_name(app, *args.overview))
        return std::unexpected(refused(fmt::format(
            "cannot open the overview {} (unknown layer, or no game)", *args.overview)));
    // Clicks come last so that they land on the dialogs, tools and overlays opened above. With
    // both given, the primary click goes first and the other one meets its result.
    if (args.click) click(app, *args.click, true);
    if (args.right_click) click(app, *args.right_click, false);
    return {};
}

// Opens a map in the editor and uses some arguments differently from a game: --page names a tool
// group, with --sub and --item narrowing it, and --tool names a dialog. The tool group is picked
// before the edits since editor_apply_at is given only a position, and the dialog opens after them
// so that it lies over the edited map.
std::expected<void, AppError> editor_sequence(App& app, const Args& args) {
    const auto file = args.file ? *args.file : app.game_dir / "maps" / "Local Industry.MP2";
    if (auto opened = editor_open_file(app, file); !opened) return std::unexpected(opened.error());
    if (args.page && !editor_select_tool_by_name(app, *args.page, args.sub, args.item))
        return std::unexpected(refused(fmt::format("unknown editor tool group {}", *args.page)));
    apply_focus(app, args);
    if (args.hover)
        if (GameSession* g = app.game(); g && g->editor) g->editor->hover = tile_of(args.hover);
    // The hovered tile was written straight into the editor's state, past the app's own cursor
    // handling, so the interface has to be rebuilt to show it.
    if (args.hover) app.rebuild_ui();
    // The edits run in the order given, so a later one works on the map as the earlier ones left
    // it.
    for (const Point& at : args.edit_at)
        editor_apply_at(app, whole_tile(at.x), whole_tile(at.y));
    if (args.tool && !editor_open_modal_by_name(app, *args.tool))
        return std::unexpected(refused(fmt::format("unknown editor dialog {}", *args.tool)));
    app.update(0);
    return {};
}

// Picks the steps for the screen. Screens without a case of their own, such as Info, Dialog and
// Saves, need a running game and go through game_sequence.
std::expected<void, AppError> act_on_screen(App& app, const Args& args) {
    // Options counts on both sides: with a file it opens over that game, without one it is the
    // bare options screen. This condition has to agree with the switch below, or --save-as would
    // be refused for a running game or silently ignored.
    const bool runs_game = args.screen != ScreenArg::Menu && args.screen != ScreenArg::NewGame &&
                           args.screen != ScreenArg::LoadGame && args.screen != ScreenArg::Editor &&
                           args.screen != ScreenArg::Setup &&
                           !(args.screen == ScreenArg::Options && !args.file);
    // Refused before the switch, so nothing has been opened yet when the run ends.
    if (!runs_game)
        if (auto refusal = refuse_save_without_game(args); !refusal) return refusal;
    switch (args.screen) {
        case ScreenArg::Menu:
            if (args.page && !app.open_menu_page(*args.page))
                return std::unexpected(refused(menu_page_refusal(app, *args.page)));
            return {};
        case ScreenArg::NewGame:
            app.open_front_end_screen(3);
            return {};
        case ScreenArg::LoadGame:
            app.open_front_end_screen(5);
            return {};
        case ScreenArg::Options:
            if (!args.file) {
                const std::string page = args.page.value_or("display");
                if (!open_options_tab(app, page))
                    return std::unexpected(refused(fmt::format("unknown options tab {}", page)));
                return {};
            }
            return game_sequence(app, args);
        case ScreenArg::Editor:
            return editor_sequence(app, args);
        case ScreenArg::Setup:
            return {};
        default:
            return game_sequence(app, args);
    }
}

}  // namespace

// Truncation goes toward zero, not down: 12.9 gives 12, and -0.5 gives 0 rather than -1.
std::int32_t whole_tile(float value) {
    return formats::trunc_i32(value);
}

void focus_camera(render::Camera& camera, Point focus, float zoom, std::uint8_t rotation,
                  const formats::Map* map) {
    const float wanted = zoom * 90.50967f;
    // The test for NaN has to come before the clamp, because every comparison with NaN is false
    // and std::clamp would hand it straight back. A zoom of 1 gives 90.50967, while a zoom of 3
    // would give about 271.5 and is held at 200.
    camera.zoom = std::isnan(wanted) ? 0.02f : std::clamp(wanted, 0.02f, 200.0f);
    // Masking makes turns wrap around: a rotation of 5 gives 1. Zoom and rotation are set before
    // the focus is tested, so they hold even when the position is refused.
    camera.rotation = rotation & 3;
    // A number that is not finite would leave the camera where nothing can be drawn.
    if (!std::isfinite(focus.x) || !std::isfinite(focus.y)) return;
    // The middle of the tile: its corner would lie on the border of four
    // tiles, and which of them the centre shows would depend on the turn.
    const MapPoint middle{static_cast<float>(whole_tile(focus.x)) + 0.5f,
                          static_cast<float>(whole_tile(focus.y)) + 0.5f};
    if (map) {
        centre_camera_on(camera, *map, middle);
    } else {
        camera.x = middle.x;
        camera.y = middle.y;
    }
}

std::expected<void, AppError> write_screenshot(const std::filesystem::path& path,
                                               std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> pixels,
                                               std::ostream& err) {
    const auto shown = path_utf8(path);
    // A bare file name such as shot.png has no parent, so there is no folder to create. Folders
    // that already exist are not an error either.
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec)
            return std::unexpected(
                AppError::of(fmt::format("cannot create the folder of {}", shown), {ec.message()}));
    }
    // The picture is encoded in full before write_atomic is called, so a failed encoding leaves an
    // older file of that name as it was.
    auto png = render::encode_frame_png(width, height, pixels);
    if (!png)
        return std::unexpected(AppError::of(fmt::format("cannot write {}", shown), {png.error()}));
    if (auto written = write_atomic(path, *png); !written)
        return std::unexpected(
            AppError::of(fmt::format("cannot write {}", shown), {written.error().message()}));
    err << "wrote " << shown << "\n";
    return {};
}

// Draws the folder screen with the fallback skin, because no game folder has been opened that
// could supply one. Expects args.screenshot to be set, as it is read without a test at the end.
std::expected<void, AppError> screenshot_setup(const Args& args, Config config,
                                               std::optional<std::filesystem::path> settings,
                                               const EnvLookup& env, std::ostream& err) {
    if (auto refusal = refuse_save_without_game(args); !refusal) return refusal;
    const auto width = args.size.width, height = args.size.height;
    auto state = offscreen_state(width, height, ui::Skin::fallback());
    if (!state) return std::unexpected(state.error());

    // The scale goes into the config before that is moved into the parameters, and also into the
    // factor: 150 gives 1.5. Without the argument the config keeps its own scale and the factor is
    // 1.
    if (args.ui_scale) config.ui_scale = args.ui_scale;
    const double factor = args.ui_scale ? static_cast<double>(*args.ui_scale) / 100.0 : 1.0;
    GameFolderParams params{std::move(config), std::move(settings), std::nullopt, false};
    auto screen = game_folder_screen(std::move(params), width, height, factor, env);
    if (args.page == "path") {
        // As after Choose folder... where no folder dialog exists: the path field.
        game_folder_events(screen, {{ui::UiEventKind::Activated, FOLDER_CHOOSE_ID, 0}});
        game_folder_picker_unavailable(screen);
    } else if (args.page) {
        return std::unexpected(refused(fmt::format("unknown --page setup {} (path)", *args.page)));
    }

    // The draw call's result is caught here, outside the lambda, because render_offscreen reports
    // only its own failures. Both results are checked after the first frame: pixels can come back
    // even though the drawing into them failed.
    std::expected<void, gpu::Error> drawn;
    auto frame = [&] {
        return gpu::render_offscreen(
            *state->device,
            [&](const gpu::Target& target) {
                drawn = draw_game_folder_screen(*state, screen, target);
            },
            width, height);
    };
    auto pixels = frame();
    if (!pixels) return std::unexpected(gpu_failure(pixels.error()));
    if (!drawn) return std::unexpected(gpu_failure(drawn.error()));

    // The first frame is already drawn and stays outside the measured time. With 10 frames in 85
    // ms this prints 8.50 ms/frame; the test for more than zero also keeps the division valid.
    if (args.bench > 0) {
        const auto started = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < args.bench; ++i)
            if (auto again = frame(); !again) return std::unexpected(gpu_failure(again.error()));
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - started;
        err << fmt::format("{:.2f} ms/frame (incl. readback) over {} frames\n",
                           elapsed.count() / args.bench, args.bench);
    }
    return write_screenshot(*args.screenshot, width, height, *pixels, err);
}

// The skin goes to the drawing state and the launch settings to the App, each moved out of the
// opened game. Expects args.screenshot to be set.
std::expected<void, AppError> screenshot_game(const Args& args, OpenedGame opened,
                                              const EnvLookup& env, std::ostream& err) {
    const auto width = args.size.width, height = args.size.height;
    auto state = offscreen_state(width, height, std::move(opened.skin));
    if (!state) return std::unexpected(state.error());

    // The App gets the size of the picture as its window size, so that its layout and the click
    // positions match the rendered pixels.
    opened.launch.window_width = width;
    opened.launch.window_height = height;
    // persist, await_choices and videos_allowed stay off: no autosave, no
    // high-score file, no waiting choices, no video that starts by itself.
    App app = App::create(std::move(opened.launch), env);
    if (auto acted = act_on_screen(app, args); !acted) return std::unexpected(acted.error());

    if (args.bench > 0) {
        // The frames run on the animation's clock as the window's do, so
        // that its steps are among them; the worst frame is told beside the
        // mean.
        AnimationClock animation;
        std::uint32_t steps = 0;
        double total = 0, worst = 0;
        for (std::uint32_t i = 0; i < args.bench; ++i) {
            const auto started = std::chrono::steady_clock::now();
            app.update(16.7f);
            const std::uint32_t tick = animation.tick();
            // Advances by the same 16.7 ms that the app was just given, to keep the two clocks
            // together.
            animation.advance(std::chrono::microseconds(16700), animation_stands(app));
            // The comparison adds 1 when the tick changed in this frame and 0 otherwise, so a
            // frame counts once at most.
            steps += animation.tick() != tick;
            auto frame = render_app_offscreen(*state, app, width, height, animation.tick());
            if (!frame) return std::unexpected(gpu_failure(frame.error()));
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - started;
            total += took.count();
            worst = std::max(worst, took.count());
        }
        err << fmt::format(
            "{} animation steps, worst frame {:.2f} ms, mean {:.2f} ms/frame (incl. readback) "
            "over {} frames\n",
            steps, worst, total / args.bench, args.bench);
    }
    // After a benchmark this shows the app as the benchmark left it: 60 frames have moved it on by
    // about one second. The benchmark's animation tick is not passed here.
    auto pixels = render_app_offscreen(*state, app, width, height);
    if (!pixels) return std::unexpected(gpu_failure(pixels.error()));
    return write_screenshot(*args.screenshot, width, height, *pixels, err);
}

}  // namespace kelbo::game
