#pragma once
// Classic texts are Latin-1: each byte is the character of the same code.

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"

namespace kelbo::formats {

// Every byte becomes one character (UTF-8 encoded in the result).
std::string latin1_to_string(ByteView bytes);

// Typed UTF-8 text as the Latin-1 bytes a classic record holds: characters
// above U+00FF and broken UTF-8 become '?'.
Bytes string_to_latin1(std::string_view utf8);

// A fixed-width classic text field: the bytes up to the first NUL, or the
// whole field when it has none.
ByteView until_nul(ByteView field);

}  // namespace kelbo::formats

namespace kelbo::formats {

// The same, cut to at most `limit` bytes; a cut never splits a character,
// since every character is one byte.
Bytes string_to_latin1(std::string_view text, std::size_t limit);

}  // namespace kelbo::formats
