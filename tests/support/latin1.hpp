#pragma once
// Encoding test texts as the classic files hold them.

#include <string_view>

#include "formats/bytes.hpp"

namespace kelbo::support {

// UTF-8 text as Latin-1 bytes; characters above U+00FF (and broken UTF-8)
// become '?'.
formats::Bytes to_latin1(std::string_view utf8);

}  // namespace kelbo::support
