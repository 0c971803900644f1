/*
 * Starts the game inside an already open window. open_game completes the launch settings from the
 * window, replaces the sound, then builds and configures a local App, which goes to the handler
 * only at the end, after the waiting file has started or the intro was chosen. The two helpers
 * supply the seed and the warning text it uses on the way.
 */
#include "game/window/open_game.hpp"

#include <fmt/format.h>

#include "game/install/user_dirs.hpp"
#include "game/state/menus/game_start.hpp"
#include "ui/scale.hpp"

namespace kelbo::game {
namespace {

void append_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    out += fmt::format("\\u{{{:02x}}}", static_cast<unsigned char>(c));
                else
                    out += c;
        }
    }
}

}  // namespace

std::uint32_t clock_seed(std::chrono::system_clock::time_point now) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    if (ms <= 0) return 1;
    // A count of 4294967295 leaves 0 and so becomes 1 below; 4294967301 leaves 6.
    const auto seed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms) % 4294967295u);
    return seed == 0 ? 1 : seed;
}

std::string unknown_keys_warning(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    std::string out = "unknown key names in config.toml: [";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += '"';
        append_escaped(out, names[i]);
        out += '"';
    }
    out += "]\n";
    return out;
}

void open_game(EventLoopHandler& handler, LaunchSettings launch) {
    if (!handler.graphics) return;
    const GameWindow& window = *handler.graphics->window;
    const auto [width, height] = window.inner_size();
    // A minimised window reports 0 × 0, so each side is raised to at least 1.
    launch.window_width = std::max(width, 1u);
    launch.window_height = std::max(height, 1u);
    const double factor = window.scale_factor();
    if (!launch.ui_scale_fixed) launch.ui_scale = ui::ui_scale_from_scale_factor(factor);
    handler.game_dir_in_use = launch.game_dir;

    // The previous engine goes only once the new one runs.
    audio::Audio sound =
        audio::audio_start(launch.game_dir, launch.config.audio, handler.audio_host());
    handler.audio = std::move(sound);

    App app = App::create(std::move(launch), handler.env);
    app.scale_factor = factor;
    if (!app.ui_scale_fixed) {
        const std::uint32_t scale = ui::ui_scale_from_scale_factor(factor);
        // The interface is built again only if the App came out with a scale other than the
        // window's.
        if (scale != app.ui_scale) {
            app.ui_scale = scale;
            app.rebuild_ui();
        }
    }
    app.monitor_labels.clear();
    for (const MonitorInfo& m : window.monitors())
        app.monitor_labels.push_back(fmt::format("{} ({}x{})", m.name, m.width, m.height));
    app.await_choices = true;
    if (GameSession* g = app.game()) g->world.choice_rules = true;
    app.persist = true;
    app.hiscores.file = hiscore_path(handler.env);
    app.videos_allowed = true;
    app.new_game_seed = clock_seed(std::chrono::system_clock::now());
    handler.errors() << unknown_keys_warning(app.key_map.unknown_names);

    // The exchange empties pending_file, so a later open_game does not start the same file again.
    if (auto file = std::exchange(handler.pending_file, std::nullopt)) {
        // The extension decides how the file opens, as for any start.
        if (auto started = app.start_game(*file); !started) {
            // Returning here drops the local App and leaves handler.app as it was, though the
            // sound and game_dir_in_use have already been replaced.
            handler.fail_at_start(started.error().joined(), app.lang, app.ui_scale);
            return;
        }
        // As from the menus: the briefing, and the company prompt for a
        // player who has none, or nothing can be built.
        begin_play(app);
    } else if (app.videos_allowed && app.config.gameplay.intro_video) {
        app.video_start("INTRO_01");
    }
    handler.app = std::move(app);
    // Restarts the frame clock, so that the time spent loading above is not part of the next
    // interval measured from it.
    handler.last_frame = MonotonicClock::now();
}

}  // namespace kelbo::game
