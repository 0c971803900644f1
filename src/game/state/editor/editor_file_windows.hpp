#pragma once
// The map editor's three file windows: Open Map (the user's own maps, then
// the game's), Save Map As (a typed name, written as <saves>/maps/<stem>.MP2)
// and New Map (a size and a base terrain, from scratch or with the relief of
// a PCX image). Their click handlers are declared with the other windows'
// (editor_modals.hpp).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "game/state/editor/editor_ui.hpp"

namespace kelbo::game {

struct App;
struct Lang;
struct ModalLayout;

// The Open Map list's widget id; a click on the chosen row opens it.
inline constexpr std::uint32_t OPEN_MAP_LIST_ID = 7370;

// The rows Open Map offers: the .mp2 files of <saves>/maps as "* <stem>" in
// path order, then the game folder's maps under their display names.
std::vector<MapListEntry> open_map_rows(const App& app);
// Opens Open Map over whatever window was open, its first row chosen.
void editor_open_map_dialog(App& app);
// A row chosen in the open Open Map list.
void open_map_select(App& app, std::uint64_t row);
void draw_open_map(const ModalLayout& layout, const Lang& lang, const OpenMapModal& window);

// Opens Save Map As with the scenario's name ("map" without one), focused.
void editor_open_save_as(App& app);
void draw_save_map_as(const ModalLayout& layout, const Lang& lang, const SaveMapAsModal& window);

// The New Map form as it opens.
NewMapModal new_map_form(const Lang& lang);
// Opens New Map with a fresh form, the name field focused.
void editor_new_map_dialog(App& app);
void draw_new_map(const ModalLayout& layout, const Lang& lang, const NewMapModal& window);
// The height scale typed into New Map: its first four digits; 100 when it
// is empty or holds anything else.
std::int32_t new_map_height_scale(std::string_view text);

}  // namespace kelbo::game
