/*
 * Reads numbers and text from raw byte buffers, cutting each range to the buffer's size.
 */
#include "game/state/build_dialogs/classic_bytes.hpp"

#include <algorithm>

#include "formats/text/latin1.hpp"

namespace kelbo::game {

std::uint32_t read_u32_le_padded(formats::ByteView bytes, std::size_t index) {
    std::uint32_t value = 0;
    // Comparing k with the bytes left avoids overflow in index + k; bytes 01 02 03 read from index
    // 1 give 0x0302.
    for (std::size_t k = 0; k < 4; ++k)
        if (index < bytes.size() && k < bytes.size() - index)
            value |= static_cast<std::uint32_t>(bytes[index + k]) << (8 * k);
    return value;
}

std::string latin1_text_range(formats::ByteView buffer, std::size_t start, std::size_t end) {
    end = std::min(end, buffer.size());
    if (start >= end) return {};
    return formats::latin1_to_string(formats::until_nul(buffer.subspan(start, end - start)));
}

}  // namespace kelbo::game
