#pragma once
// Text from outside (a translation file's contents or name) as it goes into
// a diagnostic line: each diagnostic stays one line, and no control sequence
// from a file reaches the terminal.

#include <string>
#include <string_view>

namespace kelbo::game {

// The text with its control characters written as escapes: \n, \r and \t
// by name, the other C0 controls and DEL as \xNN, the C1 controls (UTF-8
// C2 80..C2 9F) as \u00NN. Everything else is kept byte for byte.
std::string diagnostic_text(std::string_view text);

}  // namespace kelbo::game
