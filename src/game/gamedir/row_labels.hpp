#pragma once
// The row texts of the two saved-game lists: the front end's load screens
// and the Save/Load browser.

#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The details of a saved game, "Caption: value" each, as both load lists
// show them: the scenario (the metadata's, else the map's own name), then
// from the metadata the company, the game date, the cash and the time of
// saving (without metadata the file's time), and for a classic game's save
// its source. `entry` is the selected row, when there is one.
std::vector<std::string> save_detail_rows(const Lang& lang, const std::optional<SaveMeta>& meta,
                                          std::string_view map_name, const SaveListEntry* entry);

}  // namespace kelbo::game
