#pragma once
// UTF-8 to scalar values and back, for shaping and for cutting texts on whole
// characters. Bad input never fails: each maximal ill-formed part becomes one
// U+FFFD, as a text shown to a player should still show something.

#include <string>
#include <string_view>

namespace kelbo::ui {

std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view text);

}  // namespace kelbo::ui
