#pragma once
// A running game in an App for the benchmarks of the in-game window: a
// written installation with the classic speed factors and a save started
// from a temporary folder.
#include <cstdlib>
#include <optional>
#include <string_view>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "game/app/app.hpp"
#include "game/install_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::bench {

struct RunningApp {
    support::TempDir dir;
    game::App app;

    RunningApp(const char* folder, std::uint32_t width, std::uint32_t height,
               const formats::Bytes& save_bytes)
        : dir(folder) {
        test::ExeImageBuilder exe;
        for (std::uint32_t i = 0; i < 11; ++i)
            exe.set_f32(formats::SPEED_FACTORS_VA + 4 * i, game::BUILTIN_SPEED_FACTORS[i]);
        test::write_install(dir.path() / "kb3", exe);
        game::LaunchSettings l;
        l.game_dir = dir.path() / "kb3";
        l.window_width = width;
        l.window_height = height;
        app = game::App::create(std::move(l),
                                [](std::string_view) { return std::optional<std::string>(); });
        const auto save = dir.path() / "run.GAM";
        test::write_bytes(save, save_bytes);
        if (!app.start_game(save)) std::abort();
    }
};

}  // namespace kelbo::bench
