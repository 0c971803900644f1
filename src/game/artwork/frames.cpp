/*
 * Decodes sprite frames into RGBA pictures and appends pictures to the interface image list. An
 * entry either carries its pixels or has a source function that makes them when called. Doubled
 * entries state their final size at once but leave the scaling to the source, so a source must own
 * or share all it uses and deliver pixels of the stated size. Each add function that appends an
 * entry returns the id the list gave it.
 */
#include "game/artwork/frames.hpp"

#include <algorithm>
#include <limits>
#include <memory>

#include "formats/images/lad_decode.hpp"

namespace kelbo::game {

namespace {

// Stretches a 5-bit level to 8 bits: 0 gives 0, 16 gives 131 and 31 gives 255. The mask drops
// higher bits, so callers can pass a colour word that is merely shifted.
std::uint8_t widen5(std::uint32_t level) {
    return static_cast<std::uint8_t>((level & 31u) * 255u / 31u);
}

// Holds an oversized value at the 32-bit maximum, where a plain cast would wrap it to a small,
// plausible size.
std::uint32_t saturate_u32(std::uint64_t v) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::optional<SpriteImage> load_sheet_frame(const ArchiveSet& archives, std::string_view name,
                                            std::uint64_t frame) {
    const auto sheet = archives.sprite_sheet(name);
    if (!sheet) return std::nullopt;
    return sheet->frame_rgba(frame, 0, 0, 0);
}

// Here a frame number picks a record, and the first frame of that record is decoded. Pixels come
// out either fully opaque or fully transparent.
std::optional<SpriteImage> imb_frame(const ArchiveSet& archives, const formats::SpriteBank& file,
                                     std::uint64_t frame) {
    if (frame >= file.records.size()) return std::nullopt;
    const formats::SpriteRecord& group = file.records[frame];
    const formats::SpriteFrame* f = file.first_frame(frame);
    if (!f) return std::nullopt;
    const auto decoded = formats::decode_sprite_frame(*f);
    // Sizes must be positive before the casts below, since a negative one would turn into a huge
    // unsigned number.
    if (!decoded || decoded->width <= 0 || decoded->height <= 0) return std::nullopt;
    const std::uint64_t w = static_cast<std::uint64_t>(decoded->width);
    const std::uint64_t h = static_cast<std::uint64_t>(decoded->height);
    if (w * h > static_cast<std::uint64_t>(formats::SPRITE_IMAGE_MAX_PIXELS)) return std::nullopt;

    // The colour table: the group's palette (its first one) for flagged
    // frames, else a grey ramp of 32 levels, 8 entries each.
    std::array<std::uint16_t, 256> table{};
    if (f->uses_record_palette()) {
        const auto palettes = archives.palette(group.palette_number());
        // A flagged frame whose palette is missing gives none; it doesn't fall back to the grey
        // ramp.
        if (!palettes || palettes->empty()) return std::nullopt;
        for (std::size_t k = 0; k < table.size(); ++k)
            table[k] = (*palettes)[0][k].word;
    } else {
        for (std::size_t k = 0; k < table.size(); ++k) {
            // Entry 200 gives level 25, stored in all three 5-bit fields as 26425, which widen5
            // turns into grey 205.
            const auto l = static_cast<std::uint16_t>(k >> 3);
            table[k] = static_cast<std::uint16_t>(l << 10 | l << 5 | l);
        }
    }

    SpriteImage img;
    img.width = w;
    img.height = h;
    img.offset_x = decoded->offset_x;
    img.offset_y = decoded->offset_y;
    img.pixels.assign(w * h * 4, 0);
    // Each decoded pixel is two bytes, its kind and its value. If fewer arrive than the size
    // promises, the rest of the picture stays transparent.
    const std::uint64_t n = std::min<std::uint64_t>(w * h, decoded->pixels.size() / 2);
    for (std::uint64_t i = 0; i < n; ++i) {
        // Other kinds keep the zeroed pixel, so they stay transparent.
        if (decoded->pixels[2 * i] != static_cast<std::uint8_t>(formats::SpritePixelKind::Colour))
            continue;
        const std::uint16_t c = table[decoded->pixels[2 * i + 1]];
        std::uint8_t* o = &img.pixels[i * 4];
        o[0] = widen5(c >> 10);
        o[1] = widen5(c >> 5);
        o[2] = widen5(c);
        o[3] = 255;
    }
    return img;
}

std::optional<SpriteImage> load_imb_frame(const ArchiveSet& archives, std::string_view name,
                                          std::uint64_t frame) {
    const auto file = archives.sprite_file(name);
    if (!file) return std::nullopt;
    return imb_frame(archives, *file, frame);
}

// Compares with half the room instead of doubling the arguments, which could wrap for very large
// sizes.
bool fits_doubled(std::uint64_t width, std::uint64_t height) {
    constexpr std::uint64_t border = 4;
    return width <= (ui::Skin::kAtlasWidth - border) / 2 &&
           height <= (ui::Skin::kMaxAtlasHeight - border) / 2;
}

// Copies the pixels into the entry at their own size, so the caller's image needn't outlive the
// call.
std::uint32_t add_image(ui::UiImageList& images, const SpriteImage& image, std::uint32_t scale) {
    ui::UiImage ui;
    ui.pixels = image.pixels;
    ui.width = saturate_u32(image.width);
    ui.height = saturate_u32(image.height);
    ui.scale = scale;
    return images.add(std::move(ui));
}

namespace {

// An entry of the picture's doubled size whose pixels `source` makes.
std::uint32_t add_doubled_source(ui::UiImageList& images, const SpriteImage& image,
                                 std::function<std::vector<std::uint8_t>()> source) {
    ui::UiImage ui;
    ui.width = saturate_u32(2 * image.width);
    ui.height = saturate_u32(2 * image.height);
    ui.scale = 2;
    ui.source = std::move(source);
    return images.add(std::move(ui));
}

}  // namespace

std::uint32_t add_image_2x(ui::UiImageList& images, const SpriteImage& image) {
    // A picture too large to double still gets an entry and an id, but with neither pixels nor a
    // source, so callers needn't handle a failure.
    if (!fits_doubled(image.width, image.height)) {
        ui::UiImage none;
        none.width = saturate_u32(image.width);
        none.height = saturate_u32(image.height);
        none.scale = 2;
        return images.add(std::move(none));
    }
    // The source may run long after the caller's image is gone, so it shares ownership of a copy.
    // Copying the function then copies a pointer, not the pixels.
    auto kept = std::make_shared<const SpriteImage>(image);
    return add_doubled_source(images, image, [kept] { return render::scale2x(*kept).pixels; });
}

// Runs the maker once now to learn the size and whether there is a picture at all, drops that
// result, and runs it again whenever the source is called. The maker must therefore give the same
// size each time, and whatever it refers to must live as long as the entry. If it fails now,
// nothing is appended.
std::optional<std::uint32_t> add_made(ui::UiImageList& images, const PictureMaker& make,
                                      std::uint32_t scale) {
    const auto probe = make();
    if (!probe) return std::nullopt;
    ui::UiImage ui;
    ui.width = saturate_u32(probe->width);
    ui.height = saturate_u32(probe->height);
    ui.scale = scale;
    ui.source = [make]() -> std::vector<std::uint8_t> {
        auto picture = make();
        // A maker that fails on a later run yields no pixels, though the entry and its id remain.
        if (!picture) return {};
        return std::move(picture->pixels);
    };
    return images.add(std::move(ui));
}

std::optional<std::uint32_t> add_made_2x(ui::UiImageList& images, const PictureMaker& make) {
    const auto probe = make();
    if (!probe) return std::nullopt;
    // Passing an oversized picture on gives the same empty entry that add_image_2x makes for it.
    if (!fits_doubled(probe->width, probe->height)) return add_image_2x(images, *probe);
    return add_doubled_source(images, *probe, [make]() -> std::vector<std::uint8_t> {
        const auto picture = make();
        if (!picture) return {};
        return render::scale2x(*picture).pixels;
    });
}

// The id refers to the doubled image, while the offsets and size stay in the original picture's
// pixels.
ArtPiece add_piece_2x(ui::UiImageList& images, const SpriteImage& image) {
    return ArtPiece{1,
                    add_image_2x(images, image),
                    image.offset_x,
                    image.offset_y,
                    static_cast<float>(image.width),
                    static_cast<float>(image.height)};
}

// Gives each fully transparent pixel the average colour of the others and makes it opaque. Partly
// transparent pixels count towards the average but aren't changed.
void fill_holes(SpriteImage& image) {
    std::array<std::uint64_t, 3> sum{};
    std::uint64_t count = 0;
    auto& px = image.pixels;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        if (px[i + 3] == 0) continue;
        for (std::size_t c = 0; c < 3; ++c)
            sum[c] += px[i + c];
        ++count;
    }
    // A picture with no visible pixel has no average, and going on would divide by zero, so it is
    // left as it is.
    if (count == 0) return;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        if (px[i + 3] != 0) continue;
        // The sums are complete before any pixel is filled, so filled pixels don't affect the
        // average. Reds of 100 and 201 give 301 / 2 = 150.
        for (std::size_t c = 0; c < 3; ++c)
            px[i + c] = static_cast<std::uint8_t>(sum[c] / count);
        px[i + 3] = 255;
    }
}

}  // namespace kelbo::game
