#pragma once
// The row texts of the two saved-game lists: the front end's load screens
// and the Save/Load browser.

#include <span>
#include <string>
#include <vector>

#include "game/gamedir/front_end_entry.hpp"
#include "game/saves/saves.hpp"

namespace kelbo::game {

struct Lang;

// A saved game of this program reads "<name>  (saved)"; any other row its name.
std::vector<std::string> saved_game_row_labels(std::span<const FrontEndListEntry> rows,
                                               const Lang& lang);

// One entry of the Save/Load browser: a saved game, and whether it lies in
// the classic game's games folder.
struct SaveListEntry {
    SaveEntry save;
    bool original = false;
    friend bool operator==(const SaveListEntry&, const SaveListEntry&) = default;
};

// The stem, then two spaces and the tag "(original)", "(quick)" or "(auto)"
// when it has one. The kind comes from the metadata, else from the stem.
std::vector<std::string> save_browser_labels(std::span<const SaveListEntry> entries,
                                             const Lang& lang);

}  // namespace kelbo::game
