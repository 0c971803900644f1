#pragma once
// One row of a front-end list: a map of the game folder or a saved game.

#include <cstdint>
#include <filesystem>
#include <string>

namespace kelbo::game {

enum class FrontEndEntryKind : std::uint8_t { MapFile = 0, OriginalSave = 1, OwnSave = 2 };

struct FrontEndListEntry {
    std::filesystem::path path;  // the file's full path
    std::string name;            // the text shown
    FrontEndEntryKind kind = FrontEndEntryKind::MapFile;
    friend bool operator==(const FrontEndListEntry&, const FrontEndListEntry&) = default;
};

}  // namespace kelbo::game
