#pragma once
// What every front-end screen draws with: the window's logical size and the
// front end's scale values, the tree with its root panel, and the nodes the
// screens record for the input: the hint list for the hover help line and
// the saved-game list.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// W and H, the logical window size; S the front-end scale H / 600 held to
// 0.85..1.8; T the menu top max(W / 1024, H / 768) x 265 + 10.
struct FrontEndScale {
    float w = 1;
    float h = 1;
    float s = 1;
    float t = 0;
};

FrontEndScale front_end_scale(std::uint32_t width_px, std::uint32_t height_px,
                              std::uint32_t ui_scale);

using FrontEndHints = std::vector<std::pair<ui::NodeIndex, std::string>>;

// What a build of the front end leaves for the input until the next build:
// the saved-game list of the load screens, the hint line and the (node,
// hint) pairs of every widget with a hint.
struct FrontEndNodes {
    std::optional<ui::NodeIndex> save_list;
    std::optional<ui::NodeIndex> hint_line;
    FrontEndHints hints;
};

struct FrontEndCanvas {
    App& app;
    ui::UiTree& tree;
    ui::NodeIndex root;
    FrontEndScale scale;
    FrontEndNodes& nodes;
};

// The style of a size class at k x S (S = 1 for unscaled sizes): its size
// round(size x k x S), at least 10.
ui::TextStyle front_end_text(std::uint8_t size_class, float k, float s, bool shadow = false);

// The bottom edge of the frame's Options button at the top right, for the
// screens that must stay clear of it.
float front_end_options_bottom(float s);

// A computed width or height; never below 1, since 0 or less would stretch
// the widget to its parent.
float front_end_extent(float value);

inline constexpr std::uint32_t FRONT_END_TEXT = 0xffd0e9f2;
inline constexpr std::uint32_t FRONT_END_HEADING = 0xff6ac2e6;
inline constexpr std::uint32_t FRONT_END_SECONDARY = 0xff8eaab4;
inline constexpr std::uint32_t FRONT_END_BACKGROUND = 0xff141a16;

// The whole front end of the App's FrontEndState and the nodes its input
// reads; nothing in a game.
FrontEndNodes draw_front_end(App& app, ui::UiTree& tree);

// After a pointer move or a rebuild: the hint line shows the hint of the
// hovered widget (or of the nearest ancestor that has one), else nothing.
void show_front_end_hint(App& app);

// A row of buttons without a fill: its children stacked side by side with
// the spacing, no padding.
ui::NodeIndex front_end_button_row(ui::UiTree& tree, ui::NodeIndex parent,
                                   const ui::Placement& placement, ui::ChildLayout layout,
                                   float spacing);

// The screens' parts, each drawn under the canvas's root panel.
void draw_language_bar(FrontEndCanvas& c);
void draw_version_line(FrontEndCanvas& c);
void draw_editor_start(FrontEndCanvas& c);
void draw_saved_game_list(FrontEndCanvas& c);
void draw_credits_screen(FrontEndCanvas& c);
void draw_pending_message(FrontEndCanvas& c, const std::string& message);
// The Cancel button (12) at the bottom of the high scores and the credits.
void draw_front_end_close_button(FrontEndCanvas& c);

// The screens drawn by the game-start and multiplayer screens: the scenario
// setup (3), the campaign chooser (4), the multiplayer menu (9) and lobby (10).
void draw_setup_screen(FrontEndCanvas& c);
void draw_campaign_chooser(FrontEndCanvas& c);
void draw_multiplayer_menu(FrontEndCanvas& c);
void draw_multiplayer_lobby(FrontEndCanvas& c);

}  // namespace kelbo::game
