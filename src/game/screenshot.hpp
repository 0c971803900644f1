#pragma once
// The windowless tool mode: a screen rendered offscreen and written as PNG.

#include <expected>
#include <filesystem>
#include <optional>
#include <ostream>

#include "game/app_error.hpp"
#include "game/cli.hpp"
#include "game/config.hpp"
#include "game/environment.hpp"

namespace kelbo::game {

// Writes the frame as an 8-bit RGBA PNG, creating the missing folders of the
// path first, and says "wrote <path>" on `err`.
std::expected<void, AppError> write_screenshot(const std::filesystem::path& path,
                                               std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> pixels,
                                               std::ostream& err);

// The game-folder screen alone, before any game folder is looked at.
std::expected<void, AppError> screenshot_setup(const Args& args, Config config,
                                               std::optional<std::filesystem::path> settings,
                                               const EnvLookup& env, std::ostream& err);

}  // namespace kelbo::game
