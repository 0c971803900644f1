#pragma once
// Writing text values into the TOML files kelbo keeps (settings, save
// metadata).

#include <string>
#include <string_view>

namespace kelbo::game {

// A TOML basic string of valid UTF-8 text: in double quotes, with quotes,
// backslashes and control characters escaped.
std::string toml_basic_string(std::string_view utf8);

}  // namespace kelbo::game
