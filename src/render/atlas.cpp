/*
 * Packs sprite images into one texture page with its smaller levels. Packing comes first and works
 * from sizes alone; each placed image is then doubled, copied into the page and premultiplied
 * there. The levels come last, each averaged from the one before, so they need the finished,
 * premultiplied page: averaging plain colours would let the hidden colour of transparent pixels
 * show at the edges.
 */
#include "render/atlas.hpp"

#include <algorithm>
#include <numeric>

namespace kelbo::render {

namespace {

// The image's pixels padded with transparent ones when the buffer is short,
// so that every reader below may index width x height pixels.
const Bytes& full_pixels(const Bytes& pixels, std::uint64_t width, std::uint64_t height,
                         Bytes& padded) {
    // The result refers either to the caller's pixels or to padded, so both must outlive its use.
    // A full buffer is not copied.
    const std::uint64_t need = width * height * 4;
    if (pixels.size() >= need) return pixels;
    padded = pixels;
    padded.resize(need, 0);
    return padded;
}

// Packs R into the lowest byte and A into the highest. Transparent pixels become 0 whatever colour
// they carry, so that scale2x can compare pixels as plain numbers; store_packed undoes the
// packing.
std::uint32_t packed_at(const std::uint8_t* px) {
    if (px[3] == 0) return 0;
    return std::uint32_t{px[0]} | std::uint32_t{px[1]} << 8 | std::uint32_t{px[2]} << 16 |
           std::uint32_t{px[3]} << 24;
}

void store_packed(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

// Whether a doubled image of this size could take a place on an empty page.
// Compared undoubled, so that no size overflows.
bool ever_placeable(std::uint64_t width, std::uint64_t height) {
    // With the margins taken off, the limits are (4096 - 8) / 2 = 2044 wide and (8192 - 8) / 2 =
    // 4092 high.
    return width <= (ATLAS_WIDTH - 2 * ATLAS_MARGIN) / 2 &&
           height <= (ATLAS_MAX_HEIGHT - 2 * ATLAS_MARGIN) / 2;
}

// The top-left pixel of the doubled image on the page, inside its margin.
struct Place {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
};

}  // namespace

SpriteImage scale2x(const SpriteImage& image) {
    const std::uint64_t w = image.width;
    const std::uint64_t h = image.height;
    Bytes padded;
    const Bytes& src = full_pixels(image.pixels, w, h, padded);
    SpriteImage out;
    out.width = w * 2;
    out.height = h * 2;
    out.offset_x = image.offset_x;
    out.offset_y = image.offset_y;
    out.pixels.assign(out.width * out.height * 4, 0);
    const auto at = [&](std::uint64_t x, std::uint64_t y) {
        return packed_at(&src[(y * w + x) * 4]);
    };
    const std::uint64_t row = out.width * 4;
    for (std::uint64_t y = 0; y < h; ++y) {
        for (std::uint64_t x = 0; x < w; ++x) {
            const std::uint32_t e = at(x, y);
            // The neighbours above, left, right and below are b, d, f and hh; past the image's
            // edge they read as 0, like a transparent pixel.
            const std::uint32_t b = y > 0 ? at(x, y - 1) : 0;
            const std::uint32_t d = x > 0 ? at(x - 1, y) : 0;
            const std::uint32_t f = x + 1 < w ? at(x + 1, y) : 0;
            const std::uint32_t hh = y + 1 < h ? at(x, y + 1) : 0;
            std::uint8_t* o = &out.pixels[(2 * y * out.width + 2 * x) * 4];
            // A corner takes the colour of its two adjoining neighbours when they agree and each
            // differs from the one opposite it; otherwise it keeps e. With b and d red and e, f
            // and hh transparent, only the top-left corner turns red, which smooths a diagonal. No
            // new colours arise.
            store_packed(o, b == d && b != f && d != hh ? d : e);
            store_packed(o + 4, b == f && b != d && f != hh ? f : e);
            store_packed(o + row, d == hh && d != b && d != f ? d : e);
            store_packed(o + row + 4, f == hh && d != hh && b != f ? f : e);
        }
    }
    return out;
}

RgbaLevel downsample_half(ByteView rgba, std::uint64_t width, std::uint64_t height) {
    RgbaLevel out;
    out.width = std::max<std::uint64_t>(width / 2, 1);
    out.height = std::max<std::uint64_t>(height / 2, 1);
    out.pixels.assign(out.width * out.height * 4, 0);
    // An empty source still gives one transparent pixel; going on would make height - 1 or width -
    // 1 wrap.
    if (width == 0 || height == 0) return out;
    const std::uint64_t need = width * height * 4;
    Bytes padded;
    if (rgba.size() < need) {
        padded.assign(rgba.begin(), rgba.end());
        padded.resize(need, 0);
        rgba = padded;
    }
    for (std::uint64_t j = 0; j < out.height; ++j) {
        const std::uint64_t y0 = std::min(2 * j, height - 1);
        // The clamp matters for a side of 1, where the same row or column is read twice. A longer
        // odd side drops its last one: 5 columns give 2, read from columns 0 to 3.
        const std::uint64_t y1 = std::min(2 * j + 1, height - 1);
        for (std::uint64_t i = 0; i < out.width; ++i) {
            const std::uint64_t x0 = std::min(2 * i, width - 1);
            const std::uint64_t x1 = std::min(2 * i + 1, width - 1);
            std::uint8_t* o = &out.pixels[(j * out.width + i) * 4];
            for (std::uint64_t c = 0; c < 4; ++c) {
                const std::uint32_t sum = std::uint32_t{rgba[(y0 * width + x0) * 4 + c]} +
                                          rgba[(y0 * width + x1) * 4 + c] +
                                          rgba[(y1 * width + x0) * 4 + c] +
                                          rgba[(y1 * width + x1) * 4 + c];
                // Adding 2 rounds to the nearest: one 255 among three zeros gives 257 >> 2 = 64.
                // Four times 255 gives 1022 >> 2 = 255, so the byte cannot overflow.
                o[c] = static_cast<std::uint8_t>((sum + 2) >> 2);
            }
        }
    }
    return out;
}

void premultiply(formats::MutableByteView rgba) {
    // Stops before an incomplete last pixel, whose bytes stay as they are.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const std::uint32_t a = rgba[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * a + 127) / 255);
    }
}

SpriteAtlas SpriteAtlas::build(const std::vector<SpriteImage>& images) {
    SpriteAtlas atlas;
    atlas.sprites.assign(images.size(), std::nullopt);

    // Images that could never be placed are left out before doubling; the
    // others are placed by their doubled size and doubled one at a time as
    // they are copied.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < images.size(); ++i)
        if (ever_placeable(images[i].width, images[i].height)) order.push_back(i);
    // Similar heights end up side by side, which wastes less of each shelf. The stable sort keeps
    // input order among equals, so the same input gives the same page.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return images[a].height > images[b].height;
    });

    std::vector<std::optional<Place>> places(images.size());
    std::uint64_t x = 0, y = 0, shelf = 0;
    for (std::size_t i : order) {
        const std::uint64_t w = images[i].width * 2;
        const std::uint64_t h = images[i].height * 2;
        if (w + 2 * ATLAS_MARGIN > ATLAS_WIDTH) continue;
        // The row is full: at x = 4000 a doubled width of 100 needs 4108 pixels, so a new shelf
        // starts below the tallest image of this one.
        if (x + w + 2 * ATLAS_MARGIN > ATLAS_WIDTH) {
            y += shelf;
            shelf = 0;
            x = 0;
        }
        // Too tall for what is left of the page, so it stays without a place; the loop goes on, as
        // a shorter image may still fit.
        if (y + h + 2 * ATLAS_MARGIN > ATLAS_MAX_HEIGHT) continue;
        // Each image brings its own margin, so neighbours lie 8 pixels apart, which is still one
        // pixel at level 3.
        places[i] = Place{x + ATLAS_MARGIN, y + ATLAS_MARGIN};
        shelf = std::max(shelf, h + 2 * ATLAS_MARGIN);
        x += w + 2 * ATLAS_MARGIN;
    }

    // Rounded up to a multiple of 16, so that all three halvings come out even: 108 used rows give
    // 123 / 16 * 16 = 112. An empty page keeps 16 rows.
    atlas.height = std::max<std::uint64_t>((y + shelf + 15) / 16 * 16, 16);
    Bytes& page = atlas.levels[0];
    page.assign(atlas.width * atlas.height * 4, 0);
    const auto page_h = static_cast<float>(atlas.height);
    const auto page_w = static_cast<float>(atlas.width);
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (!places[i] || images[i].width == 0) continue;
        const SpriteImage img = scale2x(images[i]);
        const Place p = *places[i];
        const std::uint64_t row_len = img.width * 4;
        for (std::uint64_t r = 0; r < img.height; ++r) {
            std::uint8_t* dst = &page[((p.y + r) * atlas.width + p.x) * 4];
            std::copy_n(&img.pixels[r * row_len], row_len, dst);
            // Done on the page's copy, just for this row of the image; the margins are zero
            // already.
            premultiply({dst, row_len});
        }
        AtlasSprite s;
        s.present = 1;
        // The texture rectangle leaves the margin out and spans the doubled image, while rect
        // below keeps the undoubled size.
        s.uv = {static_cast<float>(p.x) / page_w, static_cast<float>(p.y) / page_h,
                static_cast<float>(p.x + img.width) / page_w,
                static_cast<float>(p.y + img.height) / page_h};
        s.rect = {static_cast<float>(images[i].offset_x), static_cast<float>(images[i].offset_y),
                  static_cast<float>(images[i].width), static_cast<float>(images[i].height)};
        atlas.sprites[i] = s;
    }

    std::uint64_t lw = atlas.width, lh = atlas.height;
    for (std::size_t k = 1; k < ATLAS_LEVELS; ++k) {
        RgbaLevel next = downsample_half(atlas.levels[k - 1], lw, lh);
        lw = next.width;
        lh = next.height;
        atlas.levels[k] = std::move(next.pixels);
    }
    return atlas;
}

}  // namespace kelbo::render
