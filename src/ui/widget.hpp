#pragma once
// The ten widget kinds a node of the tree can be. Widgets carry their own
// state (list selection and scroll, toggle state), copied in from the
// application state by the screen that builds them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/text/text_style.hpp"

namespace kelbo::ui {

// Whether a widget id lies in the range [lo, hi], the ids one screen owns.
constexpr bool id_in(std::uint32_t id, std::uint32_t lo, std::uint32_t hi) {
    return id >= lo && id <= hi;
}

// A generated RGBA image (4 bytes a pixel, rows top to bottom) that the tree
// and the renderer hold together.
using SharedPixels = std::shared_ptr<const std::vector<std::uint8_t>>;

enum class PanelFillKind : std::uint8_t {
    None = 0,     // only groups its children
    Frame = 1,    // the skin's panel frame
    Solid = 2,    // filled with `color`
    Outline = 3,  // a one-line outline in `color`
    Overlay = 4,  // filled like Solid, but the pointer passes through
    Diamond = 5,  // a rhombus through the midpoints of the edges
};

struct PanelFill {
    PanelFillKind kind = PanelFillKind::None;
    std::uint32_t color = 0;  // kinds Solid to Diamond
    friend bool operator==(const PanelFill&, const PanelFill&) = default;
};

enum class ImageFitKind : std::uint16_t {
    Stretch = 0,
    Cover = 1,
    CoverBottom = 2,  // as Cover, the whole vertical overflow cut at the bottom
    Contain = 3,
    Tiled = 4,  // repeated at `percent` / 100 of the logical size
};

struct ImageFit {
    ImageFitKind kind = ImageFitKind::Stretch;
    std::uint16_t percent = 100;
    friend bool operator==(const ImageFit&, const ImageFit&) = default;
};

inline constexpr std::uint32_t kNoShortcut = 0xFFFFFFFF;

enum class TextAlign : std::uint8_t { Left = 0, Centre = 1, Right = 2 };

struct Panel {
    PanelFill fill;
    friend bool operator==(const Panel&, const Panel&) = default;
};

struct Image {
    ImageFit fit;
    std::uint32_t image = 0;  // image id into the skin
    friend bool operator==(const Image&, const Image&) = default;
};

struct Label {
    std::string text;
    TextStyle style;
    std::uint32_t color = 0;
    bool wrap = false;
    TextAlign align = TextAlign::Left;
    friend bool operator==(const Label&, const Label&) = default;
};

struct Button {
    std::string text;
    std::uint32_t shortcut = kNoShortcut;  // character code of the letter key
    TextStyle style;
    std::uint32_t id = 0;
    bool enabled = true;
    // The caption's colour while enabled; none takes the skin's button text.
    std::optional<std::uint32_t> color = std::nullopt;
    friend bool operator==(const Button&, const Button&) = default;
};

struct List {
    std::optional<std::size_t> selection;
    std::vector<std::string> items;
    std::size_t first_row = 0;  // the scroll position
    TextStyle style;
    float row_height = 0;
    std::uint32_t id = 0;
    friend bool operator==(const List&, const List&) = default;
};

struct ToggleButton {
    std::string text;
    TextStyle style;
    std::uint32_t id = 0;
    bool selected = false;  // drawn pressed in
    bool enabled = true;
    friend bool operator==(const ToggleButton&, const ToggleButton&) = default;
};

// A button drawn from classic artwork; without its image it is drawn as a
// skinned button with `label`.
struct ArtButton {
    std::string label;
    std::optional<std::uint32_t> image_up;
    std::optional<std::uint32_t> image_down;
    TextStyle style;
    std::uint32_t id = 0;
    bool selected = false;
    friend bool operator==(const ArtButton&, const ArtButton&) = default;
};

// An invisible clickable area laid over artwork.
struct Hotspot {
    std::uint32_t id = 0;
    bool selected = false;  // outlined
    bool enabled = true;
    friend bool operator==(const Hotspot&, const Hotspot&) = default;
};

// A generated image outside the skin atlas (minimap, charts).
struct Picture {
    SharedPixels pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t id = 0;
    friend bool operator==(const Picture&, const Picture&) = default;
};

struct TextBox {
    std::vector<std::string> lines;  // already wrapped
    std::size_t scroll = 0;          // first line shown
    TextStyle style;
    float line_height = 0;
    std::uint32_t color = 0;
    friend bool operator==(const TextBox&, const TextBox&) = default;
};

using Widget = std::variant<Panel, Image, Label, Button, List, ToggleButton, ArtButton, Hotspot,
                            Picture, TextBox>;

}  // namespace kelbo::ui
