#pragma once
// The game window as the event loop handler uses it: sizes, scale, monitors,
// the display mode, and its GL drawing. One small interface so that the
// handler runs the same over SDL2 and over a test's own window.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gpu/context.hpp"
#include "gpu/error.hpp"
#include "gpu/target.hpp"
#include "gpu/window_context.hpp"

namespace kelbo::game {

struct MonitorInfo {
    std::string name;
    std::int32_t x = 0;  // top-left corner, physical pixels
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class GameWindow {
  public:
    virtual ~GameWindow() = default;
    // The drawable size in physical pixels (0 × 0 while minimised).
    virtual std::pair<std::uint32_t, std::uint32_t> inner_size() const = 0;
    // Drawable pixels per window unit, across and down.
    virtual std::pair<float, float> pixel_ratio() const = 0;
    // The pixel ratio where it is not 1, else the display's DPI ÷ 96 when
    // reported, else 1.
    virtual double scale_factor() const = 0;
    // In the system's order.
    virtual std::vector<MonitorInfo> monitors() const = 0;
    virtual std::shared_ptr<gpu::Context> context() const = 0;
    virtual gpu::Target target() const = 0;
    virtual void present() = 0;
    virtual std::expected<void, gpu::Error> set_vsync(bool on) = 0;
    // Borderless fullscreen on that monitor, or on the current one.
    virtual void set_borderless(std::optional<std::size_t> monitor) = 0;
    // Leaves fullscreen, moves the outer top-left corner when given, then asks
    // for an inner size of width × height physical pixels.
    virtual void set_windowed(std::optional<std::pair<std::int32_t, std::int32_t>> position,
                              std::uint32_t width, std::uint32_t height) = 0;
    // How the desktop's dialogs name this window as their parent ("x11:<hex>"
    // under X11); empty when the system gives no such name.
    virtual std::string portal_parent() const { return {}; }
};

// The SDL2 window with its GL context. Errors: those of the window context,
// among them "cannot open the game window: no display".
std::expected<std::shared_ptr<GameWindow>, gpu::Error> open_sdl_window(
    const gpu::WindowOptions& options);

}  // namespace kelbo::game
