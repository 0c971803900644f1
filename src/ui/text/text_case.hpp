#pragma once
// Upper-casing of texts drawn in capitals: full Unicode case mapping, so a
// text may grow (a sharp s becomes "SS"). Invalid UTF-8 sequences become
// U+FFFD.

#include <string>
#include <string_view>

namespace kelbo::ui {

std::string to_upper_text(std::string_view utf8);

}  // namespace kelbo::ui
