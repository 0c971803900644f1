#pragma once
// Replacing the condition of a stored scenario rule, and the texts of the
// classic data image that such replacements come from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/exe/data_image.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

// Rule n (counted from 1) gets the condition `text`: its token lists, token
// count and scope words are rebuilt from the text. Nothing changes when n is
// 0 or past the last rule, or when the text does not tokenize. A text that
// tokenizes is plain ASCII, so its bytes are stored as they are, with one
// zero byte after them.
void rule_set_condition(std::vector<formats::Rule>& rules, std::uint64_t n, std::string_view text);

// The text from a classic address up to its first zero byte, decoded from
// Latin-1; none when no zero byte comes before the end of the image.
std::optional<std::string> data_image_text(const formats::DataImage& image, std::uint32_t va);

}  // namespace kelbo::sim
