#pragma once
// A synthetic installation with a saves folder of its own, an App opened on
// it as the launcher opens one, and the player's way of closing the
// messages that stop the clock while they show.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "game/app/launch_settings.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/install/environment.hpp"
#include "play/player.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game::play {

struct Install {
    support::TempDir dir{"play"};
    std::filesystem::path game = dir.path() / "kb3";
    std::filesystem::path saves = dir.path() / "saves";
    Install() { EXPECT_TRUE(support::write_synthetic_install(game)); }
    EnvLookup env() const {
        return [saves = saves.string()](std::string_view name) -> std::optional<std::string> {
            if (name == "KELBO_SAVES") return saves;
            return std::nullopt;
        };
    }
};

inline App open_app(const Install& install, Config config = {}) {
    auto opened = open_game_assets(install.game, config, std::nullopt, 1280, 720, std::cerr);
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().joined());
    opened->launch.window_width = 1280;
    opened->launch.window_height = 720;
    return App::create(std::move(opened->launch), install.env());
}

// The two towns of the template scenario, where the players build.
inline constexpr std::pair<std::int32_t, std::int32_t> ASHFORD{12, 12}, MILLBROOK{44, 20};

// The company this window's player runs; 0 for none.
inline std::int32_t company_of(const App& app) {
    return app.game() ? player_company_id(app).value_or(0) : 0;
}

// Closes the message on top, as a player reads and closes it; false (with a
// failure naming what shows) when none of its buttons closes it.
[[nodiscard]] inline bool close_message(Player& p) {
    for (const std::uint32_t close : {ids::MESSAGE_OK, ids::DIALOG_OK})
        if (find_widget(p.app.ui, close)) return p.click(close);
    ADD_FAILURE() << "a message the player cannot close:\n" << screen_widgets(p.app.ui);
    return false;
}

}  // namespace kelbo::game::play
