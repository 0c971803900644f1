#pragma once
// The interface images and the skin: every bitmap the interface draws is
// packed into one RGBA atlas 4096 pixels wide, with a white block for solid
// fills and the colour theme. Widgets refer to images by id, the image's
// position in the list it was added to.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelbo::ui {

struct UiImage {
    std::vector<std::uint8_t> pixels;  // RGBA, rows top to bottom
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t scale = 1;  // pixels per logical unit: 2 for doubled classic art
    // Makes the pixels of an image whose size is known before they are:
    // when `pixels` is empty they are made when the image is first drawn,
    // and made again should the atlas let the image go. Pixels of another
    // size than the image's leave it undrawn.
    std::function<std::vector<std::uint8_t>()> source;
};

// The image's pixels: those it holds, else those its source makes.
std::vector<std::uint8_t> image_pixels(const UiImage& image);

struct UiImageList {
    std::vector<UiImage> images;

    std::uint32_t add(UiImage image);
    // A transparent image whose pixels arrive later (video frames, pictures
    // composed after loading).
    std::uint32_t add_blank(std::uint32_t width, std::uint32_t height);
};

struct AtlasRegion {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates of the pixels
    float width = 0, height = 0;           // logical units: pixel size / scale
    float scale = 1.0f;
    bool present = false;  // false: the image is not in the atlas
    friend bool operator==(const AtlasRegion&, const AtlasRegion&) = default;
};

// A nine-slice frame drawn from one image; insets in the image's logical units.
struct FrameSpec {
    float left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t image = 0;
};

// The entries of the colour theme, by use.
enum class ThemeColor : std::uint8_t {
    Text = 0,            // list rows and plain buttons
    SecondaryText = 1,   // not drawn by the toolkit itself
    DisabledText = 2,    // disabled buttons
    SkinButtonText = 3,  // buttons drawn with frame art
    PanelFill = 4,       // Frame panels without frame art
    PanelBorder = 5,     // their border, list borders, scroll-bar thumbs
    ButtonFace = 6,      // plain buttons
    ButtonBorder = 7,
    Accent = 8,  // focus rings, selected buttons and hotspots
    SelectedRow = 9,
    HoveredRow = 10,
    Shadow = 11,  // text shadows
};

// Twelve packed colours 0xAABBGGRR (red in the lowest byte).
struct Theme {
    std::array<std::uint32_t, 12> colors{};

    std::uint32_t operator[](ThemeColor c) const { return colors[static_cast<std::size_t>(c)]; }
    friend bool operator==(const Theme&, const Theme&) = default;
};

// The theme of the fallback skin and of the classic artwork.
Theme default_theme();
// The navy and gold theme of the first-run game-folder screen.
Theme game_folder_theme();

struct Skin {
    static constexpr std::uint32_t kAtlasWidth = 4096;
    static constexpr std::uint32_t kMaxAtlasHeight = 8192;

    // One per image id: the pixels of a packed image (or the source that
    // makes them) until the renderer places it in its atlas texture, the
    // first time a frame draws the image (so the texture holds only what was
    // drawn); then only its source; empty for images that are not packed.
    // No picture of the whole atlas is kept.
    std::vector<UiImage> pending;
    std::vector<AtlasRegion> regions;      // one per image id
    std::optional<FrameSpec> panel_frame;  // set by the artwork loader
    Theme theme;
    std::uint32_t atlas_width = kAtlasWidth;
    std::uint32_t atlas_height = 8;                                // power of two, 8 to 8192
    std::array<float, 2> white_uv{};                               // centre of the white block
    std::optional<std::pair<FrameSpec, FrameSpec>> button_frames;  // up, down
    float frame_scale = 1.0f;

    // Packs the images into a new skin; their pixels wait in `pending`.
    static Skin build(UiImageList images, const Theme& theme);
    // A skin without artwork, for the time before a game folder is known.
    static Skin fallback();

    // The region of an image id, or none when the id is beyond the list or
    // the image is not in the atlas.
    const AtlasRegion* region(std::uint32_t image) const;
};

// Edge pixels repeated around each image in the atlas, and the white block
// for solid fills at the atlas's origin.
inline constexpr std::uint32_t kAtlasBorder = 2;
inline constexpr std::uint32_t kWhiteBlock = 8;

// Shelf packing on a page kAtlasWidth wide: the next cell goes right of
// the last one, or starts a shelf under the tallest cell of the current one.
// The 8 x 8 block at the origin is kept for the white block.
struct Shelves {
    std::uint32_t cursor_x = kWhiteBlock;
    std::uint32_t shelf_y = 0;
    std::uint32_t shelf_h = kWhiteBlock;
};
// The corner of the cell of an image of this size (its border included),
// or none when it fits on no shelf of a page kMaxAtlasHeight tall.
std::optional<std::pair<std::uint32_t, std::uint32_t>> place_on_shelf(Shelves& shelves,
                                                                      std::uint32_t width,
                                                                      std::uint32_t height);
// The page height the shelves need: a power of two, 8 to kMaxAtlasHeight.
std::uint32_t shelves_height(const Shelves& shelves);
// The region of an image of this size whose cell corner is (x, y).
AtlasRegion region_at(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      std::uint32_t atlas_height, float scale);

// The atlas cell of an image: the image with its edge pixels repeated twice
// outward, (width + 4) x (height + 4) RGBA. Empty for an image that could
// not be packed.
std::vector<std::uint8_t> bordered_cell(const UiImage& image);

// The top-left corner of a packed image's cell, in atlas pixels.
std::pair<std::uint32_t, std::uint32_t> cell_origin(const Skin& skin, const AtlasRegion& region);

// The whole atlas as the texture holds it once every pending image is in
// it: the white block, every cell, zeros elsewhere (atlas_width x
// atlas_height RGBA).
std::vector<std::uint8_t> atlas_rgba(const Skin& skin);

}  // namespace kelbo::ui
