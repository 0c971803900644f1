/*
 * Checks that focusing a camera puts the middle of a tile at the centre of the screen, and that
 * writing a screenshot either replaces the old file or leaves it as it was. The camera test goes
 * both ways, from the screen's centre to a tile and from the tile back to the screen. The
 * screenshot tests each write into a temporary folder and judge by the returned result, the bytes
 * on disk and the text in the report stream.
 */
#include "game/window/screenshot.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "game/saves/png.hpp"
#include "game/view/overview.hpp"
#include "support/temp_dir.hpp"
#include "support/terrain_map.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    const std::string text = support::read_file(path);
    return {text.begin(), text.end()};
}

TEST(FocusCamera, TheFocusedTileIsUnderTheCentreInEveryTurnAndZoom) {
    // A slope rising to the east and the south: the terrain's height moves
    // where a tile shows by a few tiles, a different way in each turn.
    formats::Map map = support::terrain_map(64, 64, {});
    // One height for each tile corner, so 64 x 64 tiles take 65 x 65 values, row by row. Index 66
    // is column 1 of row 1 and gets 40 + 3 + 2 = 45.
    map.elevation.resize(65 * 65);
    for (std::size_t i = 0; i < map.elevation.size(); ++i)
        map.elevation[i] = static_cast<std::int16_t>(40 + 3 * (i % 65) + 2 * (i / 65));
    // The second focus lies off the middle of its tile: 12.75, 50.25 falls in tile 12, 50, and the
    // camera must still centre on 12.5, 50.5.
    const struct {
        Point focus;
        TilePos tile;
    } focuses[] = {{{30, 20}, {30, 20}}, {{12.75f, 50.25f}, {12, 50}}};
    for (const auto& f : focuses)
        for (std::uint8_t rotation = 0; rotation < 4; ++rotation)
            for (const float zoom : {0.25f, 1.0f, 2.0f}) {
                render::Camera camera;
                focus_camera(camera, f.focus, zoom, rotation, &map);
                EXPECT_EQ(camera.rotation, rotation);
                EXPECT_EQ(pick_tile(camera, 1920, 1080, 960.0f, 540.0f, map), f.tile)
                    << f.focus.x << "," << f.focus.y << " rotation " << int(rotation) << " zoom "
                    << zoom;
                // The middle of the tile, not one of its corners, is at the centre.
                const ScreenPoint p =
                    project_tile(camera, 1920, 1080, map, f.tile.x + 0.5f, f.tile.y + 0.5f);
                EXPECT_NEAR(p.sx, 960.0f, 0.5f);
                EXPECT_NEAR(p.sy, 540.0f, 0.5f);
            }
}

TEST(WriteScreenshot, ASecondShotReplacesTheFirstAndLeavesNoTemporaryFile) {
    support::TempDir dir("screenshot");
    const auto path = dir / "shot.png";
    const std::vector<std::uint8_t> red{200, 10, 20, 255};
    // Eight different bytes make two RGBA pixels, so swapped channels or pixels would show when
    // the file is read back.
    const std::vector<std::uint8_t> two{1, 2, 3, 4, 5, 6, 7, 8};
    std::ostringstream err;
    ASSERT_TRUE(write_screenshot(path, 1, 1, red, err));
    ASSERT_TRUE(write_screenshot(path, 2, 1, two, err));
    auto back = decode_png(file_bytes(path));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(back->width, 2u);
    EXPECT_EQ(back->pixels, two);
    EXPECT_FALSE(fs::exists(dir / "shot.png.tmp"));
    EXPECT_EQ(err.str(), "wrote " + path.string() + "\nwrote " + path.string() + "\n");
}

TEST(WriteScreenshot, ARefusedFrameOrWriteKeepsTheOldFile) {
    support::TempDir dir("screenshot_refused");
    const auto path = dir / "shot.png";
    std::ostringstream err;
    ASSERT_TRUE(write_screenshot(path, 2, 2, std::vector<std::uint8_t>(16, 9), err));
    const auto before = file_bytes(path);

    // Four pixels of four bytes need 16, so a buffer one byte short must be refused.
    auto wrong = write_screenshot(path, 2, 2, std::vector<std::uint8_t>(15, 1), err);
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(), AppError::of("cannot write " + path.string(),
                                          {"15 bytes of pixels for 2 x 2 (needs 16)"}));

    // The write goes through the atomic writer, which says why the
    // temporary file cannot be made.
    fs::create_directory(dir / "shot.png.tmp");
    // The pixel count is right this time, which leaves the directory at the temporary name as the
    // cause of the failure.
    auto blocked = write_screenshot(path, 2, 2, std::vector<std::uint8_t>(16, 3), err);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error(),
              AppError::of("cannot write " + path.string(),
                           {(dir / "shot.png.tmp").string() + ": Is a directory"}));
    EXPECT_EQ(file_bytes(path), before);
}

}  // namespace
}  // namespace kelbo::game
