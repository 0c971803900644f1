/*
 * Collects the interface pictures from the archives into one image list and builds the skin from
 * it. `read_artwork` fills the list and records the id each picture got, `pack_artwork` hands the
 * finished list to `ui::Skin::build`, and `load_artwork` runs the two in that order. Many pictures
 * enter the list as makers that decode on first draw, so those makers share ownership of the
 * archives or of a parsed file. Nothing here returns an error: a file found missing while reading
 * leaves its ids unset. Canvases enter as blank images, and `canvas_update` prepares the pixels
 * that replace them.
 */
#include "game/artwork/artwork.hpp"

#include <fmt/format.h>

#include <memory>
#include <string>

#include "formats/text/win.hpp"

namespace kelbo::game {

namespace {

constexpr float PANEL_INSET = 18.0f;
constexpr float BUTTON_INSET = 8.0f;
constexpr std::uint16_t TOOL_FRAME_ID = 2000;
constexpr std::uint64_t OVERVIEW_TOOL_FRAME = 8;
// Each number is the first frame of a pair, the second being the next one up: 42 stands for frames
// 42 and 43.
constexpr std::array<std::uint64_t, 13> MAIN_BUTTON_FRAMES{0,  2,  4,  6,  8,  20, 22,
                                                           24, 32, 34, 36, 38, 42};

ui::FrameSpec frame_of(std::uint32_t image, float inset) {
    return ui::FrameSpec{inset, inset, inset, inset, image};
}

// A missing file and one that does not parse both give nothing, so callers simply leave the
// picture out.
std::optional<formats::WinFile> read_win(const ArchiveSet& archives, const std::string& name) {
    const auto bytes = archives.find(name);
    if (!bytes) return std::nullopt;
    auto win = formats::win_parse(*bytes);
    if (!win) return std::nullopt;
    return std::move(*win);
}

// The frame named by the first control with the tool's id.
std::optional<std::uint64_t> tool_frame(const ArchiveSet& archives, std::string_view tool) {
    // This tool's frame is fixed here, so no .win file is looked up for it.
    if (tool == "bpovervw") return OVERVIEW_TOOL_FRAME;
    const auto win = read_win(archives, std::string(tool) + ".win");
    if (!win) return std::nullopt;
    for (const formats::WinEntry& e : win->entries)
        if (e.id == TOOL_FRAME_ID) return e.image_index();
    return std::nullopt;
}

std::optional<std::uint64_t> misc_frame(const ArchiveSet& archives) {
    const auto win = read_win(archives, "bppaintt.win");
    if (!win) return std::nullopt;
    for (const formats::WinEntry& e : win->entries)
        if (e.name == "bpmisc.imb") return e.image_index();
    return std::nullopt;
}

// Frame 0 of a sheet, hole-filled when `filled`, made when first drawn.
std::optional<std::uint32_t> add_sheet(const render::SharedArchives& archives,
                                       ui::UiImageList& images, std::string_view name,
                                       bool filled) {
    // The name is copied into the maker because the view may point at a temporary, as with the
    // formatted logo names, which is gone by the first draw.
    return add_made(images,
                    [archives, name = std::string(name), filled]() -> std::optional<SpriteImage> {
                        auto img = load_sheet_frame(*archives, name, 0);
                        if (img && filled) fill_holes(*img);
                        return img;
                    });
}

// Frames of one file appended with scale 1, each when it loaded, made when
// first drawn.
template <std::size_t N>
std::array<std::optional<std::uint32_t>, N> add_imb_frames(
    const render::SharedArchives& archives, ui::UiImageList& images, std::string_view name,
    const std::array<std::uint64_t, N>& frames) {
    std::array<std::optional<std::uint32_t>, N> ids{};
    auto parsed = archives->sprite_file(name);
    if (!parsed) return ids;
    // One parsed file is shared by the makers of all N frames, so it is parsed once and lives as
    // long as any of them.
    const auto file = std::make_shared<const formats::SpriteBank>(std::move(*parsed));
    for (std::size_t k = 0; k < N; ++k)
        ids[k] = add_made(images, [archives, file, frame = frames[k]] {
            return imb_frame(*archives, *file, frame);
        });
    return ids;
}

// Group `frame` of an interface picture file, made when first drawn.
std::optional<std::uint32_t> add_imb_picture(const render::SharedArchives& archives,
                                             ui::UiImageList& images, std::string name,
                                             std::uint64_t frame, bool doubled) {
    PictureMaker make = [archives, name = std::move(name), frame] {
        return load_imb_frame(*archives, name, frame);
    };
    return doubled ? add_made_2x(images, make) : add_made(images, make);
}

// All or nothing: one unset id among the N voids the whole set, so a user of the set never meets a
// gap. `first` must point at no fewer than N elements.
template <std::size_t N>
std::optional<std::array<std::uint32_t, N>> all_of(const std::optional<std::uint32_t>* first) {
    std::array<std::uint32_t, N> ids{};
    for (std::size_t k = 0; k < N; ++k) {
        if (!first[k]) return std::nullopt;
        ids[k] = *first[k];
    }
    return ids;
}

// Both button frames hole-filled and cut to their common size, top left.
std::optional<std::pair<std::uint32_t, std::uint32_t>> add_button_frames(const ArchiveSet& archives,
                                                                         ui::UiImageList& images) {
    // Both frames are decoded now rather than on first draw, since their common size depends on
    // both.
    auto up = load_sheet_frame(archives, "setupb.imb", 0);
    auto down = load_sheet_frame(archives, "setupb.imb", 1);
    if (!up || !down) return std::nullopt;
    fill_holes(*up);
    fill_holes(*down);
    // Frames of 120 by 30 and 118 by 32 would both be cut to 118 by 30, so the button keeps its
    // size when pressed.
    const std::uint64_t w = std::min(up->width, down->width);
    const std::uint64_t h = std::min(up->height, down->height);
    const std::uint32_t a = add_image_2x(images, crop_image(*up, 0, 0, w, h));
    return std::pair{a, add_image_2x(images, crop_image(*down, 0, 0, w, h))};
}

}  // namespace

ArtworkPictures read_artwork(const render::SharedArchives& shared, ui::UiImageList list) {
    // This reference serves only the reads made during the call. A maker must capture `shared`
    // instead, because it can run after this function has returned.
    const ArchiveSet& archives = *shared;
    ArtworkPictures pictures;
    pictures.list = std::move(list);
    ui::UiImageList& images = pictures.list;
    ArtworkIds& art = pictures.ids;
    ArtworkImages& im = art.images;
    art.setup_background = add_sheet(shared, images, "setup.imb", true);
    pictures.buttons = add_button_frames(archives, images);
    pictures.panel = add_made_2x(images, [shared]() -> std::optional<SpriteImage> {
        auto p = load_sheet_frame(*shared, "setupp.imb", 2);
        if (p) fill_holes(*p);
        return p;
    });

    if (auto loaded = archives.sprite_sheet("mainbut.imb")) {
        const auto sheet = std::make_shared<const render::SpriteSheet>(std::move(*loaded));
        for (const std::uint64_t f : MAIN_BUTTON_FRAMES) {
            // Each maker copies the pointer to the sheet, so the sheet is loaded once and outlives
            // this block.
            const auto frame = [sheet](std::uint64_t n) {
                return [sheet, n] { return sheet->frame_rgba(n, 0, 0, 0); };
            };
            const auto iu = add_made_2x(images, frame(f));
            const auto id = add_made_2x(images, frame(f + 1));
            // A button is entered only with both its pictures, so a lookup that succeeds gives a
            // complete pair.
            if (iu && id) art.main_buttons.emplace(f, std::pair{*iu, *id});
        }
    }
    for (std::size_t i = 0; i < LOGO_COUNT; ++i)
        art.logos[i] = add_sheet(shared, images, fmt::format("brlogo{:02}.imb", i), false);
    for (std::size_t i = 0; i < LOGO_COUNT; ++i)
        art.portraits[i] = add_sheet(shared, images, fmt::format("brplyr{:02}.imb", i), false);

    const auto eagle = add_imb_frames<9>(shared, images, "eagled.imb", {0, 1, 2, 3, 4, 5, 6, 7, 8});
    // The nine frames split into 0 to 2 for the dialog frame and 3 to 8 for the buttons, each set
    // present or absent on its own.
    im.dialog_frame = all_of<3>(&eagle[0]);
    im.dialog_buttons = all_of<6>(&eagle[3]);
    im.paper = add_imb_frames<1>(shared, images, "paper.imb", {0})[0];
    im.year_end = add_imb_frames<4>(shared, images, "yearend.imb", {1, 2, 3, 4});
    im.win_lose = add_imb_frames<3>(shared, images, "winlose.imb", {0, 1, 2});
    // A tool without a frame leaves its slot unset, and the others keep the index of their name.
    for (std::size_t t = 0; t < EDITOR_TOOL_COUNT; ++t)
        if (const auto frame = tool_frame(archives, EDITOR_TOOL_NAMES[t]))
            im.editor_tools[t] = add_imb_picture(
                shared, images, std::string(EDITOR_TOOL_NAMES[t]) + ".imb", *frame, false);
    if (const auto frame = misc_frame(archives))
        im.editor_misc = add_imb_picture(shared, images, "bpmisc.imb", *frame, false);
    im.credits = add_sheet(shared, images, "credits.imb", true);
    im.hiscore = add_sheet(shared, images, "hiscore.imb", true);

    im.main_window = load_mainwin_art(archives, images);

    // The building window is tried only once the train window has been composed, so it is never
    // present alone.
    if (const auto train = compose_win_picture(archives, "trainbuy.win")) {
        im.buy.train_window = add_image_2x(images, *train);
        if (const auto build = compose_win_picture(archives, "buildbuy.win"))
            im.buy.building_window = add_image_2x(images, *build);
    }
    load_buy_frames(archives, images, im.buy);
    // The blank image reserves an id at a fixed size; a later picture must match that size to pass
    // `canvas_update`.
    im.buy.purchase_canvas = images.add_blank(static_cast<std::uint32_t>(PURCHASE_CANVAS.width),
                                              static_cast<std::uint32_t>(PURCHASE_CANVAS.height));
    load_build_frames(archives, images, im.buy);
    for (std::size_t i = 0; i < STATION_PICTURE_COUNT; ++i) {
        // An empty name marks a station index without a picture; skipping it keeps the remaining
        // pictures at their own indices.
        if (STATION_PICTURE_NAMES[i].empty()) continue;
        const std::string name = "bm" + std::string(STATION_PICTURE_NAMES[i]) + ".imb";
        if (const auto id = add_imb_picture(shared, images, name, 0, true))
            im.buy.station_pictures[i] = *id;
    }
    im.video_canvas = images.add_blank(static_cast<std::uint32_t>(VIDEO_CANVAS.width),
                                       static_cast<std::uint32_t>(VIDEO_CANVAS.height));
    // Without this file in the archives no canvas is reserved and the field is left as it was.
    if (archives.contains("sdmbkg1.imb"))
        im.station_view_canvas =
            images.add_blank(static_cast<std::uint32_t>(STATION_VIEW_CANVAS.width),
                             static_cast<std::uint32_t>(STATION_VIEW_CANVAS.height));

    return pictures;
}

// Takes the list by move, so every picture must have been added before this call. Only `ids` and
// `list` are moved out, which is why `panel` and `buttons` can still be read afterwards.
Artwork pack_artwork(ArtworkPictures pictures) {
    Artwork art{std::move(pictures.ids),
                ui::Skin::build(std::move(pictures.list), ui::default_theme())};
    if (pictures.panel) art.skin.panel_frame = frame_of(*pictures.panel, PANEL_INSET);
    if (pictures.buttons)
        art.skin.button_frames = std::pair{frame_of(pictures.buttons->first, BUTTON_INSET),
                                           frame_of(pictures.buttons->second, BUTTON_INSET)};
    return art;
}

// Puts the archives under shared ownership first, because the makers left in the list go on using
// them after the call.
ArtworkPictures read_artwork(ArchiveSet archives, ui::UiImageList images) {
    return read_artwork(std::make_shared<const ArchiveSet>(std::move(archives)), std::move(images));
}

Artwork load_artwork(const render::SharedArchives& archives, ui::UiImageList images) {
    return pack_artwork(read_artwork(archives, std::move(images)));
}

Artwork load_artwork(ArchiveSet archives, ui::UiImageList images) {
    return pack_artwork(read_artwork(std::move(archives), std::move(images)));
}

// Pairs a picture with its canvas, or gives nothing when the canvas was not reserved or the
// picture does not fit exactly. At four bytes a pixel, a 200 by 100 canvas takes 80000 bytes and
// no other length.
std::optional<ImageUpdate> canvas_update(std::optional<std::uint32_t> canvas, CanvasSize size,
                                         SpriteImage picture) {
    if (!canvas || picture.width != size.width || picture.height != size.height ||
        picture.pixels.size() != size.width * size.height * 4)
        return std::nullopt;
    return ImageUpdate{*canvas, std::move(picture.pixels)};
}

}  // namespace kelbo::game
