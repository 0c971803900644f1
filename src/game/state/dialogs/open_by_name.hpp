#pragma once
// The dialogs the windowless mode opens by name ("goals", "file", "news",
// "dialog", "choice", "tool-N", "win-gold", "lose", "dismiss-N", ...).

#include <expected>
#include <string>
#include <string_view>

namespace kelbo::game {

struct App;

// Done when a dialog was opened (or dismissed); refused, with the cause,
// for an unknown name, for a dialog whose kind is not drawn yet, without a
// running game or without what the dialog shows.
std::expected<void, std::string> open_dialog_by_name(App& app, std::string_view name);

}  // namespace kelbo::game
