#pragma once
// What a map or saved game must pass before the application plays or edits
// it.

#include <expected>
#include <filesystem>

#include "formats/map/map.hpp"
#include "game/app/app_error.hpp"

namespace kelbo::game {

// The checks a map or save must pass before it is played or edited (the
// simulation's record checks), refused naming the file and the record, so
// that the game and the editor open the same files and say the same.
std::expected<void, AppError> check_opened_map(const std::filesystem::path& path,
                                               const formats::Map& map);

}  // namespace kelbo::game
