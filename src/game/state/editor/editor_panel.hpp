#pragma once
// The map editor's side panel over the classic tool artwork: the options of
// the current tool as hotspots, swatches, toggles and lists laid over the
// picture, with the Undo button and the hint line in the bottom strip; and
// the fixed terrain data its swatches show (one colour per terrain type, the
// mix presets' texts and average colours).
//
// The panel is designed on 458 x 216 units and scaled uniformly into the
// area it is given. It reads the editor state and never changes it: clicks
// come back as widget events that the editor's dispatcher applies.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/terrain/terrain.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

struct SwatchColour {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const SwatchColour&, const SwatchColour&) = default;
};

using formats::TERRAIN_TYPE_COUNT;

// The swatch colour of each terrain type 0..18.
inline constexpr std::array<SwatchColour, TERRAIN_TYPE_COUNT> TERRAIN_SWATCH_COLOURS = {{
    {216, 198, 144}, {200, 160, 96},  {154, 132, 104}, {122, 90, 58},   {154, 154, 74},
    {74, 138, 58},   {47, 122, 48},   {72, 106, 80},   {238, 238, 242}, {96, 96, 96},
    {96, 96, 96},    {96, 96, 96},    {119, 112, 102}, {138, 106, 74},  {106, 106, 106},
    {90, 122, 90},   {154, 138, 122}, {74, 90, 58},    {26, 58, 106},
}};

// The swatch colour of each tree density choice 0..7.
inline constexpr std::array<SwatchColour, 8> TREE_DENSITY_SWATCH_COLOURS = {{
    {66, 110, 32},
    {51, 96, 34},
    {51, 107, 24},
    {24, 99, 19},
    {15, 91, 16},
    {24, 83, 26},
    {79, 149, 80},
    {32, 78, 32},
}};

using TerrainShares = std::array<std::uint8_t, TERRAIN_TYPE_COUNT>;

// The shares in per cent of every terrain type in a mix preset (above 17
// counts as 17).
TerrainShares terrain_mix_shares(std::size_t preset);
// "<kind> <share>" for each non-zero share, by rising terrain type; types
// above 7 are named "?".
std::vector<std::string> terrain_kind_names(const TerrainShares& shares);
// The preset's kind names joined with ", " (above 17 counts as 17).
std::string terrain_mix_text(std::size_t preset);
// The share-weighted average of the terrain colours of a preset (above 17
// counts as 17), each channel truncated.
SwatchColour terrain_swatch_colour(std::size_t preset);
// Whether dark text reads better than light text on the colour.
bool swatch_wants_dark_text(SwatchColour colour);

// The panel's design size.
inline constexpr float EDITOR_PANEL_WIDTH = 458;
inline constexpr float EDITOR_PANEL_HEIGHT = 216;

// The panel's colours, packed as the widgets take them.
inline constexpr std::uint32_t PANEL_LIGHT_TEXT = 0xFFC8E4EE;  // 238, 228, 200
inline constexpr std::uint32_t PANEL_DARK_TEXT = 0xFF101820;   // 32, 24, 16
inline constexpr std::uint32_t PANEL_UNDO_AVAILABLE = 0xFF000000;
inline constexpr std::uint32_t PANEL_UNDO_UNAVAILABLE = 0xFF8EAAB4;  // 180, 170, 142

// The hints the panel's controls carry, by node, for the hover line.
using EditorHints = std::vector<std::pair<ui::NodeIndex, std::string>>;

// The uniform scale of the design area in a w x h area: never below 0.1,
// and a quotient that is not a number gives way to the other.
float editor_panel_scale(float w, float h);

// What the panel's controls are built with during one build. Every
// rectangle is in design units inside the frame and is scaled by `s`.
struct PanelBuilder {
    ui::UiTree& tree;
    EditorHints& hints;
    ui::NodeIndex frame = 0;
    float s = 1;  // design units to tree units
    float t = 1;  // the caller's text scale

    // The body text style with its size times f and t, rounded.
    ui::TextStyle style(float f) const;
    ui::Placement place(const ui::UiRect& r) const;
    ui::NodeIndex hotspot(const ui::UiRect& r, std::uint32_t id, bool selected, bool enabled,
                          std::string_view hint);
    // A centred label.
    ui::NodeIndex label(const ui::UiRect& r, std::string text, float f, std::uint32_t colour,
                        bool wrap);
    ui::NodeIndex solid(const ui::UiRect& r, SwatchColour colour);
    ui::NodeIndex toggle(const ui::UiRect& r, std::uint32_t id, std::string text, float f,
                         bool selected);
    // The brush size column at the right edge.
    void brush_row(std::uint64_t brush, std::string_view hint);
};

// Builds the panel of the current editor tool under `parent`, centred in
// `area` (tree units) over the tool's artwork `top_image` and the bottom
// strip `bottom_image`, with text scale t; appends the controls' hints and
// gives the hint line's node. Without an editor session only the common
// part (artwork, hint line, Undo) is built.
ui::NodeIndex draw_editor_panel(const App& app, ui::UiTree& tree, ui::NodeIndex parent,
                                std::uint32_t top_image, std::uint32_t bottom_image,
                                const ui::UiRect& area, float t, EditorHints& hints);

}  // namespace kelbo::game
