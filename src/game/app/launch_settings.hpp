#pragma once
// What building the application for one game folder needs, and opening a
// checked game folder's archives and artwork for it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <ostream>

#include "game/app/app_error.hpp"
#include "game/app/archives.hpp"
#include "game/artwork/artwork.hpp"
#include "game/settings/config.hpp"

namespace kelbo::game {

// What building the application for one game folder needs.
struct LaunchSettings {
    Config config;
    std::filesystem::path game_dir;
    Artwork artwork;
    SharedArchives archives;
    std::uint32_t window_width = 0;
    std::uint32_t window_height = 0;
    std::uint32_t ui_scale = 100;
    bool ui_scale_fixed = false;
};

struct OpenedGame {
    LaunchSettings launch;
    ui::Skin skin;
};

// Opens the archives and artwork of a checked folder and settles the UI scale.
// An archive left out is reported to `log`, one line each.
std::expected<OpenedGame, AppError> open_game_assets(const std::filesystem::path& folder,
                                                     const Config& config,
                                                     std::optional<std::uint32_t> ui_scale,
                                                     std::uint32_t width, std::uint32_t height,
                                                     std::ostream& log);

AppError opening_game_context(const AppError& error, const std::filesystem::path& folder);

}  // namespace kelbo::game
