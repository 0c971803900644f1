// The front-end pages by name, for the windowless mode: every front-end
// screen, the setup's side panels, the multiplayer prompts and a sample
// lobby, the credits at a scroll offset and a video at a moment.

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "game/app/app.hpp"
#include "game/app/app_lobby.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/options/options_actions.hpp"
#include "game/startup/screen_pages.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/video/video.hpp"
#include "game/view/place_labels.hpp"
#include "sim/newgame/newgame.hpp"

namespace kelbo::game {
namespace {

// The text as a floating-point number; 0 when it does not read as one.
double number_or_zero(std::string_view text) {
    // The whole text has to be used up: "1.5" gives 1.5, while "12x" stops early and gives 0, as
    // does an empty text.
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size() ? value : 0.0;
}

}  // namespace

// Returns false for an unknown name before anything is changed. Otherwise the page's kind picks
// the branch, and page->value carries a screen, a panel, a prompt or a number of players.
bool App::open_menu_page(std::string_view name) {
    const ScreenName* page = screen_name(ScreenKind::FrontEnd, name);
    if (!page) return false;
    switch (page->open) {
        case ScreenOpen::MenuScreen:
            open_front_end_screen(page->value);
            return true;
        case ScreenOpen::SetupPanel:
            open_front_end_screen(3);
            if (FrontEndState* fe = front_end()) {
                // A panel needs its starting state before it is shown: panel 1 puts the cursor on
                // the selected map, the others save the current settings as a backup.
                if (page->value == 1)
                    fe->map_cursor = fe->selected_map;
                else
                    fe->settings_backup = fe->settings;
                fe->setup_panel = page->value;
                rebuild_ui();
            }
            return true;
        case ScreenOpen::Credits:
            open_front_end_screen(MENU_CREDITS);
            // What follows the prefix in the name is the offset; without a readable number the
            // credits stand at 0. The name must be at least as long as the prefix, or substr
            // throws.
            credits.scroll =
                static_cast<float>(number_or_zero(name.substr(MENU_CREDITS_AT.size())));
            rebuild_ui();
            return true;
        case ScreenOpen::Prompt:
            open_front_end_screen(9);
            // Both prompts belong to screen 9, which is opened first; value 0 is the connect
            // prompt and any other the character profile.
            if (page->value == 0)
                open_connect_prompt(*this);
            else
                open_character_profile(*this);
            return true;
        case ScreenOpen::Lobby: {
            std::array<float, 11> speeds = BUILTIN_SPEED_FACTORS;
            if (auto tables = load_data_tables()) speeds = (*tables)->speed_factors;
            // The lobby is set before its screen opens, so the screen has one to show from the
            // start.
            lobby = sample_lobby(*this, speeds, page->value);
            open_front_end_screen(MENU_LOBBY);
            return true;
        }
        case ScreenOpen::Video: {
            const auto [video, time] = menu_video_page(name);
            if (!video_start(video)) return false;
            const double wanted = number_or_zero(time);
            // The video moves in whole steps of 83, so it stops at the first multiple that reaches
            // the wanted time: 200 takes three steps and ends at 249. A time of 0 or an unreadable
            // one takes none. The loop also ends when the player is gone, or a time past the end
            // of the video would keep it waiting.
            double advanced = 0;
            // Each pause lets the decoder deliver the frames of the next step.
            while (wanted > advanced && intro_video->player) {
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
                video_step(83.0f);
                advanced += 83.0;
            }
            return true;
        }
        // A front-end name whose kind has no branch here is reported as not opened.
        default:
            return false;
    }
}

}  // namespace kelbo::game
