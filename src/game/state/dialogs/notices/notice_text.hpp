#pragma once
// The one-paragraph text of a notice: the event history's body (its first
// paragraph the headline) and the body of several pop-ups.

#include <string>

#include "game/state/dialogs/notices/notice.hpp"

namespace kelbo::game {

struct App;

// Never fails: missing classic texts give the English defaults, missing
// records "-", and outside a running game with its classic data every name
// is empty.
std::string notice_text(const App& app, const Notice& notice);

}  // namespace kelbo::game
