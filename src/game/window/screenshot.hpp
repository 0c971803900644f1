#pragma once
// The windowless tool mode: a screen rendered offscreen and written as PNG.

#include <expected>
#include <filesystem>
#include <optional>
#include <ostream>

#include "formats/map/map.hpp"
#include "game/app/app_error.hpp"
#include "game/app/launch_settings.hpp"
#include "game/install/environment.hpp"
#include "game/settings/config.hpp"
#include "game/startup/cli.hpp"
#include "render/camera.hpp"

namespace kelbo::game {

// Writes the frame as an 8-bit RGBA PNG through write_atomic, creating the
// missing folders of the path first, and says "wrote <path>" on `err`. A
// frame that does not match its size is refused before any file is touched.
std::expected<void, AppError> write_screenshot(const std::filesystem::path& path,
                                               std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> pixels,
                                               std::ostream& err);

// The game-folder screen alone, before any game folder is looked at.
std::expected<void, AppError> screenshot_setup(const Args& args, Config config,
                                               std::optional<std::filesystem::path> settings,
                                               const EnvLookup& env, std::ostream& err);

// Any other screen, built from the opened game folder in an App without a
// window, sound, autosave or videos that start by themselves.
std::expected<void, AppError> screenshot_game(const Args& args, OpenedGame opened,
                                              const EnvLookup& env, std::ostream& err);

// `--focus`, `--zoom` and `--rotation` on the camera: the zoom × 90.50967
// within 0.02 to 200 (not a number: 0.02), the rotation's two low bits, and,
// only when both numbers are finite, the middle of the focused tile (each
// number as `whole_tile` takes it) at the centre of the view, at the
// terrain's height there when the map is given.
void focus_camera(render::Camera& camera, Point focus, float zoom, std::uint8_t rotation,
                  const formats::Map* map);

// A tile coordinate from the command line: truncated toward zero,
// saturating at the i32 limits, 0 for a value that is not a number.
std::int32_t whole_tile(float value);

}  // namespace kelbo::game
