#pragma once
// The layout pieces the construction and fleet dialogs share: their framed
// root, a column of information blocks in the dialogs' compact style, and a
// labelled percentage gauge with an optional marker.

#include <cstdint>
#include <span>
#include <string>

#include "game/info/documents.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

// The framed root of a fleet-family dialog, centred: scale s = window
// height / 620 clamped to 1..2, the design size times s within the window
// less 16 units, at least 1.
struct BuildDialogFrame {
    ui::NodeIndex root = 0;
    float s = 1, w = 1, h = 1;
};
BuildDialogFrame add_build_dialog_frame(const App& app, ui::UiTree& tree, float width,
                                        float height);

// The size of a text class at a factor, rounded to whole units.
float dialog_font_size(std::uint8_t size_class, float factor);
ui::TextStyle dialog_font(std::uint8_t size_class, float factor);

// The blocks one below the other from y at scale d; the y below the last.
float add_dialog_info_blocks(ui::UiTree& tree, ui::NodeIndex parent,
                             std::span<const InfoBlock> blocks, float x, float y, float width,
                             float d);

// A caption and its value in per cent over a track filled to the value; a
// marker caps the colour there, the rest is drawn in red, and a tick shows it.
void add_percent_gauge(ui::UiTree& tree, ui::NodeIndex parent, const std::string& caption,
                       float value, std::uint32_t colour, bool marker_on, float marker, float x,
                       float y, float width, float s);

}  // namespace kelbo::game
