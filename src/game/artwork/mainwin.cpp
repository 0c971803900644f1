/*
 * Turns archive frames into the pictures of the main window and records their ids in the image
 * list. load_mainwin_art drives it all. Most frames go to add_image_2x, which leaves the doubling
 * to the first draw; the wide strips go through split_three, whose parts are cut from one shared
 * copy on demand; the tab and the list backdrop are cut and doubled at once by crop_doubled. A
 * file or frame that is missing leaves just its own field empty, so callers must test each field.
 */
#include "game/artwork/mainwin.hpp"

#include <algorithm>
#include <memory>

#include "game/artwork/frames.hpp"

namespace kelbo::game {

namespace {

constexpr std::uint64_t MAINWIN_STRIP_WIDTH = 1024;
constexpr std::uint64_t LEFT_CUTOUT_COLUMN = 14;
constexpr std::uint64_t LEFT_CUTOUT_ROWS = 74;
// Native rows. The crops taken from the lower strip end at doubled row 456 + 44 = 500, which is
// native row 250, so a strip this tall holds them whole.
constexpr std::uint64_t LOWER_MIN_HEIGHT = 258;
// Native columns. The backdrop crop ends at doubled column 300 + 256 = 556, native 278, so this
// width leaves it unclipped.
constexpr std::uint64_t BACKDROP_MIN_WIDTH = 400;

// Appends each loaded frame doubled; the ids only when all of them loaded.
template <std::size_t N>
std::optional<std::array<std::uint32_t, N>> add_all_2x(const render::ArchiveSet& archives,
                                                       ui::UiImageList& images,
                                                       std::string_view name,
                                                       const std::array<std::uint64_t, N>& frames) {
    const auto file = archives.sprite_file(name);
    if (!file) return std::nullopt;
    std::array<std::uint32_t, N> ids{};
    bool all = true;
    for (std::size_t k = 0; k < N; ++k) {
        const auto img = imb_frame(archives, *file, frames[k]);
        if (!img) {
            // The loop goes on after a miss, so an empty result does not mean an unchanged list:
            // with the second of three frames missing, the first and third are still appended.
            all = false;
            continue;
        }
        ids[k] = add_image_2x(images, *img);
    }
    if (!all) return std::nullopt;
    return ids;
}

}  // namespace

// The start is clamped to the image before the sizes are worked out, because the unsigned
// subtraction would otherwise wrap. Cutting 20 columns from column 390 of a 400-wide image gives
// 10; a start past the edge gives an empty picture.
SpriteImage crop_image(const SpriteImage& image, std::uint64_t x, std::uint64_t y,
                       std::uint64_t width, std::uint64_t height) {
    SpriteImage out;
    const std::uint64_t x0 = std::min(x, image.width);
    const std::uint64_t y0 = std::min(y, image.height);
    out.width = std::min(width, image.width - x0);
    out.height = std::min(height, image.height - y0);
    out.pixels.assign(out.width * out.height * 4, 0);
    for (std::uint64_t r = 0; r < out.height; ++r) {
        const std::uint64_t from = ((y0 + r) * image.width + x0) * 4;
        // Bytes the source buffer does not hold stay zero in the result, which reads as
        // transparent.
        const std::uint64_t len = std::min<std::uint64_t>(
            out.width * 4, image.pixels.size() > from ? image.pixels.size() - from : 0);
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(from), len,
                    out.pixels.begin() + static_cast<std::ptrdiff_t>(r * out.width * 4));
    }
    return out;
}

// All coordinates are in doubled pixels. For x 800 and width 140 in a 1024-wide image, the source
// part is columns 399 to 470, 72 wide; doubled it is 144 wide, and the wanted columns start at 800
// - 2 * 399 = 2, leaving two spare on either side.
SpriteImage crop_doubled(const SpriteImage& image, std::uint64_t x, std::uint64_t y,
                         std::uint64_t width, std::uint64_t height) {
    // Each doubled pixel depends on its source pixel and that pixel's four
    // neighbours: a source crop one pixel wider on every side doubles to
    // the same pixels inside.
    const std::uint64_t sx0 = std::min(x / 2, image.width);
    const std::uint64_t sy0 = std::min(y / 2, image.height);
    const std::uint64_t mx = sx0 > 0 ? sx0 - 1 : 0;
    const std::uint64_t my = sy0 > 0 ? sy0 - 1 : 0;
    // The + 1 inside the division rounds an odd end up to a whole source pixel; the one outside
    // adds the neighbour column.
    const std::uint64_t sx1 = std::min(image.width, (x + width + 1) / 2 + 1);
    const std::uint64_t sy1 = std::min(image.height, (y + height + 1) / 2 + 1);
    const SpriteImage part =
        crop_image(image, mx, my, sx1 > mx ? sx1 - mx : 0, sy1 > my ? sy1 - my : 0);
    // Only the crop's own edges that are the image's edges may see the
    // outside; the others have their neighbours in `part`.
    SpriteImage doubled = render::scale2x(part);
    const std::uint64_t cx = std::min(x, 2 * image.width), cy = std::min(y, 2 * image.height);
    const std::uint64_t w = std::min(width, 2 * image.width - cx);
    const std::uint64_t h = std::min(height, 2 * image.height - cy);
    return crop_image(doubled, cx - 2 * mx, cy - 2 * my, w, h);
}

// The middle and the outer edges repeat their pixels: a row 0 1 2 becomes 0 1 2 2 1 0. Copies laid
// side by side therefore meet on equal columns and show no seam.
SpriteImage mirror_expand(const SpriteImage& tile) {
    const std::uint64_t w = tile.width, h = tile.height;
    SpriteImage out;
    out.width = 2 * w;
    out.height = 2 * h;
    out.pixels.assign(out.width * out.height * 4, 0);
    for (std::uint64_t row = 0; row < out.height; ++row) {
        const std::uint64_t r = row < h ? row : 2 * h - 1 - row;
        for (std::uint64_t col = 0; col < out.width; ++col) {
            const std::uint64_t c = col < w ? col : 2 * w - 1 - col;
            std::copy_n(&tile.pixels[(r * w + c) * 4], 4, &out.pixels[(row * out.width + col) * 4]);
        }
    }
    return out;
}

// Cuts of 402 and 515 give native widths 402, 113 and 509, so the parts are 804, 226 and 1018 wide
// once doubled. The sizes are set here, before any pixels exist, and must match what the source
// function returns later. The cuts must rise, though the first may be 0, which makes an empty left
// part.
std::optional<std::array<std::uint32_t, 3>> split_three(ui::UiImageList& images,
                                                        const SpriteImage& image, std::uint64_t a,
                                                        std::uint64_t b) {
    if (image.width != MAINWIN_STRIP_WIDTH || a >= b || b > MAINWIN_STRIP_WIDTH)
        return std::nullopt;
    std::array<std::uint32_t, 3> ids{};
    const std::array<std::uint64_t, 4> cuts{0, a, b, MAINWIN_STRIP_WIDTH};
    if (!fits_doubled(image.width, image.height)) {
        // Never placeable: the ids are kept, without pixels.
        for (std::size_t k = 0; k < 3; ++k)
            ids[k] = add_image_2x(
                images, crop_image(image, cuts[k], 0, cuts[k + 1] - cuts[k], image.height));
        return ids;
    }
    // Each part is doubled when first drawn, from the strip kept as it is.
    const auto kept = std::make_shared<const SpriteImage>(image);
    for (std::size_t k = 0; k < 3; ++k) {
        ui::UiImage part;
        part.width = static_cast<std::uint32_t>(2 * (cuts[k + 1] - cuts[k]));
        part.height = static_cast<std::uint32_t>(2 * image.height);
        part.scale = 2;
        // The three functions share ownership of the strip, so it outlives the caller's image and
        // goes when the last of them does. The x captured is already in doubled pixels, as
        // crop_doubled expects.
        part.source = [kept, x = 2 * cuts[k], w = part.width, h = part.height] {
            return crop_doubled(*kept, x, 0, w, h).pixels;
        };
        ids[k] = images.add(std::move(part));
    }
    return ids;
}

// Each rotation owns five consecutive groups, so rotation 2 reads groups 10 to 14. All five are
// loaded before anything is drawn, and one missing gives no picture at all rather than a partial
// one.
std::optional<SpriteImage> compose_compass(const render::ArchiveSet& archives,
                                           std::uint64_t rotation) {
    const auto file = archives.sprite_file("compass.imb");
    if (!file) return std::nullopt;
    SpriteImage canvas;
    canvas.width = COMPASS_WIDTH;
    canvas.height = COMPASS_HEIGHT;
    canvas.pixels.assign(COMPASS_WIDTH * COMPASS_HEIGHT * 4, 0);
    std::array<SpriteImage, 5> parts;
    for (std::uint64_t k = 0; k < parts.size(); ++k) {
        auto img = imb_frame(archives, *file, 5 * rotation + k);
        if (!img) return std::nullopt;
        parts[k] = std::move(*img);
    }
    for (const SpriteImage& p : parts)
        for (std::uint64_t row = 0; row < p.height; ++row)
            for (std::uint64_t col = 0; col < p.width; ++col) {
                // Offsets may be negative, so the position is worked out in signed numbers and
                // tested before it becomes an index.
                const std::int64_t tx = std::int64_t{p.offset_x} + static_cast<std::int64_t>(col);
                const std::int64_t ty = std::int64_t{p.offset_y} + static_cast<std::int64_t>(row);
                if (tx < 0 || ty < 0 || tx >= static_cast<std::int64_t>(COMPASS_WIDTH) ||
                    ty >= static_cast<std::int64_t>(COMPASS_HEIGHT))
                    continue;
                const std::uint8_t* s = &p.pixels[(row * p.width + col) * 4];
                // Later parts cover earlier ones; transparent pixels are skipped so that they do
                // not punch holes in what lies below. Nothing is blended.
                if (s[3] == 0) continue;
                std::copy_n(s, 4,
                            &canvas.pixels[(static_cast<std::uint64_t>(ty) * COMPASS_WIDTH +
                                            static_cast<std::uint64_t>(tx)) *
                                           4]);
            }
    return canvas;
}

MainWindowArt load_mainwin_art(const render::ArchiveSet& archives, ui::UiImageList& images) {
    MainWindowArt art;
    const auto frme = archives.sprite_file("mwfrme.imb");
    if (frme) {
        if (auto left = imb_frame(archives, *frme, 0)) {
            // The top of the column right of the border shows the map.
            const std::uint64_t rows = std::min(left->height, LEFT_CUTOUT_ROWS);
            // The alpha is cleared before the image is appended, since the doubling later works
            // from the picture as handed over.
            for (std::uint64_t r = 0; r < rows; ++r)
                for (std::uint64_t c = LEFT_CUTOUT_COLUMN; c < left->width; ++c)
                    left->pixels[(r * left->width + c) * 4 + 3] = 0;
            art.left_column = add_image_2x(images, *left);
        }
        if (const auto upper = imb_frame(archives, *frme, 2))
            art.strip_upper = split_three(images, *upper, 402, 515);
        if (const auto lower = imb_frame(archives, *frme, 3)) {
            art.strip_lower = split_three(images, *lower, 520, 633);
            const bool tall = lower->height >= LOWER_MIN_HEIGHT;
            if (tall && lower->width == MAINWIN_STRIP_WIDTH)
                art.tab_left = add_image(images, crop_doubled(*lower, 800, 358, 140, 90), 2);
            // The 256 x 44 crop becomes 512 x 88 when mirrored. Its pixels are already doubled, so
            // it goes in by add_image with scale 2; add_image_2x would double it again.
            if (tall && lower->width >= BACKDROP_MIN_WIDTH)
                art.list_backdrop =
                    add_image(images, mirror_expand(crop_doubled(*lower, 300, 456, 256, 44)), 2);
        }
    }
    art.frames = add_all_2x<3>(archives, images, "mwfrma.imb", {0, 1, 2});
    art.tab_strip = add_all_2x<4>(archives, images, "maintab.imb", {0, 1, 2, 3});

    std::array<std::uint32_t, 4> compass{};
    bool all = true;
    for (std::uint64_t n = 0; n < compass.size(); ++n) {
        const auto picture = compose_compass(archives, n);
        if (!picture) {
            all = false;
            continue;
        }
        compass[n] = add_image_2x(images, *picture);
    }
    // The field holds four pictures or none, so that a view rotation can index it without a
    // further check.
    if (all) art.compass = compass;

    if (const auto backdrop = load_imb_frame(archives, "brlogo.imb", 0))
        art.message_backdrop = add_image_2x(images, *backdrop);
    if (const auto misc = add_all_2x<2>(archives, images, "mainmisc.imb", {1, 2}))
        art.mainmisc = std::pair{(*misc)[0], (*misc)[1]};
    return art;
}

}  // namespace kelbo::game
