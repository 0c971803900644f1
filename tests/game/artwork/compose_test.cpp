/*
 * Checks the pictures that are put together from several frames: the purchase window with its
 * cars, window pictures, the pieces of the main window, the compass and the station view. The
 * expected picture is usually built beside the result from the same loaded frames with the simpler
 * blend, crop and scale steps, and the two are compared pixel by pixel. BlendOnto therefore comes
 * first, since the later comparisons lean on it. Missing or undersized frames have to end in an
 * absent result or piece.
 */
#include <gtest/gtest.h>

#include "art_fixture.hpp"
#include "game/artwork/buywin.hpp"
#include "game/artwork/mainwin.hpp"
#include "game/view/stationview.hpp"

namespace kelbo::game {
namespace {

using support::kit_picture_file;
using support::kit_picture_frames;
using support::KitPicture;

TEST(BlendOnto, MixesByAlphaAndClipsToTheCanvas) {
    SpriteImage canvas{{100, 100, 100, 255, 0, 0, 0, 0}, 2, 1, 0, 0};
    const SpriteImage half{{200, 0, 50, 128}, 1, 1, 0, 0};
    // Alpha 128 over an opaque 100 gives (200 * 128 + 100 * 127) / 255 = 150 for red, and 49 and
    // 74 for green and blue, rounded down. The canvas pixel stays opaque.
    blend_onto(canvas, half, 0, 0);
    EXPECT_EQ(pixel_at(canvas, 0, 0),
              (std::array<std::uint8_t, 4>{(200 * 128 + 100 * 127) / 255, 100 * 127 / 255,
                                           (50 * 128 + 100 * 127) / 255, 255}));
    blend_onto(canvas, half, std::numeric_limits<std::int32_t>::max(), 0);
    // The picture's own offset is added to the position: 2 + (-1) puts the pixel in column 1. The
    // call before it, at the largest 32 bit position, lies outside the canvas and has to be
    // dropped without wrapping back into it.
    blend_onto(canvas, SpriteImage{{1, 2, 3, 255}, 1, 1, -1, 0}, 2, 0);
    EXPECT_EQ(pixel_at(canvas, 1, 0), (std::array<std::uint8_t, 4>{1, 2, 3, 255}));
}

TEST(ComposeTrainbuyWindow, PlacesTheCarsAlongTheDiagonalFirstOnTop) {
    const auto set = archives_with(
        {{"trainbuy.imb",
          kit_picture_file({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            std::nullopt, KitPicture{.width = 293, .height = 153}})},
         {"cr1A.imb", support::kit_sprite_file({.groups = 4, .width = 90, .height = 50})},
         {"cr1B.imb", support::kit_sprite_file({.groups = 4, .width = 90, .height = 50})}});
    struct Case {
        std::uint32_t a, b;
        bool second;
        std::pair<std::int32_t, std::int32_t> first_at, second_at;
    };
    for (const Case& c :
         {Case{100, 60, true, {142, 100}, {73, 65}}, Case{200, 100, true, {143, 100}, {14, 36}},
          Case{100, 60, false, {142, 100}, {}}}) {
        const auto got = compose_trainbuy_window(set, "A", c.second ? "B" : "missing", c.a, c.b);
        ASSERT_TRUE(got);
        // The expected picture is drawn back to front: background, second car, then the first car
        // on top. With 200 and 100 in place of 100 and 60 the second car moves from (73, 65) to
        // (14, 36), while the first shifts by a single pixel. A second car without a file leaves
        // the first where it was.
        SpriteImage want = blank_canvas(293, 153);
        blend_onto(want, *load_imb_frame(set, "trainbuy.imb", 6), 0, 0);
        if (c.second)
            blend_onto(want, *load_car_picture(set, "B"), c.second_at.first, c.second_at.second);
        blend_onto(want, *load_car_picture(set, "A"), c.first_at.first, c.first_at.second);
        EXPECT_EQ(*got, want) << c.a << " + " << c.b;
    }
    // The largest 32 bit values must still give a picture, whereas a missing background file gives
    // none.
    EXPECT_TRUE(compose_trainbuy_window(set, "A", std::nullopt, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_FALSE(compose_trainbuy_window(archives_with({}), "A", std::nullopt, 1, 1));
}

// Only the first case passes. The others change one thing each: the control's last argument, a
// frame that exists in the file but is not accepted, a picture from another file, and a width of
// 2047, one more than the skin can hold.
TEST(ComposeWinPicture, NeedsOneDirectPictureAndAWindowTheSkinCanHold) {
    const auto frames = kit_picture_frames(9, 12, 10);
    struct Case {
        std::uint32_t width;
        std::vector<support::WinControlSpec> controls;
        bool present;
    };
    const Case cases[] = {
        {300, {support::kit_picture_control("trainbuy.imb", 1, 5, 5)}, true},
        {300, {support::kit_picture_control("trainbuy.imb", 1, 5, 5, 0, 1)}, false},
        {300, {support::kit_picture_control("trainbuy.imb", 6, 5, 5)}, false},
        {300, {support::kit_picture_control("other.imb", 1, 5, 5)}, false},
        {2047, {support::kit_picture_control("trainbuy.imb", 1, 5, 5)}, false},
    };
    for (const Case& c : cases) {
        const auto set = archives_with(
            {{"trainbuy.imb", frames}, {"w.win", support::kit_window(c.width, 200, c.controls)}});
        EXPECT_EQ(compose_win_picture(set, "w.win").has_value(), c.present) << c.width;
    }
    // A short background frame leaves the strip rows it lacks transparent.
    std::vector<std::optional<KitPicture>> short8(9, KitPicture{.width = 2, .height = 2});
    short8[8] = KitPicture{.width = 320, .height = 100};
    const auto set = archives_with(
        {{"trainbuy.imb", kit_picture_file(short8)},
         {"w.win",
          support::kit_window(300, 500, {support::kit_picture_control("trainbuy.imb", 1)})}});
    const auto pic = compose_win_picture(set, "w.win");
    ASSERT_TRUE(pic);
    const auto strip = *load_imb_frame(set, "trainbuy.imb", 8);
    // The strip lands at (68, 44) and is taken from column 80 and row 30 of frame 8. Its row 69 is
    // therefore frame row 99, the last of the 100, and row 70 would need frame row 100, so it
    // stays transparent.
    EXPECT_EQ(pixel_at(*pic, 68 + 5, 44 + 69), pixel_at(strip, 80 + 5, 99));
    EXPECT_EQ(pixel_at(*pic, 68 + 5, 44 + 70), (std::array<std::uint8_t, 4>{}));
}

// A piece needs more than a crop that fits. An 800 x 300 frame doubles to 1600 x 600, wide enough
// for the tab's 800 + 140 = 940 columns, yet has no tab, and one 257 high doubles to 514, past the
// backdrop's last row, yet has no backdrop.
TEST(LoadMainwinArt, LowerStripPiecesDependOnTheFrameSize) {
    struct Case {
        std::int32_t width, height;
        bool strip, tab, backdrop;
    };
    for (const Case c : {Case{1024, 300, true, true, true}, Case{800, 300, false, false, true},
                         Case{1024, 257, true, false, false}}) {
        const KitPicture f3{.width = c.width, .height = c.height, .seed = 5};
        const auto set = archives_with(
            {{"mwfrme.imb", kit_picture_file({std::nullopt, std::nullopt, std::nullopt, f3})}});
        ui::UiImageList list;
        const MainWindowArt art = load_mainwin_art(set, list);
        EXPECT_EQ(art.strip_lower.has_value(), c.strip) << c.width << " x " << c.height;
        EXPECT_EQ(art.tab_left.has_value(), c.tab);
        EXPECT_EQ(art.list_backdrop.has_value(), c.backdrop);
        const SpriteImage doubled = render::scale2x(*load_imb_frame(set, "mwfrme.imb", 3));
        if (art.tab_left) {
            EXPECT_EQ(ui::image_pixels(list.images[*art.tab_left]),
                      crop_image(doubled, 800, 358, 140, 90).pixels);
        }
        if (art.list_backdrop) {
            EXPECT_EQ(ui::image_pixels(list.images[*art.list_backdrop]),
                      mirror_expand(crop_image(doubled, 300, 456, 256, 44)).pixels);
        }
    }
}

TEST(LoadMainwinArt, CompassNeedsAllTwentyFramesAndNarrowColumnsStayWhole) {
    const auto set = archives_with({{"compass.imb", kit_picture_frames(19, 10, 10)},
                                    {"mwfrme.imb", kit_picture_frames(1, 10, 100)}});
    ui::UiImageList list;
    const MainWindowArt art = load_mainwin_art(set, list);
    EXPECT_FALSE(art.compass);
    // Of the twenty frames only number 19 is lacking. Picture 2 can do without it and picture 3
    // cannot, but the loaded art drops the compass as a whole.
    EXPECT_TRUE(compose_compass(set, 2));
    EXPECT_FALSE(compose_compass(set, 3));
    ASSERT_TRUE(art.left_column);
    EXPECT_EQ(ui::image_pixels(list.images[*art.left_column]),
              render::scale2x(*load_imb_frame(set, "mwfrme.imb", 0)).pixels);
    const SpriteImage tile{{1, 0, 0, 1, 2, 0, 0, 2}, 2, 1, 0, 0};
    // The tile is mirrored to the right and then downwards, so 1, 2 becomes 1, 2, 2, 1 in two
    // equal rows, four times the pixels.
    EXPECT_EQ(mirror_expand(tile).pixels,
              (formats::Bytes{1, 0, 0, 1, 2, 0, 0, 2, 2, 0, 0, 2, 1, 0, 0, 1,
                              1, 0, 0, 1, 2, 0, 0, 2, 2, 0, 0, 2, 1, 0, 0, 1}));
}

// The mask picks the pieces and the style picks a letter in the name: bit 0 is SDCSTAT1 in style 1
// and SDBSTAT1 in style 4. Order counts in the comparison, because a piece blended later covers
// earlier ones. Bits 29 to 31 name no piece.
TEST(StationPieceNames, FollowTheDrawingOrderAndTheStyleLetters) {
    using V = std::vector<std::string>;
    EXPECT_EQ(station_piece_names(1u << 0, 1), V{"SDCSTAT1.imb"});
    EXPECT_EQ(station_piece_names(1u << 0, 4), V{"SDBSTAT1.imb"});
    EXPECT_EQ(station_piece_names(1u << 2, 7), V{"SDKSTAT3.imb"});
    EXPECT_EQ(station_piece_names(0xF8, 2),
              (V{"SDVSALOO.imb", "SDMRESTS.imb", "SDMRESTB.imb", "SDVGRAPH.imb", "SDVPHONE.imb"}));
    EXPECT_EQ(station_piece_names(0xE0000000, 0), V{});
}

TEST(ComposeStationView, BackgroundsBuildingsAndFallbacks) {
    const auto bg = support::kit_sprite_file({.width = 1024, .height = 569});
    const auto part =
        support::kit_sprite_file({.width = 60, .height = 30, .offset_x = 1000, .offset_y = 550});
    const auto first = archives_with({{"sdmbkg1.imb", bg}, {"SDVSTAT3.imb", part}});
    const auto last = archives_with({{"sdmbkg13.imb", bg}});
    // The background number is held within the files that exist: -5 ends at picture 1 and 40 at
    // picture 13. The call with 40 fails on the first set because picture 13 is not in it; its
    // mask names no piece and has no part in that.
    EXPECT_TRUE(compose_station_view(first, -5, 0, 0));
    EXPECT_FALSE(compose_station_view(first, 40, 0, 0xE0000000));
    EXPECT_TRUE(compose_station_view(last, 40, 0, 0));
    SpriteImage alone = blank_canvas(1024, 569);
    blend_station_view(alone, *load_station_picture(first, "sdmbkg1.imb"));
    EXPECT_EQ(*compose_station_view(first, 0, 0, 0), alone);
    // Style 7 falls back to the plain picture, cut at the canvas edge.
    const auto view = compose_station_view(first, 0, 7, 1u << 2);
    ASSERT_TRUE(view);
    blend_station_view(alone, *load_station_picture(first, "SDVSTAT3.imb"));
    EXPECT_EQ(*view, alone);
    EXPECT_EQ(pixel_at(*view, 1010, 560)[3], 255);
}

}  // namespace
}  // namespace kelbo::game
