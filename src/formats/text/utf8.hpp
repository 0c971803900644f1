#pragma once
// Checking UTF-8 text and repairing it. Repair never fails: what cannot be
// read becomes U+FFFD, so that a text shown to a player still shows something.

#include <string>
#include <string_view>

#include "formats/bytes.hpp"

namespace kelbo::formats {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF). Zero bytes are well-formed.
bool is_valid_utf8(std::string_view text);

// The code points of a UTF-8 text; each maximal ill-formed part gives one
// U+FFFD.
std::u32string utf8_decode(std::string_view text);
// UTF-8 of the code points; a surrogate or a value above U+10FFFF gives
// U+FFFD.
std::string utf8_encode(std::u32string_view text);

// The text with each maximal ill-formed part replaced by one U+FFFD; valid
// text comes back as it was.
std::string utf8_lossy(std::string_view text);
std::string utf8_lossy(ByteView bytes);
// The text with each byte that does not start a well-formed sequence replaced
// by one U+FFFD, so a cut sequence gives one U+FFFD per byte.
std::string utf8_lossy_bytewise(std::string_view text);

}  // namespace kelbo::formats
