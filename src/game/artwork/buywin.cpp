/*
 * Composes window and engine pictures on RGBA canvases and appends the purchase and build windows'
 * frames to the image list. A composition starts from blank_canvas and puts down each layer with
 * blend_onto, so the order of those calls decides what covers what. The composers only return a
 * picture, while the load functions read frames through imb_frame, append them and keep the ids in
 * BuyArt. Ids follow the order of the add calls, so moving a load step renumbers the images after
 * it. A frame that is missing leaves its BuyArt field as it was.
 */
#include "game/artwork/buywin.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/numeric.hpp"
#include "formats/text/win.hpp"

namespace kelbo::game {

namespace {

constexpr std::string_view TRAINBUY_IMB = "trainbuy.imb";
// compose_trainbuy_window starts from this frame; compose_win_picture skips layout entries that
// name it, so a window background comes out without the engine picture.
constexpr std::uint64_t ENGINE_BACKGROUND_FRAME = 6;
constexpr std::uint64_t STRIP_FRAME = 8;
constexpr std::uint64_t STRIP_WIDTH = 229;
constexpr std::uint64_t STRIP_HEIGHT = 450;
constexpr std::int32_t STRIP_X = 68;
constexpr std::int32_t STRIP_Y = 44;
constexpr std::uint64_t ADD_STATION_STRIP_FRAME = 5;

// The diagonal of the engine picture: from (230, 144) up and left.
constexpr double LINE_X = 230.0;
constexpr double LINE_Y = 144.0;
// Measured in the steps that the slopes scale: at 265.64 the point is 229 left of and 114.5 above
// the start, about (1, 29.5).
constexpr double LINE_LENGTH = 265.64;
constexpr double SLOPE_X = 0.8620689655172414;
constexpr double SLOPE_Y = 0.4310344827586207;

// The window background strip: source rows 30..389 then back up to 300,
// columns 80..308, copied as they are.
SpriteImage background_strip(const SpriteImage& frame) {
    // The strip starts transparent, so rows and columns the source frame doesn't have simply let
    // the canvas show through. Its offset places it, which is why the caller blends it at (0, 0).
    SpriteImage strip = blank_canvas(STRIP_WIDTH, STRIP_HEIGHT);
    strip.offset_x = STRIP_X;
    strip.offset_y = STRIP_Y;
    for (std::uint64_t i = 0; i < STRIP_HEIGHT; ++i) {
        // The second part mirrors the first so the join has no visible jump: i = 359 and i = 360
        // both read row 389, and the last row, i = 449, reads row 300.
        const std::uint64_t r = i < 360 ? i + 30 : 749 - i;
        if (r >= frame.height) continue;
        for (std::uint64_t k = 0; k < STRIP_WIDTH; ++k) {
            const std::uint64_t c = k + 80;
            if (c >= frame.width) break;
            std::copy_n(&frame.pixels[(r * frame.width + c) * 4], 4,
                        &strip.pixels[(i * STRIP_WIDTH + k) * 4]);
        }
    }
    return strip;
}

}  // namespace

SpriteImage blank_canvas(std::uint64_t width, std::uint64_t height) {
    SpriteImage canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(width * height * 4, 0);
    return canvas;
}

// Works in signed 64-bit coordinates, so a negative position or offset is valid and the sums can't
// overflow.
void blend_onto(SpriteImage& canvas, const SpriteImage& image, std::int32_t x, std::int32_t y) {
    const std::int64_t left = std::int64_t{x} + image.offset_x;
    const std::int64_t top = std::int64_t{y} + image.offset_y;
    const auto cw = static_cast<std::int64_t>(canvas.width);
    const auto ch = static_cast<std::int64_t>(canvas.height);
    const auto iw = static_cast<std::int64_t>(image.width);
    const auto ih = static_cast<std::int64_t>(image.height);
    // Both buffers must hold every pixel their sizes promise, because the loops below index them
    // without further checks. A short buffer leaves the canvas unchanged.
    if (canvas.pixels.size() < canvas.width * canvas.height * 4 ||
        image.pixels.size() < image.width * image.height * 4)
        return;
    // The image columns and rows that land inside the canvas.
    const std::int64_t c0 = std::max<std::int64_t>(0, -left);
    // With left = -10, a canvas 30 wide and an image 50 wide, columns 10 to 39 are drawn. An image
    // wholly outside gives an empty range and the loop doesn't run.
    const std::int64_t c1 = std::min<std::int64_t>(iw, cw - left);
    const std::int64_t r0 = std::max<std::int64_t>(0, -top);
    const std::int64_t r1 = std::min<std::int64_t>(ih, ch - top);
    for (std::int64_t row = r0; row < r1; ++row)
        for (std::int64_t col = c0; col < c1; ++col) {
            const std::uint8_t* s = &image.pixels[static_cast<std::size_t>((row * iw + col) * 4)];
            const std::uint32_t m = s[3];
            if (m == 0) continue;
            std::uint8_t* d =
                &canvas.pixels[static_cast<std::size_t>(((top + row) * cw + left + col) * 4)];
            // Integer mix that rounds down: source 200 over canvas 100 with alpha 128 gives (25600
            // + 12700) / 255 = 150. Alpha 255 replaces the colour outright.
            for (std::size_t c = 0; c < 3; ++c)
                d[c] = static_cast<std::uint8_t>((s[c] * m + d[c] * (255 - m)) / 255);
            // Coverage only grows: an opaque canvas pixel stays at 255, and a blank one takes the
            // image's alpha.
            d[3] = static_cast<std::uint8_t>(m + (255 - m) * d[3] / 255);
        }
}

// Draws in three layers: the background strip, the directly drawn entries in file order, then the
// overlay entries. Without the sprite file every entry is skipped and the result is none.
std::optional<SpriteImage> compose_win_picture(const ArchiveSet& archives,
                                               std::string_view window) {
    const auto bytes = archives.find(window);
    if (!bytes) return std::nullopt;
    const auto win = formats::win_parse(*bytes);
    if (!win) return std::nullopt;
    // Checked before the canvas is allocated, since the size comes from the layout file; the
    // limits keep the buffer under about 34 MB.
    if (win->width > WIN_PICTURE_MAX_WIDTH || win->height > WIN_PICTURE_MAX_HEIGHT)
        return std::nullopt;
    SpriteImage canvas = blank_canvas(win->width, win->height);
    const auto frames = archives.sprite_file(TRAINBUY_IMB);
    if (frames)
        if (const auto strip = imb_frame(archives, *frames, STRIP_FRAME))
            blend_onto(canvas, background_strip(*strip), 0, 0);

    // An overlay picture held back with its position until the other entries are drawn.
    struct Kept {
        SpriteImage image;
        std::int32_t x = 0, y = 0;
    };
    std::vector<Kept> last;
    bool drawn = false;
    for (const formats::WinEntry& e : win->entries) {
        if (e.kind != formats::WIN_KIND_PICTURE || e.name != TRAINBUY_IMB || !frames) continue;
        const auto f = e.image_index();
        if (!f || *f == ENGINE_BACKGROUND_FRAME) continue;
        auto img = imb_frame(archives, *frames, *f);
        if (!img) continue;
        // Overlays wait so that a later ordinary entry can't cover them. They don't set drawn, so
        // a layout with nothing but overlays yields none.
        if (e.overlay != 0) {
            last.push_back({std::move(*img), e.x, e.y});
            continue;
        }
        blend_onto(canvas, *img, e.x, e.y);
        drawn = true;
    }
    for (const Kept& k : last)
        blend_onto(canvas, k.image, k.x, k.y);
    if (!drawn) return std::nullopt;
    return canvas;
}

// Gives none when the car has no sheet; compose_trainbuy_window then leaves that car out and still
// returns the picture.
std::optional<SpriteImage> load_car_picture(const ArchiveSet& archives, std::string_view name) {
    const auto sheet = archives.sprite_sheet("cr1" + std::string(name) + ".imb");
    if (!sheet) return std::nullopt;
    return sheet->frame_rgba(3, 0, 0, 0);
}

// Here a and b are the lengths the two cars take up along the diagonal. The pair is centred on the
// line, and each car is placed by the middle of its own length.
std::optional<SpriteImage> compose_trainbuy_window(const ArchiveSet& archives,
                                                   std::string_view first,
                                                   std::optional<std::string_view> second,
                                                   std::uint32_t a, std::uint32_t b) {
    const auto background = load_imb_frame(archives, TRAINBUY_IMB, ENGINE_BACKGROUND_FRAME);
    if (!background) return std::nullopt;
    SpriteImage canvas = blank_canvas(ENGINE_PICTURE_WIDTH, ENGINE_PICTURE_HEIGHT);
    blend_onto(canvas, *background, 0, 0);

    // Added in 64 bits so two large lengths can't wrap. b counts even when no second car is named,
    // so the caller passes 0 to centre a single car.
    const double total = static_cast<double>(std::uint64_t{a} + b);
    // Half the free length goes before the first car. Cars longer than the line would make this
    // negative, so the clamp starts them at the line's beginning instead.
    const double d = std::max(std::trunc((LINE_LENGTH - total) * 0.5), 0.0);
    const double s1 = static_cast<double>(a >> 1) + d;
    // For a = 100 and b = 60, d is 52, so s1 = 50 + 52 = 102 and s2 = 30 + 100 + 52 = 182. That
    // puts the first car at (142, 100) and the second at (73, 65).
    const double s2 = static_cast<double>(b >> 1) + static_cast<double>(a) + d;
    const auto at = [](double s) {
        return std::pair{formats::trunc_i32(std::trunc(LINE_X - s * SLOPE_X)),
                         formats::trunc_i32(std::trunc(LINE_Y - s * SLOPE_Y))};
    };
    // The second car is drawn first, so the first one covers it where they overlap.
    if (second)
        if (const auto car = load_car_picture(archives, *second)) {
            const auto [x, y] = at(s2);
            blend_onto(canvas, *car, x, y);
        }
    if (const auto car = load_car_picture(archives, first)) {
        const auto [x, y] = at(s1);
        blend_onto(canvas, *car, x, y);
    }
    return canvas;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> load_trainbuy_frames(
    const ArchiveSet& archives, ui::UiImageList& images, std::uint64_t a, std::uint64_t b) {
    const auto frames = archives.sprite_file(TRAINBUY_IMB);
    if (!frames) return std::nullopt;
    const auto fa = imb_frame(archives, *frames, a);
    if (!fa) return std::nullopt;
    // Frame a is appended before b is read, so it stays in the list and uses up an id even when b
    // is missing and no pair is returned.
    const std::uint32_t ia = add_image_2x(images, *fa);
    const auto fb = imb_frame(archives, *frames, b);
    if (!fb) return std::nullopt;
    return std::pair{ia, add_image_2x(images, *fb)};
}

void load_buy_frames(const ArchiveSet& archives, ui::UiImageList& images, BuyArt& buy) {
    const auto p23 = load_trainbuy_frames(archives, images, 2, 3);
    const auto p45 = load_trainbuy_frames(archives, images, 4, 5);
    if (p23 && p45)
        buy.train_buttons = std::array{p23->first, p23->second, p45->first, p45->second};

    if (const auto frames = archives.sprite_file(TRAINBUY_IMB)) {
        std::array<std::uint32_t, 4> ids{};
        // A missing frame doesn't stop the loop: the others are still appended, but the field is
        // set only when all four are there, so its users needn't check single ids.
        bool all = true;
        for (std::size_t k = 0; k < ids.size(); ++k) {
            const auto img = imb_frame(archives, *frames, 25 + k);
            if (img)
                ids[k] = add_image_2x(images, *img);
            else
                all = false;
        }
        if (all) buy.train_extras = ids;
    }
    if (const auto blb = archives.sprite_file("trainblb.imb")) {
        std::array<ArtPiece, 4> pieces{};
        // Source frame numbers by slot: slot 1 holds frame 2 and slot 3 holds frame 5.
        const std::array<std::uint64_t, 4> numbers{0, 2, 4, 5};
        bool all = true;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const auto img = imb_frame(archives, *blb, numbers[k]);
            if (img)
                pieces[k] = add_piece_2x(images, *img);
            else
                all = false;
        }
        if (all) buy.trainblb_pieces = pieces;
    }
    // Unlike the groups above, each side piece stands alone, and a missing one leaves just its own
    // slot at the default.
    if (const auto side = archives.sprite_file("side11_8.imb"))
        for (std::size_t k = 0; k < SIDE_PIECE_COUNT; ++k)
            if (const auto img = imb_frame(archives, *side, k))
                buy.side_pieces[k] = add_piece_2x(images, *img);
}

void load_build_frames(const ArchiveSet& archives, ui::UiImageList& images, BuyArt& buy) {
    if (const auto file = archives.sprite_file("buildbuy.imb")) {
        // Both frames are tried before the pair is checked, so one of them can be in the list
        // without building_buttons being set.
        const auto f0 = imb_frame(archives, *file, 0);
        const auto f1 = imb_frame(archives, *file, 1);
        std::optional<std::uint32_t> i0, i1;
        if (f0) i0 = add_image_2x(images, *f0);
        if (f1) i1 = add_image_2x(images, *f1);
        if (i0 && i1) buy.building_buttons = std::pair{*i0, *i1};
    }
    if (const auto file = archives.sprite_file("bpaddstn.imb")) {
        if (const auto img = imb_frame(archives, *file, 0))
            buy.add_station_picture = add_image_2x(images, *img);
        // Slots keep the file's frame numbers. Frame 0 has become the upper picture and frame 5 is
        // handled below, so slots 0 and 5 stay at their defaults.
        for (const std::size_t k : {1, 2, 3, 4, 6})
            if (const auto img = imb_frame(archives, *file, k))
                buy.add_station_pieces[k] = add_piece_2x(images, *img);
        // The one frame the pieces leave out is the strip under the picture;
        // a frame of another size is something else and not shown there.
        if (const auto img = imb_frame(archives, *file, ADD_STATION_STRIP_FRAME);
            img && img->width == ADD_STATION_WIDTH && img->height == ADD_STATION_STRIP_HEIGHT)
            buy.add_station_strip = add_image_2x(images, *img);
    }
}

}  // namespace kelbo::game
