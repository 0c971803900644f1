#pragma once
// An editor over the synthetic installation's template map (64 x 64, with
// places and territories), with the synthetic interface art, in a window of
// the given size and scale; the installation is written once per run.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "artwork/art_fixture.hpp"
#include "formats/exe/footprint.hpp"
#include "game/app/app.hpp"
#include "game/artwork/artwork.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "support/data_image_builder.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/interface_art_kit.hpp"
#include "support/temp_dir.hpp"
#include "ui_golden.hpp"

namespace kelbo::game {

inline const std::filesystem::path& editor_screen_install() {
    static const support::TempDir dir("editor-screen");
    static const bool written = support::write_synthetic_install(dir.path() / "kb3").has_value();
    EXPECT_TRUE(written);
    static const std::filesystem::path kb3 = dir.path() / "kb3";
    return kb3;
}

inline const Artwork& editor_screen_art() {
    static const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    return art;
}

inline App install_editor(std::uint32_t w = 1024, std::uint32_t h = 768,
                          std::uint32_t scale = 100) {
    const std::filesystem::path& kb3 = editor_screen_install();
    LaunchSettings l;
    l.game_dir = kb3;
    l.window_width = w;
    l.window_height = h;
    l.ui_scale = scale;
    App app =
        App::create(std::move(l), [](std::string_view) { return std::optional<std::string>(); });
    EXPECT_TRUE(editor_open_file(app, kb3 / "maps" / "Local Industry.MP2"));
    app.artwork = editor_screen_art();
    return app;
}

// Gives a building type of the session's tables a footprint of three
// columns and two rows; five of its six cells are occupied (a cell of bit 0x10 alone
// is not a tile the building takes).
inline void give_footprint(App& app, std::uint32_t type) {
    sim::Sim& sim = *app.game()->world.sim;
    test::ClassicDataWriter data;
    data.set_bytes(formats::DATA_IMAGE_BASE, sim.tables->data_image.bytes());
    const std::uint16_t cells[2][3] = {{0x0001, 0x0001, 0x0001}, {0x0002, 0x0010, 0x0100}};
    for (std::uint32_t row = 0; row < 2; ++row)
        for (std::uint32_t col = 0; col < 3; ++col)
            data.set_u16(formats::footprint_cell_va(type, row, col), cells[row][col]);
    auto tables = std::make_shared<formats::ExeTables>(*sim.tables);
    tables->data_image = *formats::DataImage::from_bytes(data.data());
    sim.tables = std::move(tables);
}

// The editor at 100 and 200 % (1024 x 768 and twice that) after `set_up`,
// each frame compared with the golden "editor_<name>_<scale>".
inline void expect_editor_goldens(std::string_view name,
                                  const std::function<void(App&, std::uint32_t)>& set_up) {
    for (const std::uint32_t scale : {100u, 200u}) {
        const std::string golden = fmt::format("editor_{}_{}", name, scale);
        SCOPED_TRACE(golden);
        const std::uint32_t w = 1024 * scale / 100;
        const std::uint32_t h = 768 * scale / 100;
        App app = install_editor(w, h, scale);
        set_up(app, scale);
        app.rebuild_ui();
        app.ui.layout(w, h);
        const std::string failure = test::compare_ui_golden(app, w, h, golden);
        EXPECT_TRUE(failure.empty()) << failure;
    }
}

}  // namespace kelbo::game
