// The town names over the map in the windowless mode's game screen, on the
// synthetic installation's example game with its towns named.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/map/map.hpp"
#include "install_fixture.hpp"
#include "shot_run.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/towns/place_record.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/latin1.hpp"
#include "support/png_image.hpp"
#include "support/temp_dir.hpp"

namespace kelbo::game {
namespace {

namespace fs = std::filesystem;
using sim::PlaceRecord;

// The example game with a name for each of its cities, written beside the
// installation; the cities' tiles in pool order.
std::vector<std::pair<std::uint16_t, std::uint16_t>> name_the_towns(const fs::path& from,
                                                                    const fs::path& to) {
    const formats::Bytes file = test::read_bytes(from);
    const auto split = sim::split_ruleset_footer(file);
    EXPECT_TRUE(split);
    auto map = formats::Map::parse(split ? split->body : formats::ByteView(file));
    EXPECT_TRUE(map);
    if (!map) return {};
    const char* names[] = {"Ashbury",   "Brackenford", "Coldharbour", "Dunmere",
                           "Eastwater", "Fallowfield", "Greystone",   "Hollins Cross"};
    std::vector<std::pair<std::uint16_t, std::uint16_t>> tiles;
    std::size_t n = 0;
    for (const std::uint64_t id : sim::pool_ids(map->pool(PlaceRecord::pool))) {
        auto place = *sim::find_record_mut<PlaceRecord>(*map, id);
        if (place.get(PlaceRecord::kind) != 0) continue;
        const formats::Bytes name = support::to_latin1(names[n++ % std::size(names)]);
        const auto field = place.run_mut(PlaceRecord::name);
        std::fill(field.begin(), field.end(), 0);
        std::copy(name.begin(), name.end(), field.begin());
        tiles.emplace_back(place.get(PlaceRecord::x), place.get(PlaceRecord::y));
    }
    formats::Bytes out = map->to_bytes();
    sim::append_ruleset_footer(out, split ? split->bits : 0);
    test::write_bytes(to, out);
    return tiles;
}

// Pixels of the town names' text colour (232, 220, 156) inside the box.
std::size_t name_pixels(const test::RgbaImage& image, std::uint32_t x0, std::uint32_t y0,
                        std::uint32_t x1, std::uint32_t y1) {
    std::size_t count = 0;
    for (std::uint32_t y = y0; y < y1 && y < image.height; ++y)
        for (std::uint32_t x = x0; x < x1 && x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
            if (std::abs(p[0] - 232) <= 8 && std::abs(p[1] - 220) <= 8 && std::abs(p[2] - 156) <= 8)
                ++count;
        }
    return count;
}

TEST(PlaceLabelScreenshots, TheExampleGamesTownsAreNamedOverTheMap) {
    support::TempDir dir("label-shots");
    ASSERT_TRUE(support::write_synthetic_install(dir / "kb3"));
    const fs::path named = dir / "Named towns.GAM";
    const auto towns = name_the_towns(dir / "kb3" / "games" / "Example save game.GAM", named);
    ASSERT_GE(towns.size(), 2u);
    // The third city, in the middle of a 1280 x 800 window at a quarter of
    // the full zoom: its name stands just above the middle.
    const auto [tx, ty] = towns[2];
    const std::string focus = std::to_string(tx) + "," + std::to_string(ty);
    for (const bool with_names : {true, false}) {
        SCOPED_TRACE(with_names ? "named" : "as installed");
        const std::string png = (dir / (with_names ? "named.png" : "unnamed.png")).string();
        std::vector<std::string> words{"--game-dir",   (dir / "kb3").string(),
                                       "--screenshot", png,
                                       "--screen",     "game",
                                       "--size",       "1280x800",
                                       "--focus",      focus,
                                       "--zoom",       "0.25"};
        if (with_names)
            words.push_back(named.string());
        else
            words.push_back((dir / "kb3" / "games" / "Example save game.GAM").string());
        const test::ShotOutcome r = test::run_shot(dir.path(), words);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto image = test::read_png(png);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width, 1280u);
        // The name over the focused town, and nowhere a name in the unnamed
        // game (whose towns read "-").
        const std::size_t above = name_pixels(*image, 520, 330, 760, 400);
        const std::size_t anywhere = name_pixels(*image, 0, 0, 1280, 480);
        if (with_names) {
            EXPECT_GT(above, 40u);
        } else {
            EXPECT_EQ(anywhere, 0u);
        }
    }
}

}  // namespace
}  // namespace kelbo::game
