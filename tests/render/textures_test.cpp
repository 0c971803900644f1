/*
 * Terrain sheets are loaded from an art kit and checked layer by layer, together with the padding
 * and mip helpers behind them. Track and river lists are joined from two sheets each, and the
 * second sheet has to start at a known layer: 65 for trackd.imb and 90 for the road sheet. Missing
 * groups are therefore filled with blank layers so that later ones do not slide down. Kit layers
 * have a single colour, so one texel is enough to tell which group landed where.
 */
#include "render/textures.hpp"

#include <gtest/gtest.h>

#include "support/classic_art_kit.hpp"

namespace kelbo::render {
namespace {

using support::classic_art_kit;
using support::ClassicArtKit;

ArchiveSet texture_archives_of(const ClassicArtKit& kit) {
    std::array<Bytes, ARCHIVE_COUNT> files;
    files[3] = kit.archive();
    return *ArchiveSet::from_files(std::move(files));
}

bool is_blank(const TextureLayer& l) {
    // Blank means equal to the padding layer in full. A layer of transparent pixels is something
    // else and does not count as blank.
    return l == blank_layer();
}

// The premultiplied colour of kit layer g, as level 0 holds it.
std::array<std::uint8_t, 4> layer_colour(std::size_t g) {
    return support::kit_rgba(22, 22, support::kit_layer_index(g));
}

std::array<std::uint8_t, 4> texel(const TextureLayer& l, std::size_t level) {
    // Reads the first texel only, which stands for the whole level as long as the layer has one
    // colour. Even the smallest level holds these four bytes.
    return {l.levels[level][0], l.levels[level][1], l.levels[level][2], l.levels[level][3]};
}

TEST(TerrainSheets, ListsInLayerOrder) {
    const TerrainSheets s = TerrainSheets::load(texture_archives_of(classic_art_kit()));
    EXPECT_EQ(s.ground.size(), support::KIT_GROUND_LAYERS);
    EXPECT_EQ(s.ocean.size(), support::KIT_OCEAN_LAYERS);
    EXPECT_EQ(s.beach.size(), support::KIT_BEACH_LAYERS);
    ASSERT_EQ(s.track.size(), 65 + support::KIT_TRACKD_LAYERS);
    // Layer 92 is then the third road group, 92 - 90 = 2, as checked below.
    ASSERT_EQ(s.river_and_road.size(), 90 + support::KIT_ROAD_LAYERS);
    EXPECT_EQ(texel(s.ground[5], 0), layer_colour(5));
    EXPECT_EQ(texel(s.track[64], 0), layer_colour(64));
    EXPECT_EQ(texel(s.track[65], 0), layer_colour(0));  // trackd.imb starts at 65
    EXPECT_EQ(texel(s.river_and_road[92], 0), layer_colour(2));
    // One opaque colour keeps that colour in all seven levels.
    for (std::size_t k = 0; k < MIP_LEVELS; ++k) {
        // The sides run 64, 32, 16 and so on down to 1, with four bytes per texel, so the seventh
        // level has 4 bytes.
        EXPECT_EQ(s.ground[3].levels[k].size(), (64u >> k) * (64u >> k) * 4) << k;
        EXPECT_EQ(texel(s.ground[3], k), layer_colour(3)) << k;
    }
}

TEST(TerrainSheets, MissingSheetsArePadded) {
    struct Case {
        const char* removed;
        std::size_t track;
        std::size_t river_and_road;
        std::size_t first_blank_track;
    };
    // Without tracks.imb or riveran.imb the totals do not change, since padding takes the place of
    // the lost groups. Without the palette the second sheets add nothing either, and just the 65
    // and 90 padded layers remain. The 65 in the middle case means that no blank track layer is
    // expected.
    const std::vector<Case> cases{
        {"tracks.imb", 65 + support::KIT_TRACKD_LAYERS, 90 + support::KIT_ROAD_LAYERS, 0},
        {"riveran.imb", 65 + support::KIT_TRACKD_LAYERS, 90 + support::KIT_ROAD_LAYERS, 65},
        {"PALT0022.PAL", 65, 90, 0},  // every sheet needs palette 22: all missing
    };
    for (const Case& c : cases) {
        ClassicArtKit kit = classic_art_kit();
        kit.remove(c.removed);
        const TerrainSheets s = TerrainSheets::load(texture_archives_of(kit));
        ASSERT_EQ(s.track.size(), c.track) << c.removed;
        ASSERT_EQ(s.river_and_road.size(), c.river_and_road) << c.removed;
        if (c.first_blank_track < 65) {
            EXPECT_TRUE(is_blank(s.track[c.first_blank_track]));
        }
    }
    ClassicArtKit kit = classic_art_kit();
    kit.remove("riveran.imb");
    const TerrainSheets s = TerrainSheets::load(texture_archives_of(kit));
    // The last river layer is padding, and the road sheet still begins right after it at 90.
    EXPECT_TRUE(is_blank(s.river_and_road[89]));
    EXPECT_EQ(texel(s.river_and_road[90], 0), layer_colour(0));
}

TEST(TerrainSheets, LongTrackSheetKeepsAllGroups) {
    ClassicArtKit kit = classic_art_kit();
    // Replaces the usual sheet with one of 70 groups. The 65 is a minimum and not a limit, so the
    // following sheet moves up and starts at 70.
    kit.add("tracks.imb", support::kit_sheet(70));
    const TerrainSheets s = TerrainSheets::load(texture_archives_of(kit));
    ASSERT_EQ(s.track.size(), 70 + support::KIT_TRACKD_LAYERS);
    EXPECT_EQ(texel(s.track[70], 0), layer_colour(0));
}

TEST(TerrainSheets, WrongSizeGroupIsTransparentInPlace) {
    ClassicArtKit kit = classic_art_kit();
    // One group of 32 pixels a side, where layers are 64.
    kit.add("tracks.imb", support::kit_sheet(1, 32));
    const TerrainSheets s = TerrainSheets::load(texture_archives_of(kit));
    ASSERT_EQ(s.track.size(), 65 + support::KIT_TRACKD_LAYERS);
    EXPECT_FALSE(is_blank(s.track[0]));
    // The unusable group keeps its position as 64 x 64 transparent pixels, so groups after it
    // would keep their numbers. Layer 1, which the sheet does not have at all, is padding instead.
    EXPECT_EQ(s.track[0].levels[0], Bytes(64 * 64 * 4, 0));
    EXPECT_TRUE(is_blank(s.track[1]));
}

TEST(PadLayers, NeverCuts) {
    std::vector<TextureLayer> l(3);
    // A target below the present size must leave the list alone, since cutting it would lose
    // loaded layers.
    pad_layers(l, 2);
    EXPECT_EQ(l.size(), 3u);
    pad_layers(l, 5);
    EXPECT_EQ(l.size(), 5u);
    EXPECT_TRUE(is_blank(l[4]));
}

TEST(MipChain, HalfTransparentTexelIsPremultiplied) {
    Bytes px;
    for (int i = 0; i < 64 * 64; ++i)
        px.insert(px.end(), {255, 255, 255, 128});
    // White at alpha 128 becomes 255 x 128 / 255 = 128 in each channel. Averaging four equal
    // texels must keep 128 on the way down; multiplying by alpha a second time would give about
    // 64.
    premultiply(px);
    const auto levels = mip_chain(px);
    for (std::size_t k = 0; k < MIP_LEVELS; ++k) {
        const Bytes& l = levels[k];
        EXPECT_EQ((std::array<std::uint8_t, 4>{l[0], l[1], l[2], l[3]}),
                  (std::array<std::uint8_t, 4>{128, 128, 128, 128}))
            << k;
    }
    EXPECT_EQ(levels[6].size(), 4u);
}

}  // namespace
}  // namespace kelbo::render
