#pragma once
// The table of the best finished scenarios, kept in hiscore.dat: at most 20
// rows, highest score first. Reading never fails; writing replaces the file
// whole.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/saves/write_atomic.hpp"

namespace kelbo::game {

inline constexpr std::size_t HISCORE_MAX_ROWS = 20;
inline constexpr std::string_view HISCORE_HEADER = "KELBO-HISCORE 1";

struct HiscoreEntry {
    std::string company;
    std::string scenario;
    std::int64_t score = 0;
    std::uint16_t year = 0;
    std::uint8_t medal = 1;  // 1 bronze, 2 silver, 3 gold
    std::uint8_t month = 0;
    friend bool operator==(const HiscoreEntry&, const HiscoreEntry&) = default;
};

using HiscoreTable = std::vector<HiscoreEntry>;

HiscoreTable load_hiscores(const std::filesystem::path& path);
// The table in a file's text: empty unless the first line is the header.
HiscoreTable parse_hiscores(std::string_view text);

// company TAB scenario TAB medal TAB year TAB month TAB score.
std::optional<HiscoreEntry> parse_hiscore_line(std::string_view line);

// Puts the entry below the rows with an equal or higher score; refused
// (false) when that position is 20 or more. Returns the position either way.
std::pair<bool, std::uint64_t> insert_hiscore(HiscoreTable& table, HiscoreEntry entry);

// The file text: the header, then one line per row, LF line ends.
std::string hiscore_text(const HiscoreTable& table);

// Creates the file's folder when the path has one, then writes the text
// through a temporary file and a rename.
std::expected<void, FileError> save_hiscores(const std::filesystem::path& path,
                                             const HiscoreTable& table);

}  // namespace kelbo::game
