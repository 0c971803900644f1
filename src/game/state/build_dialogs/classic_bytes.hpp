#pragma once
// Small readers of classic bytes the station dialogs and the windowless
// previews share: a little-endian word that may run past its buffer, and a
// Latin-1 text between two positions.

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/bytes.hpp"

namespace kelbo::game {

// The little-endian value of the four bytes from `index` on; each byte past
// the end reads as 0.
std::uint32_t read_u32_le_padded(formats::ByteView bytes, std::size_t index);

// The bytes from `start` up to `end` (not included) as text, ending early at
// a NUL or at the buffer's end; each byte is the character of its Latin-1
// code.
std::string latin1_text_range(formats::ByteView buffer, std::size_t start, std::size_t end);

}  // namespace kelbo::game
