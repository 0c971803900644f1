#pragma once
// What the Save/Load browser holds while it is open: its rows, the selected
// row's preview, the typed name and the message under the list. Plain
// records only, so that the App can keep them without the browser's code.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/gamedir/row_labels.hpp"
#include "game/saves/save_meta.hpp"
#include "game/saves/saves.hpp"

namespace kelbo::game {

// What the browser shows of one save: its metadata, the map's own name when
// it was read from the game file, and its picture (RGB, rows top down).
struct SavePreview {
    std::optional<SaveMeta> meta;
    std::string map_name;
    std::optional<SaveThumbnail> thumbnail;
    friend bool operator==(const SavePreview&, const SavePreview&) = default;
};

struct SavesBrowserState {
    std::optional<std::size_t> selection;  // into entries; none: no row selected
    SavePreview preview;
    std::vector<SaveListEntry> entries;  // in display order
    std::string name;                    // the name field (save mode)
    std::optional<std::string> message;  // under the list
    bool message_is_error = false;
    bool load_mode = true;
    bool delete_armed = false;  // after a first press of Delete
    friend bool operator==(const SavesBrowserState&, const SavesBrowserState&) = default;
};

}  // namespace kelbo::game
