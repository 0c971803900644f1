#pragma once
// Laying the information documents out in the widget tree: a table, a
// column of blocks and a page of two block columns, as Labels and Panels at
// the top-left of their places, in logical units. Every width and height
// placed is at least 1 unit, since 0 or less would stretch a widget over
// its parent.

#include <cstdint>
#include <span>

#include "game/info/documents.hpp"
#include "ui/ui.hpp"

namespace kelbo::game {

// Table text colours and fills (0xAABBGGRR).
inline constexpr std::uint32_t INFO_HEADER_TEXT = 0xFF6AC2E6;
inline constexpr std::uint32_t INFO_CELL_TEXT = 0xFFC8E4EE;
inline constexpr std::uint32_t INFO_NEGATIVE_MONEY = 0xFF7A8CF0;
inline constexpr std::uint32_t INFO_MUTED_TEXT = 0xFF8EAAB4;
inline constexpr std::uint32_t INFO_HEADING_BAND = 0x5820526A;
inline constexpr std::uint32_t INFO_BACKGROUND = 0xC80C0F0C;

// Rows first.. of the table under its header, at most `limit` of them; with
// `note_hidden` the last line says how many more there are ("... 3 more").
// The y just below the last line drawn.
// With `even_columns` every cell of a column is drawn at one size, the one
// at which the column's longest cell fits it (at most `text_size`), so that
// a short cell is not larger than its neighbours squeezed to fit.
float add_info_table(ui::UiTree& tree, ui::NodeIndex parent, const InfoTable& table, float x,
                     float y, float width, float row_height, float text_size,
                     std::uint64_t first_row, std::uint64_t limit, bool note_hidden,
                     bool even_columns = false);

// The height of the blocks in lines.
float info_blocks_height(std::span<const InfoBlock> blocks, float width, float text_size);

// What the blocks are drawn over. Pairs and tables bring their own dark
// panel; a table's title and a paragraph stand on a dark ground as they
// are, and on a light paper page on a dark band of their own, since light
// text on the paper cannot be read.
enum class InfoGround : std::uint8_t { Dark, Paper };

// The blocks from y down to `bottom`; what does not fit is left out.
void add_info_blocks(ui::UiTree& tree, ui::NodeIndex parent, std::span<const InfoBlock> blocks,
                     float x, float y, float width, float bottom, float line_height,
                     float text_size, InfoGround ground = InfoGround::Dark);

// The page's columns side by side in a panel at least 860 wide, else
// stacked, at the largest line height that fits.
void add_info_page(ui::UiTree& tree, ui::NodeIndex parent, const InfoPage& page, float x, float y,
                   float width, float bottom, float panel_width);

}  // namespace kelbo::game
