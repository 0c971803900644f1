#pragma once
// The artwork folder. The classic interface pictures of a game folder turned
// into the images of the user interface: the frame loaders, the main window's
// chrome and the purchase and build windows' pictures.
//
// The classic interface pictures of a game folder turned into the images of
// the user interface, with the ids the screens use, then packed into the
// skin. Every picture is optional: a missing or broken one leaves its id
// absent.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "game/artwork/buywin.hpp"
#include "game/artwork/frames.hpp"
#include "game/artwork/image_update.hpp"
#include "game/artwork/mainwin.hpp"
#include "render/assets.hpp"
#include "ui/skin.hpp"

namespace kelbo::game {

inline constexpr std::size_t LOGO_COUNT = 41;
inline constexpr std::size_t EDITOR_TOOL_COUNT = 9;

// The map editor's tool buttons, in slot order.
inline constexpr std::array<std::string_view, EDITOR_TOOL_COUNT> EDITOR_TOOL_NAMES{
    "bpraisea", "bppaintt", "bpfillte", "bpaddtre", "bpremtre",
    "bpterrit", "bpaddbui", "bpbulldz", "bpovervw"};

struct ArtworkImages {
    BuyArt buy;
    std::optional<std::array<std::uint32_t, 3>> dialog_frame;  // top, repeated row, bottom
    std::optional<std::uint32_t> paper;
    std::array<std::optional<std::uint32_t>, 4> year_end{};
    std::array<std::optional<std::uint32_t>, 3> win_lose{};  // background, gold, silver
    std::optional<std::uint32_t> station_view_canvas;
    std::array<std::optional<std::uint32_t>, EDITOR_TOOL_COUNT> editor_tools{};
    std::optional<std::uint32_t> editor_misc;
    std::optional<std::uint32_t> credits;
    std::optional<std::uint32_t> hiscore;
    std::optional<std::uint32_t> video_canvas;
    std::optional<std::array<std::uint32_t, 6>> dialog_buttons;  // three up/down pairs
    MainWindowArt main_window;
    friend bool operator==(const ArtworkImages&, const ArtworkImages&) = default;
};

// The ids the screens use, by picture.
struct ArtworkIds {
    std::array<std::optional<std::uint32_t>, LOGO_COUNT> logos{};
    std::array<std::optional<std::uint32_t>, LOGO_COUNT> portraits{};
    // By the button's first frame in "mainbut.imb": its up and down images.
    std::map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> main_buttons;
    ArtworkImages images;
    std::optional<std::uint32_t> setup_background;
    friend bool operator==(const ArtworkIds&, const ArtworkIds&) = default;
};

struct Artwork : ArtworkIds {
    ui::Skin skin;
};

// Every interface picture read and appended to the image list, with the
// ids, before packing.
struct ArtworkPictures {
    ui::UiImageList list;
    ArtworkIds ids;
    std::optional<std::uint32_t> panel;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> buttons;  // up, down
};

// Reads every interface picture into `images` (ids continue after the
// images already there; an empty list starts at 0). Cannot fail. The
// larger pictures are read again when first drawn, so the list keeps the
// archives (only their index, for archives read from files).
ArtworkPictures read_artwork(const render::SharedArchives& archives, ui::UiImageList images = {});
ArtworkPictures read_artwork(ArchiveSet archives, ui::UiImageList images = {});
// Packs the pictures into the skin and sets its panel and button frames.
Artwork pack_artwork(ArtworkPictures pictures);
// Both steps.
Artwork load_artwork(const render::SharedArchives& archives, ui::UiImageList images = {});
Artwork load_artwork(ArchiveSet archives, ui::UiImageList images = {});

// The canvases that receive pictures composed at run time.
struct CanvasSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};
inline constexpr CanvasSize PURCHASE_CANVAS{586, 306};
inline constexpr CanvasSize STATION_VIEW_CANVAS{1024, 569};
inline constexpr CanvasSize VIDEO_CANVAS{640, 480};

// The update that puts a composed picture into its canvas; none without the
// canvas or when the picture is not exactly the canvas's size.
std::optional<ImageUpdate> canvas_update(std::optional<std::uint32_t> canvas, CanvasSize size,
                                         SpriteImage picture);

}  // namespace kelbo::game
