/*
 * Lets tests drive the event loop handler without a desktop window or a sound device. The fixture
 * replaces the handler's ways to the outside (environment, error stream, window, audio) with
 * callbacks that read or record into its own members. A test first adjusts those members, then
 * calls start, which hands over a launch request and resumes the handler. Afterwards it reads the
 * recorded calls, the error text or the drawn pixels.
 */
#pragma once
// A game window of the tests' own for the event loop handler: sizes, scale
// and monitors as the test sets them, drawing into a framebuffer of the
// shared GL test context, and a record of what the handler asked of it.

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/window/event_loop.hpp"
#include "gpu/gl.hpp"
#include "gpu/objects.hpp"
#include "gpu/test_context.hpp"
#include "install_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game::test {

// The size it reports and the size it draws at are separate: width and height can be changed to
// act out a resize, while the framebuffer stays 320 x 240.
class FakeWindow final : public GameWindow {
  public:
    std::uint32_t width = 320;
    std::uint32_t height = 240;
    std::pair<float, float> ratio{1.0f, 1.0f};
    double factor = 1.0;
    // The monitors stand side by side: Right begins at x 1920, where Left's 1920 pixels end.
    std::vector<MonitorInfo> screens{{"Left", 0, 0, 1920, 1080}, {"Right", 1920, 0, 2560, 1440}};
    int presents = 0;
    std::vector<bool> vsync_calls;
    std::vector<std::optional<std::size_t>> borderless_calls;
    struct Windowed {
        std::optional<std::pair<std::int32_t, std::int32_t>> at;
        std::uint32_t width, height;
    };
    std::vector<Windowed> windowed_calls;

    // Makes GL calls at once, so a GL context must be current before a window, or a fixture
    // holding one, is constructed.
    FakeWindow()
        : framebuffer_(gpu::make_framebuffer("fake window")),
          colour_(gpu::make_texture(GL_TEXTURE_2D, "fake window colour")) {
        glBindTexture(GL_TEXTURE_2D, colour_.get());
        // The null pointer reserves storage without filling it, so the pixels are undefined until
        // something is drawn.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 320, 240, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_.get(),
                               0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    std::pair<std::uint32_t, std::uint32_t> inner_size() const override { return {width, height}; }
    std::pair<float, float> pixel_ratio() const override { return ratio; }
    double scale_factor() const override { return factor; }
    std::vector<MonitorInfo> monitors() const override { return screens; }
    std::shared_ptr<gpu::Context> context() const override {
        // The empty deleter keeps the shared context alive when the last pointer goes, since other
        // tests use it too.
        return std::shared_ptr<gpu::Context>(gpu::test_context(), [](gpu::Context*) {});
    }
    gpu::Target target() const override {
        return gpu::Target{framebuffer_.get(), 320, 240, gpu::TextureFormat::Rgba8Srgb};
    }
    void present() override { ++presents; }
    // What the window shows: RGBA rows from the bottom, as GL reads them.
    std::vector<std::uint8_t> pixels() const {
        // Pixel x, y starts at byte (y * 320 + x) * 4, with y counted from the bottom. A row is
        // 1280 bytes, a multiple of four, so GL's default packing adds no padding.
        std::vector<std::uint8_t> out(320u * 240u * 4u);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
        glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return out;
    }
    std::expected<void, gpu::Error> set_vsync(bool on) override {
        vsync_calls.push_back(on);
        return {};
    }
    void set_borderless(std::optional<std::size_t> monitor) override {
        borderless_calls.push_back(monitor);
    }
    // Only records the request. The reported size does not follow, so a test that wants the new
    // size sets width and height itself.
    void set_windowed(std::optional<std::pair<std::int32_t, std::int32_t>> at, std::uint32_t w,
                      std::uint32_t h) override {
        windowed_calls.push_back({at, w, h});
    }

  private:
    gpu::Framebuffer framebuffer_;
    gpu::Texture colour_;
};

// A handler over a synthetic installation, a fake window, silent sound and
// an environment that names only the temp folder's files.
struct ShellFixture {
    support::TempDir dir{"shell"};
    std::map<std::string, std::string> vars;
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::ostringstream err;
    std::vector<gpu::WindowOptions> opened;
    // Declared last and so destroyed first, while the window, stream and variables its callbacks
    // use still exist.
    EventLoopHandler handler;

    ShellFixture() {
        kelbo::test::write_install(dir.path() / "kb3");
        vars["KELBO_CONFIG"] = (dir.path() / "config.toml").string();
        vars["KELBO_SAVES"] = (dir.path() / "saves").string();
        // Looks the name up at each call, so a test may change vars after construction. A name not
        // in the map counts as unset.
        handler.env = [this](std::string_view name) -> std::optional<std::string> {
            auto it = vars.find(std::string(name));
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
        handler.err = &err;
        // Each request is recorded and answered with the same window, so state set on it before
        // start is what the handler sees.
        handler.open_window = [this](const gpu::WindowOptions& o)
            -> std::expected<std::shared_ptr<GameWindow>, gpu::Error> {
            opened.push_back(o);
            return window;
        };
        handler.audio_host = [this] {
            audio::AudioHost host;
            // The engine refuses to start, which takes the handler down its path for a machine
            // without sound.
            host.start_engine =
                []() -> std::expected<std::unique_ptr<audio::AudioEngine>, std::string> {
                return std::unexpected(std::string("no sound device"));
            };
            host.err = &err;
            host.clock = [] { return std::chrono::steady_clock::now(); };
            return host;
        };
    }

    // Builds the request without touching the handler, so a test can alter it and assign it to
    // handler.launch itself.
    launch_request::OpenGame launch(Config config = {}) const {
        launch_request::OpenGame request;
        request.launch.config = std::move(config);
        request.launch.game_dir = dir.path() / "kb3";
        request.skin = ui::Skin::fallback();
        return request;
    }

    // Resumes the handler on the launch: the window opens and the App starts.
    void start(Config config = {}) {
        handler.launch = launch(std::move(config));
        handler.resume();
    }
};

}  // namespace kelbo::game::test
