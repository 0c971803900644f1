#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "gpu/context.hpp"
#include "gpu/error.hpp"
#include "gpu/target.hpp"

struct SDL_Window;

namespace kelbo::gpu {

// How the game window opens.
struct WindowOptions {
    std::string title;
    // Inner size in physical pixels, each at least 1.
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    // Borderless fullscreen instead of a window.
    bool borderless = false;
    // The display (counted from 0) that borderless fullscreen covers; absent or
    // past the end of the list: the first display.
    std::optional<int> display;
    // Wait for the vertical blank on every swap.
    bool vsync = true;
};

// One hold on SDL's video subsystem: initialised when the hold is taken,
// released when the last hold goes (SDL counts them). The display check hands
// its hold on to the window, so that video is not quit and started again in
// between: the X server now and then hangs up a connection made straight
// after one was closed.
class VideoSubsystem {
  public:
    // Initialises video (or counts one more hold); SDL's reason when it cannot.
    static std::expected<VideoSubsystem, Error> hold();
    VideoSubsystem(VideoSubsystem&& other) noexcept;
    VideoSubsystem& operator=(VideoSubsystem&& other) noexcept;
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    ~VideoSubsystem();

  private:
    VideoSubsystem() = default;
    bool held_ = false;
};

// An SDL2 window with a GL 3.3 core context on a double-buffered, sRGB-capable
// default framebuffer (where the display offers one; `target` tells). It holds
// the SDL video subsystem while it lives.
class WindowContext;
std::expected<std::shared_ptr<WindowContext>, Error> open_window_context(
    const WindowOptions& options);

class WindowContext final : public Context {
  public:
    WindowContext(VideoSubsystem video, SDL_Window* window, void* gl_context, TextureFormat format);
    ~WindowContext() override;

    std::expected<void, Error> make_current() override;

    // The default framebuffer at the current drawable size.
    Target target() const;
    // Shows the frame drawn into `target`.
    void present();
    // Swap interval 1 (wait for the vertical blank) or 0.
    std::expected<void, Error> set_vsync(bool on);
    SDL_Window* window() const { return window_; }

  private:
    friend std::expected<std::shared_ptr<WindowContext>, Error> open_window_context(
        const WindowOptions& options);

    // Declared first, so released after the window and its context.
    VideoSubsystem video_;
    SDL_Window* window_;
    void* gl_context_;
    TextureFormat format_;
};

// Opens the window and its context and makes it current. Errors: "cannot open
// the game window: no display" where SDL found no display and fell back to a
// driver that shows nothing (offscreen, dummy); "cannot open the game window"
// with SDL's reason; "cannot create the GPU device" with the reason.
std::expected<std::shared_ptr<WindowContext>, Error> open_window_context(
    const WindowOptions& options);

// Whether SDL finds a display to open the game window on: the same "no
// display" error as open_window_context when it would fall back to a driver
// that shows nothing, or SDL's reason when it cannot start at all. On
// success the hold keeps video initialised: keep it until the window is open.
std::expected<VideoSubsystem, Error> check_display();

}  // namespace kelbo::gpu
