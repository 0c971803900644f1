/*
 * Turns the score table into tab-separated text and back. Loading reads a size-limited file,
 * checks its header, drops rows that do not parse, then sorts and trims the rest; saving builds
 * the whole text and hands it to write_atomic. Insertion works on the table in memory and relies
 * on the descending order that parsing leaves.
 */
#include "game/saves/hiscore.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "game/saves/decimal.hpp"
#include "game/saves/text_file.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {

namespace fs = std::filesystem;

namespace {

// A hand-made file of this size is not a table of 20 rows.
constexpr std::size_t HISCORE_MAX_BYTES = std::size_t{1} << 20;

// Control characters (C0, DEL, C1) become spaces so that a row stays one
// line of six fields.
std::string field_text(std::string_view raw) {
    // Works on code points, not bytes: a byte from 0x80 to 0x9F can be part of an ordinary
    // letter's encoding. A tab left in a company name would give the row seven fields, and
    // parse_hiscore_line would refuse it.
    std::u32string chars = utf8_decode(raw);
    for (char32_t& c : chars)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = U' ';
    return utf8_encode(chars);
}

// Keeps empty parts, so n separators give n + 1 parts and even an empty text gives one;
// parse_hiscores relies on that when it takes the first line. The parts are views into the text
// and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

std::optional<HiscoreEntry> parse_hiscore_line(std::string_view line) {
    const std::vector<std::string_view> f = split(line, '\t');
    if (f.size() != 6) return std::nullopt;
    const auto medal = parse_decimal<std::uint8_t>(f[2]);
    const auto year = parse_decimal<std::uint16_t>(f[3]);
    const auto month = parse_decimal<std::uint8_t>(f[4]);
    const auto score = parse_decimal<std::int64_t>(f[5]);
    if (!medal || !year || !month || !score) return std::nullopt;
    if (*medal < 1 || *medal > 3) return std::nullopt;
    return HiscoreEntry{std::string(f[0]), std::string(f[1]), *score, *year, *medal, *month};
}

HiscoreTable load_hiscores(const fs::path& path) {
    const auto text = read_utf8_file(path, HISCORE_MAX_BYTES);
    if (!text) return {};
    return parse_hiscores(*text);
}

HiscoreTable parse_hiscores(std::string_view text) {
    if (!is_valid_utf8(text)) return {};
    std::vector<std::string_view> lines = split(text, '\n');
    for (std::string_view& line : lines)
        if (line.ends_with('\r')) line.remove_suffix(1);
    if (lines.front() != HISCORE_HEADER) return {};
    HiscoreTable table;
    // The empty part after the last line end does not parse and is skipped like a bad row.
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (auto entry = parse_hiscore_line(lines[i])) table.push_back(std::move(*entry));
    // Stable, so rows of equal score keep their order in the file.
    std::stable_sort(table.begin(), table.end(), [](const HiscoreEntry& a, const HiscoreEntry& b) {
        return a.score > b.score;
    });
    if (table.size() > HISCORE_MAX_ROWS) table.resize(HISCORE_MAX_ROWS);
    return table;
}

// Needs the table sorted highest first. With scores 900, 700, 700, 400 a new 700 stops at the 400
// and gets position 3. In a full table without a lower score the position is 20, which is refused.
std::pair<bool, std::uint64_t> insert_hiscore(HiscoreTable& table, HiscoreEntry entry) {
    const auto at = std::find_if(table.begin(), table.end(),
                                 [&](const HiscoreEntry& row) { return row.score < entry.score; });
    const auto position = static_cast<std::uint64_t>(at - table.begin());
    if (position >= HISCORE_MAX_ROWS) return {false, position};
    table.insert(at, std::move(entry));
    if (table.size() > HISCORE_MAX_ROWS) table.resize(HISCORE_MAX_ROWS);
    return {true, position};
}

std::string hiscore_text(const HiscoreTable& table) {
    std::string text = std::string(HISCORE_HEADER) + "\n";
    for (const HiscoreEntry& e : table)
        text += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\n", field_text(e.company),
                            field_text(e.scenario), e.medal, e.year, e.month, e.score);
    return text;
}

std::expected<void, FileError> save_hiscores(const fs::path& path, const HiscoreTable& table) {
    // A bare file name lies in the current folder: there is nothing to create.
    if (const fs::path parent = path.parent_path(); !parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) return std::unexpected(FileError{path_utf8(parent), ec.message()});
    }
    return write_atomic(path, std::string_view(hiscore_text(table)));
}

}  // namespace kelbo::game
