/*
 * Puts an SDL2 window and its GL context behind the GameWindow interface, converting between SDL's
 * window units and physical pixels. open_sdl_window makes the wrapper only once the context has
 * opened. Sizes are asked for anew on each call, and both scale_factor and set_windowed build on
 * pixel_ratio.
 */
#include "game/window/game_window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fmt/format.h>

#include <cmath>

namespace kelbo::game {
namespace {

class SdlWindow final : public GameWindow {
  public:
    explicit SdlWindow(std::shared_ptr<gpu::WindowContext> context)
        : context_(std::move(context)) {}

    std::pair<std::uint32_t, std::uint32_t> inner_size() const override {
        const gpu::Target t = context_->target();
        return {t.width, t.height};
    }

    std::pair<float, float> pixel_ratio() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(context_->window(), &w, &h);
        const auto [dw, dh] = inner_size();
        // A zero side, as when minimised, would give a ratio of zero or a division by zero; 1
        // stands in, and set_windowed can divide by the result.
        if (w <= 0 || h <= 0 || dw == 0 || dh == 0) return {1.0f, 1.0f};
        return {static_cast<float>(dw) / static_cast<float>(w),
                static_cast<float>(dh) / static_cast<float>(h)};
    }

    double scale_factor() const override {
        const auto [rx, ry] = pixel_ratio();
        // A 1600 pixel wide drawable over 800 window units gives 2. Only at a ratio of exactly 1
        // both ways is the DPI asked for, where 144 gives 1.5.
        if (rx != 1.0f || ry != 1.0f) return rx;
        float dpi = 0;
        const int display = SDL_GetWindowDisplayIndex(context_->window());
        if (display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 &&
            std::isfinite(dpi) && dpi > 0)
            return dpi / 96.0;
        return 1.0;
    }

    std::vector<MonitorInfo> monitors() const override {
        std::vector<MonitorInfo> out;
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect r{};
            // A display without bounds is left out, so from there on an index into this list is no
            // longer SDL's display index.
            if (SDL_GetDisplayBounds(i, &r) != 0) continue;
            const char* name = SDL_GetDisplayName(i);
            // SDL may return null for the name, which a std::string must not be built from.
            out.push_back(MonitorInfo{name ? name : "", r.x, r.y,
                                      static_cast<std::uint32_t>(std::max(r.w, 0)),
                                      static_cast<std::uint32_t>(std::max(r.h, 0))});
        }
        return out;
    }

    std::shared_ptr<gpu::Context> context() const override { return context_; }
    gpu::Target target() const override { return context_->target(); }
    void present() override { context_->present(); }
    std::expected<void, gpu::Error> set_vsync(bool on) override { return context_->set_vsync(on); }

    std::string portal_parent() const override {
        SDL_SysWMinfo info;
        // SDL reads the version from the struct to know its layout, so it has to be filled in
        // before the call.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(context_->window(), &info) != SDL_TRUE) return {};
#if defined(SDL_VIDEO_DRIVER_X11)
        if (info.subsystem == SDL_SYSWM_X11)
            return fmt::format("x11:{:x}", static_cast<unsigned long>(info.info.x11.window));
#endif
        return {};
    }
    void set_borderless(std::optional<std::size_t> monitor) override {
        SDL_Window* w = context_->window();
        if (monitor) {
            SDL_Rect r{};
            // Desktop fullscreen covers the display the window is on, so the window moves to the
            // wanted monitor first; if its bounds cannot be read it stays where it is.
            if (SDL_GetDisplayBounds(static_cast<int>(*monitor), &r) == 0)
                SDL_SetWindowPosition(w, r.x, r.y);
        }
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void set_windowed(std::optional<std::pair<std::int32_t, std::int32_t>> position,
                      std::uint32_t width, std::uint32_t height) override {
        SDL_Window* w = context_->window();
        SDL_SetWindowFullscreen(w, 0);
        if (position) {
            int top = 0, left = 0;
            SDL_GetWindowBordersSize(w, &top, &left, nullptr, nullptr);
            // SDL positions the client area, not the frame, so the borders are added: an outer
            // corner at 100, 100 with a left border of 4 and a top one of 30 becomes 104, 130.
            SDL_SetWindowPosition(w, position->first + left, position->second + top);
        }
        // The request is in physical pixels; SDL sizes windows in its own units.
        const auto [rx, ry] = pixel_ratio();
        // With a ratio of 2, a width of 1280 pixels is asked for as 640 units.
        SDL_SetWindowSize(w, static_cast<int>(std::lround(width / rx)),
                          static_cast<int>(std::lround(height / ry)));
    }

  private:
    // Shared with whoever calls context(), so the GL context can outlive this object.
    std::shared_ptr<gpu::WindowContext> context_;
};

}  // namespace

std::expected<std::shared_ptr<GameWindow>, gpu::Error> open_sdl_window(
    const gpu::WindowOptions& options) {
    auto context = gpu::open_window_context(options);
    if (!context) return std::unexpected(std::move(context.error()));
    return std::make_shared<SdlWindow>(std::move(*context));
}

}  // namespace kelbo::game
