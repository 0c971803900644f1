#pragma once
// The five-character codes that open the rows of the classic executable's
// car table, which the map scenes use to name their sprites.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/exe/data_image.hpp"
#include "formats/exe/exe.hpp"

namespace kelbo::game {

// Appends the code of each record in [first, end): its five bytes read as
// UTF-8 (invalid sequences become U+FFFD, zero bytes kept), or the empty
// text when the bytes do not lie in one section's file data.
void read_exe_record_codes(const formats::ExeImage& exe, std::uint32_t first, std::uint32_t end,
                           std::vector<std::string>& codes);

}  // namespace kelbo::game
