#pragma once
// What the files of the Map Options window share among themselves: the map
// and tables a page reads, the texts its numeric fields show, and each
// group of pages' own clicks and field stores.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/exe/data_image.hpp"
#include "formats/map/map.hpp"
#include "game/state/editor/options/editor_options_ui.hpp"

namespace kelbo::game {

struct GameSession;

// The edited map and the data tables of the open editor session; none
// outside one, or without a map or without the tables.
const formats::Map* options_map(const App& app);
formats::Map* options_map(App& app);
const formats::DataImage* options_tables(const App& app);
const formats::DataImage* options_tables(const GameSession& g);

// Writes a byte of a block when the block holds it; a byte beyond its
// block is never written.
template <typename Layout>
bool options_set_byte(const formats::RecordSpan<Layout>& block,
                      formats::Field<Layout, std::uint8_t> f, std::uint8_t value) {
    if (!block.has(f)) return false;
    block.set(f, value);
    return true;
}
// Flips a byte between 0 and 1 (anything not 0 becomes 0).
template <typename Layout>
bool options_toggle_byte(const formats::RecordSpan<Layout>& block,
                         formats::Field<Layout, std::uint8_t> f) {
    return block.has(f) && options_set_byte(block, f, block.get(f) == 0 ? 1 : 0);
}

// A digit string of at most 9 digits as its value (0 when empty).
std::uint64_t options_digits_value(std::string_view digits);

// The text a numeric field (30..43, 46) shows: the window's edit buffer when
// it belongs to the field, else the stored value as its page writes it.
std::string options_field_text(const GameSession& g, const MapOptionsWindow& window,
                               std::uint32_t field);
// The stored value a field's text starts from, and the store of its kept
// digits (robber names store their whole text).
std::string options_stored_text(const GameSession& g, const MapOptionsWindow& window,
                                std::uint32_t field);
void options_store_field(GameSession& g, const MapOptionsWindow& window, std::uint32_t field,
                         std::string_view text);

// The Players page's cash field (39): the selected player's cash as a whole
// number, and the store of its typed digits.
std::string players_cash_text(const GameSession& g, const MapOptionsWindow& window);
void players_store_cash(GameSession& g, const MapOptionsWindow& window, std::string_view digits);

// The clicks of the Players page (7700..7710) and of the later pages; each
// says whether the id was its own. `changed` is set when the map was written.
bool players_page_command(App& app, std::uint32_t id, MapOptionsWindow& window, bool& changed);
bool other_pages_command(App& app, std::uint32_t id, MapOptionsWindow& window, bool& changed);

// A Label of the modal's body text at (x, y, w, h), wrapped when asked.
void options_note(const ModalLayout& layout, float x, float y, float w, float h,
                  std::string_view text, std::uint32_t color, bool wrap);

}  // namespace kelbo::game
