/*
 * Draws the game-folder screen into an offscreen GPU target, reads the pixels back and writes them
 * as a PNG. screenshot_setup checks the size, brings up the device and the render state in that
 * order, renders one frame, optionally times more, and hands the pixels to write_screenshot. GPU
 * errors are turned into AppError, and the first failure ends the run.
 */
#include "game/screenshot.hpp"

#include <chrono>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "game/render_state.hpp"
#include "game/state/first_run.hpp"
#include "game/state/first_run_draw.hpp"
#include "game/unicode_text.hpp"
#include "gpu/offscreen.hpp"
#include "render/png_file.hpp"

namespace kelbo::game {
namespace {

AppError gpu_failure(const gpu::Error& error) {
    return AppError::of(gpu::error_text(error));
}

}  // namespace

std::expected<void, AppError> write_screenshot(const std::filesystem::path& path,
                                               std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> pixels,
                                               std::ostream& err) {
    const auto shown = path_utf8(path);
    // A bare file name has no parent and goes to the current folder, so there is nothing to
    // create.
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec)
            return std::unexpected(
                AppError::of(fmt::format("cannot create the folder of {}", shown), {ec.message()}));
    }
    if (auto written = render::write_png(path, width, height, pixels); !written)
        return std::unexpected(
            AppError::of(fmt::format("cannot write {}", shown), {written.error()}));
    err << "wrote " << shown << "\n";
    return {};
}

std::expected<void, AppError> screenshot_setup(const Args& args, Config config,
                                               std::optional<std::filesystem::path> settings,
                                               const EnvLookup& env, std::ostream& err) {
    const auto width = args.size.width, height = args.size.height;
    // Checked first, so that a size that cannot be rendered is refused before a device is created.
    if (auto size = gpu::check_frame_size(width, height); !size)
        return std::unexpected(gpu_failure(size.error()));
    auto device = gpu::gpu_init();
    if (!device) return std::unexpected(gpu_failure(device.error()));
    // The device has to be current before the render state creates its resources on it.
    if (auto current = (*device)->make_current(); !current)
        return std::unexpected(gpu_failure(current.error()));
    auto state = RenderState::create(*device, gpu::TextureFormat::Rgba8Srgb, width, height,
                                     ui::Skin::fallback());
    if (!state) return std::unexpected(gpu_failure(state.error()));

    // The argument wins over the settings' scale and has to be stored before `config` is moved
    // into the parameters. It is a percentage: 150 gives a factor of 1.5, and without it the
    // factor is 1.0.
    if (args.ui_scale) config.ui_scale = args.ui_scale;
    const double factor = args.ui_scale ? static_cast<double>(*args.ui_scale) / 100.0 : 1.0;
    GameFolderParams params{std::move(config), std::move(settings), std::nullopt, false};
    auto screen = game_folder_screen(std::move(params), width, height, factor, env);

    // The drawing callback's result is kept here, apart from render_offscreen's own, so one frame
    // can fail in two ways and both are checked below.
    std::expected<void, gpu::Error> drawn;
    auto frame = [&] {
        return gpu::render_offscreen(
            **device,
            [&](const gpu::Target& target) {
                drawn = draw_game_folder_screen(*state, screen, target);
            },
            width, height);
    };
    auto pixels = frame();
    if (!pixels) return std::unexpected(gpu_failure(pixels.error()));
    if (!drawn) return std::unexpected(gpu_failure(drawn.error()));

    // The first frame is already done, so its one-time costs stay out of the timing. The repeated
    // frames' pixels are dropped; the first frame is the one written.
    if (args.bench > 0) {
        const auto started = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < args.bench; ++i)
            if (auto again = frame(); !again) return std::unexpected(gpu_failure(again.error()));
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - started;
        // The mean over the repeats: 250 ms for 100 frames prints 2.50. The division is safe
        // because `bench` is above 0 here.
        err << fmt::format("{:.2f} ms/frame (incl. readback) over {} frames\n",
                           elapsed.count() / args.bench, args.bench);
    }
    // The caller must have set `args.screenshot`; it is dereferenced without a test.
    return write_screenshot(*args.screenshot, width, height, *pixels, err);
}

}  // namespace kelbo::game
