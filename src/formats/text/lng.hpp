#pragma once
// LNG text files: the classic game's numbered texts (default2.lng), Latin-1,
// one entry a line as a decimal number and a quoted text, with comment lines
// that may open a named section of consecutive numbers.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/text/translation.hpp"

namespace kelbo::formats {

struct LngSection {
    std::string name;
    std::uint32_t base = 0;  // the number of the first entry after the marker
    friend bool operator==(const LngSection&, const LngSection&) = default;
};

// The first malformed line of an LNG file, counted from 1.
struct LngError {
    std::uint64_t line = 0;

    std::string message() const;
    friend bool operator==(const LngError&, const LngError&) = default;
};

struct LngTable {
    std::vector<LngSection> sections;  // in file order
    std::map<std::uint32_t, std::string> texts;

    static std::expected<LngTable, LngError> parse(ByteView bytes);

    std::optional<std::string_view> get(std::uint32_t number) const;

    // The text numbered base + index (wrapping) of the last section named
    // exactly `name`; none when there is no such section or text.
    std::optional<std::string_view> section_get(std::string_view name, std::uint32_t index) const;

    // Replaces every text the translation's [strings] has; returns the
    // numbers it lacks, ascending. Numbers only the translation has are not
    // added.
    std::vector<std::uint32_t> apply_translation(const Translation& translation);

    friend bool operator==(const LngTable&, const LngTable&) = default;
};

}  // namespace kelbo::formats
