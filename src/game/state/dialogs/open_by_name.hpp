#pragma once
// The dialogs the windowless mode opens by name ("goals", "file", "news",
// "dialog", "choice", "tool-N", "win-gold", "lose", "dismiss-N", ...).

#include <string_view>

namespace kelbo::game {

struct App;

// True when a dialog was opened (or dismissed); false for an unknown name,
// for a dialog whose kind is not drawn yet and without a running game.
bool open_dialog_by_name(App& app, std::string_view name);

}  // namespace kelbo::game
