/*
 * Packs interface images into one atlas page and produces the pixels to fill it. Building a skin
 * sorts the images, gives each a cell on a shelf, fixes the page height from the shelves and only
 * then computes texture coordinates, which depend on that height. No pixels are copied at that
 * point; they wait in the skin until a bordered cell is made from them and written at its origin.
 * Cells, regions and pending images are all indexed by image id, so sorting does not disturb the
 * ids.
 */
#include "ui/skin.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

namespace kelbo::ui {
namespace {

// Each argument must be within 0..255, or it spills into the next channel. For example (240, 230,
// 200, 255) gives 0xffc8e6f0.
constexpr std::uint32_t rgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

// Widened before multiplying: 65536 x 65536 pixels would wrap to 0 in 32 bits and make any buffer
// look long enough.
std::uint64_t pixel_bytes(const UiImage& image) {
    return std::uint64_t{image.width} * image.height * 4;
}

// An image the packer can copy: at least one pixel, and all of them there
// or made by its source.
bool packable(const UiImage& image) {
    if (image.width == 0 || image.height == 0) return false;
    // An image with a source is accepted on its declared size alone; bordered_cell checks the
    // pixels once they are made.
    if (image.pixels.empty() && image.source) return true;
    return image.pixels.size() >= pixel_bytes(image);
}

struct Cell {
    std::uint32_t x = 0, y = 0;
};

}  // namespace

// The id is the position in the list, so removing or reordering entries would break the ids
// already handed out.
std::uint32_t UiImageList::add(UiImage image) {
    images.push_back(std::move(image));
    return static_cast<std::uint32_t>(images.size() - 1);
}

std::uint32_t UiImageList::add_blank(std::uint32_t width, std::uint32_t height) {
    UiImage image;
    // The buffer has its full size from the start, so the packer reserves room for the image
    // before its real pixels arrive.
    image.pixels.assign(std::size_t{width} * height * 4, 0);
    image.width = width;
    image.height = height;
    return add(std::move(image));
}

Theme default_theme() {
    // The entries follow the order of ThemeColor. The ninth, 0xff50d8ff, is Accent: red 255, green
    // 216, blue 80.
    return Theme{{0xffd0e9f2, 0xff92abb4, 0xff68757a, 0xff0c1418, 0xe61a201c, 0xff557c8a,
                  0xff303c3a, 0xff6898a8, 0xff50d8ff, 0x806898a8, 0x24ffffff, 0xc0000000}};
}

Theme game_folder_theme() {
    return Theme{{rgba(240, 230, 200, 255), rgba(185, 192, 200, 255), rgba(111, 120, 130, 255),
                  rgba(20, 28, 38, 255), rgba(27, 36, 47, 242), rgba(138, 150, 163, 255),
                  rgba(45, 57, 71, 255), rgba(201, 162, 39, 255), rgba(201, 162, 39, 255),
                  rgba(201, 162, 39, 102), rgba(232, 217, 181, 34), rgba(0, 0, 0, 176)}};
}

Skin Skin::build(UiImageList images, const Theme& theme) {
    // Shelf packing, tallest images first so that a shelf wastes little
    // room under its shorter images (in list order the pictures of a game
    // folder fill half the rows of an atlas twice their size); the 8 x 8
    // block at the origin is kept for the white block.
    std::vector<std::size_t> order(images.images.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Ids are sorted, not images. Equal heights keep their list order, so the same list gives the
    // same layout.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return images.images[a].height > images.images[b].height;
    });
    Shelves shelves;
    std::vector<std::optional<Cell>> cells(images.images.size());
    for (const std::size_t id : order) {
        const UiImage& image = images.images[id];
        // An empty or short image keeps its id but takes no room and gets no
        // region, so nothing reads past its pixels.
        if (!packable(image)) continue;
        // An image that finds no place just stays without a cell; the loop goes on, since a
        // smaller one may still fit.
        if (auto at = place_on_shelf(shelves, image.width, image.height))
            cells[id] = Cell{at->first, at->second};
    }

    Skin skin;
    skin.theme = theme;
    skin.atlas_height = shelves_height(shelves);
    // The point (4, 4) is the middle of the 8 x 8 block, far enough from its edges that filtering
    // reads only white.
    skin.white_uv = {4.0f / kAtlasWidth, 4.0f / static_cast<float>(skin.atlas_height)};

    skin.regions.resize(images.images.size());
    skin.pending.resize(images.images.size());
    for (std::size_t id = 0; id < images.images.size(); ++id) {
        UiImage& image = images.images[id];
        if (!cells[id]) continue;
        // A scale of 0 would make the logical size infinite; it counts as 1.
        const float scale = static_cast<float>(std::max<std::uint32_t>(image.scale, 1));
        skin.regions[id] = region_at(cells[id]->x, cells[id]->y, image.width, image.height,
                                     skin.atlas_height, scale);
        skin.pending[id] = std::move(image);
    }
    return skin;
}

Skin Skin::fallback() {
    // With no images the shelves keep their initial height, so the page is 4096 x 8 and holds just
    // the white block.
    return build(UiImageList{}, default_theme());
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> place_on_shelf(Shelves& shelves,
                                                                      std::uint32_t width,
                                                                      std::uint32_t height) {
    // Computed in 64 bits so that a huge size cannot wrap around and pass the checks below.
    const std::uint64_t cell_w = std::uint64_t{width} + 2 * kAtlasBorder;
    const std::uint64_t cell_h = std::uint64_t{height} + 2 * kAtlasBorder;
    if (cell_w > Skin::kAtlasWidth) return std::nullopt;
    // The row is full, so the next shelf starts below the tallest cell so far. The first shelf
    // starts 8 wide and 8 high, which keeps cells off the white block: a 100 x 50 image on a fresh
    // page gets (8, 0) and leaves the cursor at 112 and the shelf height at 54.
    if (shelves.cursor_x + cell_w > Skin::kAtlasWidth) {
        shelves.shelf_y += shelves.shelf_h;
        shelves.shelf_h = 0;
        shelves.cursor_x = 0;
    }
    // A refusal here can come after a new shelf was opened; room left on the previous shelf is not
    // used again.
    if (shelves.shelf_y + cell_h > Skin::kMaxAtlasHeight) return std::nullopt;
    const std::pair<std::uint32_t, std::uint32_t> at{shelves.cursor_x, shelves.shelf_y};
    shelves.shelf_h = std::max(shelves.shelf_h, static_cast<std::uint32_t>(cell_h));
    shelves.cursor_x += static_cast<std::uint32_t>(cell_w);
    return at;
}

std::uint32_t shelves_height(const Shelves& shelves) {
    // Rounded up to a power of two: 54 used rows give a page 64 high.
    return std::min(std::bit_ceil(shelves.shelf_y + shelves.shelf_h), Skin::kMaxAtlasHeight);
}

AtlasRegion region_at(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      std::uint32_t atlas_height, float scale) {
    const float aw = Skin::kAtlasWidth, ah = static_cast<float>(atlas_height);
    // The region covers the image's own pixels, so it starts past the cell's border.
    const float left = static_cast<float>(x + kAtlasBorder);
    const float top = static_cast<float>(y + kAtlasBorder);
    return AtlasRegion{
        left / aw,
        top / ah,
        (left + static_cast<float>(width)) / aw,
        (top + static_cast<float>(height)) / ah,
        static_cast<float>(width) / scale,
        static_cast<float>(height) / scale,
        scale,
        true,
    };
}

const AtlasRegion* Skin::region(std::uint32_t image) const {
    // The pointer refers into the regions vector and holds only while that vector is not resized.
    if (image >= regions.size() || !regions[image].present) return nullptr;
    return &regions[image];
}

std::vector<std::uint8_t> image_pixels(const UiImage& image) {
    if (image.pixels.empty() && image.source) return image.source();
    return image.pixels;
}

std::vector<std::uint8_t> bordered_cell(const UiImage& image) {
    if (!packable(image)) return {};
    std::vector<std::uint8_t> made;
    const std::vector<std::uint8_t>* pixels = &image.pixels;
    if (pixels->empty()) {
        made = image.source();
        // Made pixels must match the size exactly, whereas held pixels may be longer and the
        // excess is ignored.
        if (made.size() != pixel_bytes(image)) return {};
        pixels = &made;
    }
    const std::int64_t w = image.width, h = image.height;
    const std::int64_t row = (w + 2 * kAtlasBorder) * 4;
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(row * (h + 2 * kAtlasBorder)));
    // Rows outside the image are clamped to its first or last row: with h = 10, rows -2 and -1
    // copy row 0, and rows 10 and 11 copy row 9. The bounds spell out a border of 2 and must
    // change together with kAtlasBorder.
    for (std::int64_t j = -2; j <= h + 1; ++j) {
        const std::int64_t sj = std::clamp<std::int64_t>(j, 0, h - 1);
        const std::uint8_t* src_row = pixels->data() + sj * w * 4;
        std::uint8_t* dst_row = cell.data() + (j + kAtlasBorder) * row;
        std::memcpy(dst_row + kAtlasBorder * 4, src_row, static_cast<std::size_t>(w * 4));
        // The outermost pixels are repeated sideways too, so filtering at an edge blends the image
        // with itself and not with its neighbour.
        for (std::int64_t b = 0; b < kAtlasBorder; ++b) {
            std::memcpy(dst_row + b * 4, src_row, 4);
            std::memcpy(dst_row + (kAtlasBorder + w + b) * 4, src_row + (w - 1) * 4, 4);
        }
    }
    return cell;
}

std::pair<std::uint32_t, std::uint32_t> cell_origin(const Skin& skin, const AtlasRegion& region) {
    // The corners lie on whole pixels of a power-of-two sized page, so the
    // products are exact.
    const auto x = static_cast<std::uint32_t>(std::lround(region.u0 * skin.atlas_width));
    const auto y = static_cast<std::uint32_t>(std::lround(region.v0 * skin.atlas_height));
    // Undoes the border offset of region_at. The region must be present: a default one has its
    // corner at 0, and the unsigned subtraction would wrap.
    return {x - kAtlasBorder, y - kAtlasBorder};
}

std::vector<std::uint8_t> atlas_rgba(const Skin& skin) {
    std::vector<std::uint8_t> atlas(std::size_t{skin.atlas_width} * skin.atlas_height * 4, 0);
    for (std::uint32_t y = 0; y < kWhiteBlock && y < skin.atlas_height; ++y)
        std::memset(atlas.data() + std::size_t{y} * skin.atlas_width * 4, 255, kWhiteBlock * 4);
    for (std::size_t id = 0; id < skin.pending.size() && id < skin.regions.size(); ++id) {
        if (!skin.regions[id].present) continue;
        const UiImage& image = skin.pending[id];
        const std::vector<std::uint8_t> cell = bordered_cell(image);
        // A source that made the wrong number of bytes ends here, and its cell stays zero.
        if (cell.empty()) continue;
        const auto [x, y] = cell_origin(skin, skin.regions[id]);
        // This is the cell's row length; the destination advances by the much longer atlas row.
        const std::size_t row = (std::size_t{image.width} + 2 * kAtlasBorder) * 4;
        for (std::size_t j = 0; j < image.height + 2 * kAtlasBorder; ++j)
            std::memcpy(atlas.data() + ((y + j) * std::size_t{skin.atlas_width} + x) * 4,
                        cell.data() + j * row, row);
    }
    return atlas;
}

}  // namespace kelbo::ui
