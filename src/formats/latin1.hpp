#pragma once
// Classic texts are Latin-1: each byte is the character of the same code.

#include <string>

#include "formats/bytes.hpp"

namespace kelbo::formats {

// Every byte becomes one character (UTF-8 encoded in the result).
std::string latin1_to_string(ByteView bytes);

// A fixed-width classic text field: the bytes up to the first NUL, or the
// whole field when it has none.
ByteView until_nul(ByteView field);

}  // namespace kelbo::formats
