#pragma once
// The two frame loaders every piece of interface artwork goes through, the
// doubling append, and the small pixel treatments of opaque backgrounds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "formats/images/lad.hpp"
#include "render/assets.hpp"
#include "render/atlas.hpp"
#include "ui/skin.hpp"

namespace kelbo::game {

using render::ArchiveSet;
using render::SpriteImage;

// One doubled picture with the geometry it is placed by at run time.
struct ArtPiece {
    std::uint32_t present = 0;  // 0: the frame was not found; nothing else is read
    std::uint32_t image = 0;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    float width = 0;  // before doubling, native pixels
    float height = 0;
    friend bool operator==(const ArtPiece&, const ArtPiece&) = default;
};

// Group `frame`, entry 0, frame 0 of a sprite sheet with palette 0.
std::optional<SpriteImage> load_sheet_frame(const ArchiveSet& archives, std::string_view name,
                                            std::uint64_t frame);
// Group `frame` of an interface picture file, decoded by pixel kind: colour
// pixels opaque, every other kind transparent.
std::optional<SpriteImage> load_imb_frame(const ArchiveSet& archives, std::string_view name,
                                          std::uint64_t frame);
// The same from a file already parsed, for loaders that take many frames.
std::optional<SpriteImage> imb_frame(const ArchiveSet& archives, const formats::SpriteBank& file,
                                     std::uint64_t frame);

// True when the doubled image (with the atlas border) can fit into a skin.
bool fits_doubled(std::uint64_t width, std::uint64_t height);

// Appends the doubled image with scale 2; it is doubled when first drawn,
// only the picture as it is being kept until then. One that could never
// get a place in the skin is not doubled: its id is taken by an entry
// without pixels.
std::uint32_t add_image_2x(ui::UiImageList& images, const SpriteImage& image);

// A picture read from the archives when asked for, the same each time.
using PictureMaker = std::function<std::optional<SpriteImage>()>;
// Appends the picture `make` gives (with `scale`; doubled, scale 2, by
// `add_made_2x`) without keeping its pixels: `make` runs now, for the
// picture's size and whether there is one (none: no id), and again when
// the interface first draws the picture.
std::optional<std::uint32_t> add_made(ui::UiImageList& images, const PictureMaker& make,
                                      std::uint32_t scale = 1);
std::optional<std::uint32_t> add_made_2x(ui::UiImageList& images, const PictureMaker& make);
// Appends the image as it is, scale 1 (or `scale`).
std::uint32_t add_image(ui::UiImageList& images, const SpriteImage& image, std::uint32_t scale = 1);
// Appends the image doubled and returns it as a placed piece.
ArtPiece add_piece_2x(ui::UiImageList& images, const SpriteImage& image);

// Every transparent pixel takes the average colour of the opaque ones,
// fully opaque; an image without opaque pixels is left as it is.
void fill_holes(SpriteImage& image);

}  // namespace kelbo::game
