#pragma once
// The speed-record message box asks what to call the record setter: the box
// carries a text field for the name, takes the typed keys while it is on top
// and renames the train through the construction commands, so a network
// game renames it on every computer alike.

#include <cstdint>
#include <optional>
#include <string>

#include "game/settings/key_names.hpp"
#include "game/state/dialogs/dialog.hpp"

namespace kelbo::game {

struct App;
struct Lang;

// The box for the train `train` that set a record of `speed` mph; its OK
// button names the train with what was typed.
MessageBoxDialog record_setter_dialog(const Lang& lang, std::int32_t speed, std::uint32_t train);

// Whether the message box has the record setter's name field.
bool is_record_setter_dialog(const Dialog& d);
bool is_record_setter_dialog(const MessageBoxDialog& d);

// Typing, Backspace, Enter (names the train) and Escape (keeps its name) on
// the record setter's box when it is on top; true when the key was taken.
bool record_setter_key(App& app, KeyCode key, const std::optional<std::string>& text);

// Renames the train; an empty name keeps the one it has. A refusal is told
// on the status line.
void name_record_setter(App& app, std::uint32_t train, const std::string& name);

}  // namespace kelbo::game
