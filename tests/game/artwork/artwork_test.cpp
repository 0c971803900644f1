/*
 * Checks how picture files become the interface's images, ids and atlas. Archives are built in
 * memory from synthetic pictures and run through load_artwork, or through read_artwork and then
 * pack_artwork, and the ids, regions and pixels are compared with worked values. Ids are positions
 * in one image list, so an added or dropped picture shifts the numbers after it, and the exact ids
 * here pin the loading order. The later tests take single steps on their own: decoding a frame,
 * filling transparent pixels, adding a picture and matching a picture to its canvas.
 */
#include "game/artwork/artwork.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "art_fixture.hpp"

namespace kelbo::game {
namespace {

using support::kit_picture_file;
using support::kit_picture_frames;
using support::KitPicture;

// Expected grey of a pixel without a palette: the index is cut to its top five bits and spread
// over 0 to 255. For 77 that is 77 >> 3 = 9 and 9 * 255 / 31 = 74. The product comes first because
// 255 / 31 alone would truncate to 8.
std::uint8_t grey(std::uint8_t index) {
    return static_cast<std::uint8_t>((index >> 3) * 255 / 31);
}

// With no files the purchase canvas still takes id 0 and the video canvas id 1. The station view
// canvas does not exist then, which the comparison with an otherwise default ArtworkImages proves
// together with the absence of the other ids.
TEST(LoadArtwork, WithoutPicturesOnlyTheTwoFixedCanvasesExist) {
    const Artwork art = load_artwork(archives_with({}));
    EXPECT_EQ(art.images.buy.purchase_canvas, 0u);
    EXPECT_EQ(art.images.video_canvas, 1u);
    ASSERT_EQ(art.skin.regions.size(), 2u);
    EXPECT_EQ(art.skin.region(0)->width, 586.0f);
    EXPECT_EQ(art.skin.region(1)->height, 480.0f);
    ArtworkImages expected;
    expected.buy.purchase_canvas = 0;
    expected.video_canvas = 1;
    EXPECT_EQ(art.images, expected);
    EXPECT_FALSE(art.setup_background);
    EXPECT_TRUE(art.main_buttons.empty());
    EXPECT_EQ(std::count(art.logos.begin(), art.logos.end(), std::nullopt), 41);
    EXPECT_FALSE(art.skin.panel_frame);
    EXPECT_FALSE(art.skin.button_frames);
}

// The numbers are running totals over the full kit: the background at 0, two button frames, the
// panel frame, 13 main buttons of two pictures (4 to 29), 41 logos (30 to 70) and so on up to 348.
// If a group's place or picture count changes, the expectations from there onward have to move
// with it.
TEST(LoadArtwork, IdsFollowTheLoadingOrderWithoutGaps) {
    const Artwork art = load_artwork(archives_of(support::interface_art_kit()));
    EXPECT_EQ(art.setup_background, 0u);
    ASSERT_TRUE(art.skin.button_frames);
    EXPECT_EQ(art.skin.button_frames->first.image, 1u);
    EXPECT_EQ(art.skin.button_frames->second.image, 2u);
    ASSERT_TRUE(art.skin.panel_frame);
    EXPECT_EQ(art.skin.panel_frame->image, 3u);
    EXPECT_EQ(art.skin.panel_frame->left, 18.0f);
    EXPECT_EQ(art.main_buttons.size(), 13u);
    EXPECT_EQ(art.main_buttons.at(0), std::pair(4u, 5u));
    EXPECT_EQ(art.main_buttons.at(42), std::pair(28u, 29u));
    EXPECT_EQ(art.logos[0], 30u);
    EXPECT_EQ(art.logos[40], 70u);
    EXPECT_EQ(art.portraits[0], 71u);
    const ArtworkImages& im = art.images;
    EXPECT_EQ(im.dialog_frame, (std::array<std::uint32_t, 3>{112, 113, 114}));
    EXPECT_EQ(im.dialog_buttons, (std::array<std::uint32_t, 6>{115, 116, 117, 118, 119, 120}));
    EXPECT_EQ(im.paper, 121u);
    EXPECT_EQ(im.year_end[3], 125u);
    EXPECT_EQ(im.win_lose[2], 128u);
    EXPECT_EQ(im.editor_tools[0], 129u);
    EXPECT_EQ(im.editor_tools[8], 137u);
    EXPECT_EQ(im.editor_misc, 138u);
    EXPECT_EQ(im.credits, 139u);
    EXPECT_EQ(im.hiscore, 140u);
    EXPECT_EQ(im.main_window.left_column, 141u);
    EXPECT_EQ(im.main_window.strip_upper, (std::array<std::uint32_t, 3>{142, 143, 144}));
    EXPECT_EQ(im.main_window.strip_lower, (std::array<std::uint32_t, 3>{145, 146, 147}));
    EXPECT_EQ(im.main_window.tab_left, 148u);
    EXPECT_EQ(im.main_window.list_backdrop, 149u);
    EXPECT_EQ(im.main_window.mainmisc, std::pair(162u, 163u));
    EXPECT_EQ(im.buy.train_window, 164u);
    EXPECT_EQ(im.buy.building_window, 165u);
    EXPECT_EQ(im.buy.train_buttons, (std::array<std::uint32_t, 4>{166, 167, 168, 169}));
    EXPECT_EQ(im.buy.side_pieces[138].image, 178u + 138u);
    EXPECT_EQ(im.buy.purchase_canvas, 317u);
    EXPECT_EQ(im.buy.building_buttons, std::pair(318u, 319u));
    EXPECT_EQ(im.buy.add_station_picture, 320u);
    EXPECT_EQ(im.buy.add_station_pieces[6].image, 325u);
    // Pieces 0 and 5 are marked absent, as the picture at 320 and the strip at 326 have fields of
    // their own. That leaves the five ids 321 to 325 for pieces 1 to 4 and 6.
    EXPECT_EQ(im.buy.add_station_pieces[0].present, 0u);
    EXPECT_EQ(im.buy.add_station_pieces[5].present, 0u);
    EXPECT_EQ(im.buy.add_station_strip, 326u);
    EXPECT_EQ(im.buy.station_pictures[0], 327u);
    EXPECT_FALSE(im.buy.station_pictures[12]);
    EXPECT_EQ(im.buy.station_pictures[22], 346u);
    EXPECT_EQ(im.video_canvas, 347u);
    EXPECT_EQ(im.station_view_canvas, 348u);
    EXPECT_EQ(art.skin.regions.size(), 349u);
    EXPECT_EQ(art.skin.region(348)->width, 1024.0f);
    // Images handed in keep their ids; the artwork follows them.
    ui::UiImageList own;
    own.add_blank(4, 4);
    EXPECT_EQ(load_artwork(archives_of(support::interface_art_kit()), own).setup_background, 1u);
}

// The pictures are made when first drawn: read, the list holds the pixels
// of the blank canvases alone, and every picture still gives pixels of its
// own size.
TEST(ReadArtwork, KeepsNoPicturesPixelsUntilTheyAreDrawn) {
    const ArtworkPictures read = read_artwork(archives_of(support::interface_art_kit()));
    std::uint64_t held = 0;
    std::size_t made = 0;
    for (const ui::UiImage& image : read.list.images) {
        held += image.pixels.size();
        // Passes over images that hold pixels already, and an entry with neither pixels nor a
        // source, which has nothing to make. What is left is made here by image_pixels and has to
        // give four bytes for each pixel of the size recorded at reading.
        if (!image.pixels.empty() || !image.source) continue;
        ++made;
        EXPECT_EQ(ui::image_pixels(image).size(), std::size_t{image.width} * image.height * 4);
    }
    const CanvasSize canvases[] = {PURCHASE_CANVAS, VIDEO_CANVAS, STATION_VIEW_CANVAS};
    std::uint64_t canvas_bytes = 0;
    for (const CanvasSize& c : canvases)
        canvas_bytes += c.width * c.height * 4;
    // Two small pieces of the main window are composed from a doubled crop
    // at once: the tab and the list's backdrop.
    const MainWindowArt& main = read.ids.images.main_window;
    ASSERT_TRUE(main.tab_left && main.list_backdrop);
    for (const std::uint32_t piece : {*main.tab_left, *main.list_backdrop})
        canvas_bytes += read.list.images[piece].pixels.size();
    EXPECT_EQ(held, canvas_bytes);
    // Of the 349 images three are canvases and two are composed at once, so 344 is the most that
    // can be counted. The bound proves that the loop above did not simply skip its way through.
    EXPECT_GT(made, 300u);
}

// Loading in one go has to end in the same artwork as reading first and packing afterwards: same
// ids, regions and atlas pixels. The read result names the panel and button frames by bare ids,
// and packing turns those into the skin's frame specs.
TEST(ReadArtwork, TheReadPicturesPackIntoTheLoadedArtwork) {
    const ArchiveSet archives = archives_of(support::interface_art_kit());
    const ArtworkPictures read = read_artwork(archives);
    ASSERT_EQ(read.list.images.size(), 349u);
    EXPECT_EQ(read.list.images[348].width, 1024u);
    EXPECT_EQ(read.list.images[348].pixels.size(), 1024u * 569u * 4u);
    EXPECT_EQ(read.panel, 3u);
    EXPECT_EQ(read.buttons, std::pair(1u, 2u));

    const Artwork loaded = load_artwork(archives);
    const Artwork packed = pack_artwork(read);
    EXPECT_EQ(static_cast<const ArtworkIds&>(packed), read.ids);
    EXPECT_EQ(static_cast<const ArtworkIds&>(loaded), read.ids);
    EXPECT_EQ(packed.skin.regions, loaded.skin.regions);
    EXPECT_EQ(ui::atlas_rgba(packed.skin), ui::atlas_rgba(loaded.skin));
    ASSERT_TRUE(packed.skin.panel_frame);
    EXPECT_EQ(packed.skin.panel_frame->image, 3u);
    ASSERT_TRUE(packed.skin.button_frames);
    EXPECT_EQ(packed.skin.button_frames->second.image, 2u);
}

TEST(LoadArtwork, TheAddStationStripIsFrameFiveOfItsOwnSize) {
    const auto strip_of = [](std::int32_t width, std::int32_t height) {
        std::vector<std::optional<KitPicture>> frames(7, KitPicture{.width = 40, .height = 30});
        frames[5] = KitPicture{.width = width, .height = height};
        return load_artwork(archives_with({{"bpaddstn.imb", kit_picture_file(frames)}})).images.buy;
    };
    const BuyArt strip = strip_of(458, 50);
    // The strip is told by frame number and size together: frame 5 of 458 x 50 counts, one row
    // less does not. Piece 5 stays unmarked even when the strip is found.
    ASSERT_TRUE(strip.add_station_strip);
    EXPECT_EQ(strip.add_station_pieces[5].present, 0u);
    // Another frame of that number is not the strip.
    EXPECT_FALSE(strip_of(458, 49).add_station_strip);
    EXPECT_FALSE(strip_of(40, 30).add_station_strip);
}

// Frames of 40 x 24 and 38 x 26 both come out as 38 x 24, the smaller width with the smaller
// height. The region keeps that size in source pixels, with the scale of 2 stored beside it.
TEST(LoadArtwork, ButtonFramesAreCutToTheCommonSize) {
    const Artwork art = load_artwork(archives_with(
        {{"setupb.imb", kit_picture_file({KitPicture{.width = 40, .height = 24, .palette = 0},
                                          KitPicture{.width = 38, .height = 26, .palette = 0}})}}));
    ASSERT_TRUE(art.skin.button_frames);
    for (const ui::FrameSpec& f : {art.skin.button_frames->first, art.skin.button_frames->second}) {
        const ui::AtlasRegion* r = art.skin.region(f.image);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->width, 38.0f);
        EXPECT_EQ(r->height, 24.0f);
        EXPECT_EQ(r->scale, 2.0f);
        EXPECT_EQ(f.left, 8.0f);
        EXPECT_EQ(f.bottom, 8.0f);
    }
    // One frame alone gives no buttons.
    EXPECT_FALSE(load_artwork(archives_with({{"setupb.imb", kit_picture_frames(1, 40, 24)}}))
                     .skin.button_frames);
}

TEST(LoadArtwork, MissingMembersLeaveTheirEntryOrGroupAbsent) {
    const Artwork buttons =
        load_artwork(archives_with({{"mainbut.imb", kit_picture_frames(43, 24, 24)}}));
    // The 43 frames run from 0 to 42, one short for the last of the 13 buttons: it cannot fill its
    // pair of pictures and gets no entry, while 38 is still there.
    EXPECT_EQ(buttons.main_buttons.size(), 12u);
    EXPECT_FALSE(buttons.main_buttons.contains(42));
    EXPECT_TRUE(buttons.main_buttons.contains(38));

    support::ClassicArtKit logos;
    for (int i = 0; i <= 40; ++i)
        if (i != 7) logos.add(fmt::format("brlogo{:02}.imb", i), kit_picture_frames(1, 32, 32));
    const Artwork art = load_artwork(archives_of(logos));
    for (std::size_t i = 0; i < art.logos.size(); ++i)
        EXPECT_EQ(art.logos[i].has_value(), i != 7) << i;

    const Artwork eagle =
        load_artwork(archives_with({{"eagled.imb", kit_picture_frames(8, 64, 16)}}));
    // Eight frames fill the three places of the dialog frame and leave five for the six buttons,
    // so the button group is absent as a whole and not partly filled.
    EXPECT_EQ(eagle.images.dialog_frame, (std::array<std::uint32_t, 3>{0, 1, 2}));
    EXPECT_FALSE(eagle.images.dialog_buttons);
    EXPECT_EQ(eagle.images.buy.purchase_canvas, 8u);  // frames 3..7 still take ids
}

TEST(LoadArtwork, EditorToolsTakeTheFrameTheirWindowNames) {
    // No window for the overview tool: frame 8 all the same.
    const Artwork overview = load_artwork(archives_with(
        {{"bpovervw.imb", kit_picture_file({std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                            KitPicture{.width = 40, .height = 30}})}}));
    ASSERT_TRUE(overview.images.editor_tools[8]);
    EXPECT_EQ(overview.skin.region(*overview.images.editor_tools[8])->width, 40.0f);

    // The first control with id 2000 names the frame; a tool without a
    // window has no button.
    const Artwork tools = load_artwork(archives_with(
        {{"bpraisea.win",
          support::kit_window(100, 100,
                              {support::kit_picture_control("x.imb", 0, 0, 0, 5),
                               support::kit_picture_control("x.imb", 1, 0, 0, 2000),
                               support::kit_picture_control("x.imb", 0, 0, 0, 2000)})},
         {"bpraisea.imb", kit_picture_file({KitPicture{.width = 10, .height = 10},
                                            KitPicture{.width = 20, .height = 10}})},
         {"bppaintt.imb", kit_picture_frames(2, 10, 10)}}));
    ASSERT_TRUE(tools.images.editor_tools[0]);
    // Control id 5 is passed over, and the first control with 2000 names frame 1, which is 20
    // wide. The next one names frame 0, so a width of 10 would mean that the wrong control was
    // taken.
    EXPECT_EQ(tools.skin.region(*tools.images.editor_tools[0])->width, 20.0f);
    EXPECT_FALSE(tools.images.editor_tools[1]);
    EXPECT_FALSE(tools.images.editor_misc);
}

// A picture without a palette goes through the grey ramp, one with a palette number through that
// palette. Index 0 has to come out as opaque black: the transparent pixels are those of the
// border, not those of some index.
TEST(LoadImbFrame, ConvertsByPixelKindThroughTheGreyRampOrThePalette) {
    struct Case {
        KitPicture picture;
        std::array<std::uint8_t, 4> centre;
    };
    const Case cases[] = {
        {KitPicture{.width = 4, .height = 4, .fill = 0, .border = 1}, {0, 0, 0, 255}},
        {KitPicture{.width = 4, .height = 4, .fill = 255, .border = 1}, {255, 255, 255, 255}},
        {KitPicture{.width = 4, .height = 4, .fill = 77, .border = 1},
         {grey(77), grey(77), grey(77), 255}},
        {KitPicture{.width = 4, .height = 4, .palette = 0, .fill = 77, .border = 1},
         support::kit_rgba(0, 0, 77)},
    };
    for (const Case& c : cases) {
        const auto set = archives_with({{"a.imb", kit_picture_file({c.picture})}});
        const auto img = load_imb_frame(set, "a.imb", 0);
        ASSERT_TRUE(img);
        EXPECT_EQ(pixel_at(*img, 1, 1), c.centre);
        EXPECT_EQ(pixel_at(*img, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
        EXPECT_FALSE(load_imb_frame(set, "a.imb", 1));
    }
    // A flagged frame without its palette file does not load.
    support::ClassicArtKit kit;
    kit.add("a.imb", kit_picture_file({KitPicture{.palette = 3}}));
    EXPECT_FALSE(load_imb_frame(archives_of(kit), "a.imb", 0));
}

TEST(FillHoles, TransparentPixelsTakeTheAverageOfTheOpaqueOnes) {
    // Alpha 255 and alpha 128 both count in full: (10 + 21) / 2 = 15, (20 + 40) / 2 = 30 and (30 +
    // 61) / 2 = 45, rounded down. The holes get that colour with alpha 255, whatever colour they
    // held before, and the half transparent pixel stays as it is.
    SpriteImage img{{10, 20, 30, 255, 0, 0, 0, 0, 21, 40, 61, 128, 5, 5, 5, 0}, 2, 2, 0, 0};
    fill_holes(img);
    EXPECT_EQ(img.pixels,
              (formats::Bytes{10, 20, 30, 255, 15, 30, 45, 255, 21, 40, 61, 128, 15, 30, 45, 255}));
    // Without a visible pixel there is nothing to average, and the picture stays unchanged.
    SpriteImage clear{formats::Bytes(16, 0), 2, 2, 0, 0};
    fill_holes(clear);
    EXPECT_EQ(clear.pixels, formats::Bytes(16, 0));
}

// The largest sides that still get a region are 2046 across and 4094 down. One pixel more leaves
// the id taken but without pixels or region, so the numbering of later pictures does not depend on
// whether this one fits.
TEST(AddImage2x, APictureThatCanNeverFitKeepsItsIdWithoutPixels) {
    struct Case {
        std::uint64_t width, height;
        bool region;
    };
    for (const Case c :
         {Case{2046, 1, true}, Case{2047, 1, false}, Case{1, 4094, true}, Case{1, 4095, false}}) {
        ui::UiImageList list;
        list.add_blank(1, 1);
        const SpriteImage img{formats::Bytes(c.width * c.height * 4, 255), c.width, c.height, 0, 0};
        EXPECT_EQ(add_image_2x(list, img), 1u);
        // The pixels have to be looked at before build, which takes over the list.
        EXPECT_EQ(ui::image_pixels(list.images[1]).empty(), !c.region);
        const ui::Skin skin = ui::Skin::build(std::move(list), ui::default_theme());
        EXPECT_EQ(skin.region(1) != nullptr, c.region) << c.width << " x " << c.height;
    }
}

// An update needs a canvas id and a picture of the exact size. A picture of 480 x 640 has as many
// bytes as the 640 x 480 video canvas and is still refused, so comparing byte counts would not do.
TEST(CanvasUpdate, OnlyAPictureOfExactlyTheCanvasSizeIsQueued) {
    struct Case {
        CanvasSize size;
        std::uint64_t width, height;
        std::optional<std::uint32_t> canvas;
        bool queued;
    };
    const Case cases[] = {
        {PURCHASE_CANVAS, 586, 306, 4, true},      {PURCHASE_CANVAS, 293, 153, 4, false},
        {STATION_VIEW_CANVAS, 1024, 569, 7, true}, {STATION_VIEW_CANVAS, 1024, 569, {}, false},
        {VIDEO_CANVAS, 640, 480, 1, true},         {VIDEO_CANVAS, 480, 640, 1, false},
    };
    for (const Case& c : cases) {
        SpriteImage img{formats::Bytes(c.width * c.height * 4, 9), c.width, c.height, 0, 0};
        const auto update = canvas_update(c.canvas, c.size, img);
        ASSERT_EQ(update.has_value(), c.queued) << c.width << " x " << c.height;
        if (update) {
            EXPECT_EQ(*update, (ImageUpdate{*c.canvas, img.pixels}));
        }
    }
}

}  // namespace
}  // namespace kelbo::game
