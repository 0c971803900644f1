#pragma once
// Saving a game under a name outside the Save/Load browser, as the windowless
// mode's save does.

#include <expected>
#include <string>

#include "game/app/app.hpp"
#include "game/app/app_error.hpp"

namespace kelbo::game {

// Saves the running game under the name; the saved file's path, or why not.
std::expected<std::string, AppError> save_to_path(App& app, const std::string& name);

}  // namespace kelbo::game
