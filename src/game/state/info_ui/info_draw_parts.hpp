#pragma once
// What the panel's drawing steps share: the frame's measures and the
// widget placing of the information panel.

#include <cstdint>
#include <string>

#include "game/info/documents.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

struct App;

inline constexpr std::uint32_t INFO_TEXT_COLOUR = 0xffc8e4ee;
inline constexpr std::uint32_t INFO_DIM_COLOUR = 0xff8eaab4;
inline constexpr std::uint32_t INFO_GOLD_COLOUR = 0xff6ac2e6;
inline constexpr std::uint32_t INFO_TABLE_FILL = 0xc80c0f0c;

struct InfoDrawFrame {
    ui::NodeIndex root = 0;
    float panel_width = 0;
    float panel_height = 0;
    float inner_width = 0;
    float top = 0;
    float bottom = 0;
    std::uint64_t key = 0;
};

// A Label of text size class 2 at that size.
ui::NodeIndex info_label(ui::UiTree& tree, const InfoDrawFrame& f, std::string text, float size,
                         std::uint32_t colour, float x, float y, float w, float h,
                         ui::TextAlign align = ui::TextAlign::Left, bool wrap = false);

// The territories page: views, map, legend and the rights table.
void draw_info_territories(const App& app, ui::UiTree& tree, const InfoDrawFrame& f,
                           const InfoPage& page);

}  // namespace kelbo::game
