/*
 * Turns a checked game folder and its configuration into the launch record and skin the
 * application is built from. The archives come first because the artwork is read from them, and
 * only a failure to open them ends the call with an error.
 */
#include "game/app/launch_settings.hpp"

#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "ui/scale.hpp"

namespace kelbo::game {

std::expected<OpenedGame, AppError> open_game_assets(const std::filesystem::path& folder,
                                                     const Config& config,
                                                     std::optional<std::uint32_t> ui_scale,
                                                     std::uint32_t width, std::uint32_t height,
                                                     std::ostream& log) {
    auto archives = render::open_archives(folder);
    if (!archives)
        return std::unexpected(opening_game_context(
            AppError::of(folder.string(), {archives.error().message}), folder));
    for (const std::string& line : archives->skipped)
        log << line << '\n';
    OpenedGame opened;
    LaunchSettings& l = opened.launch;
    l.archives = std::make_shared<const ArchiveSet>(std::move(*archives));
    l.artwork = load_artwork(l.archives);
    opened.skin = std::move(l.artwork.skin);
    // A scale passed by the caller wins over the configured one, and either counts as fixed. With
    // neither, the scale starts at 100 and stays free to follow the display.
    const auto candidate = ui_scale ? ui_scale : config.ui_scale;
    l.ui_scale_fixed = candidate.has_value();
    l.ui_scale = candidate ? ui::snap_ui_scale(*candidate) : 100;
    l.config = config;
    l.game_dir = folder;
    l.window_width = width;
    l.window_height = height;
    return opened;
}

AppError opening_game_context(const AppError& error, const std::filesystem::path& folder) {
    return error.context(fmt::format("opening the game in {}", folder.string()));
}

}  // namespace kelbo::game
