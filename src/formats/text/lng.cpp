#include "formats/text/lng.hpp"

#include <fmt/format.h>

#include "formats/text/latin1.hpp"

namespace kelbo::formats {

namespace {

// White space as Unicode defines it, restricted to what Latin-1 can hold:
// tab to CR, space, NEL (0x85) and no-break space (0xA0).
bool is_space(std::uint8_t b) {
    return (b >= 0x09 && b <= 0x0D) || b == 0x20 || b == 0x85 || b == 0xA0;
}

bool is_digit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}

ByteView trim(ByteView s) {
    while (!s.empty() && is_space(s.front()))
        s = s.subspan(1);
    while (!s.empty() && is_space(s.back()))
        s = s.first(s.size() - 1);
    return s;
}

// The section name of a comment (the text after ";"), or none when its first
// word is not of the form t<Name>_0.
std::optional<std::string> section_marker(ByteView comment) {
    comment = trim(comment);
    std::size_t len = 0;
    while (len < comment.size() && !is_space(comment[len]))
        ++len;
    const ByteView word = comment.first(len);
    if (word.size() < 3 || word.front() != 't' || word[word.size() - 2] != '_' ||
        word.back() != '0')
        return std::nullopt;
    return latin1_to_string(word.subspan(1, word.size() - 3));
}

// Backslash-n is LF, backslash-t is TAB, a backslash before any other byte
// gives that byte, and a final lone backslash stays.
std::string unescape(ByteView s) {
    Bytes out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        std::uint8_t b = s[i];
        if (b == '\\' && i + 1 < s.size()) {
            b = s[++i];
            if (b == 'n')
                b = '\n';
            else if (b == 't')
                b = '\t';
        }
        out.push_back(b);
    }
    return latin1_to_string(out);
}

}  // namespace

std::string LngError::message() const {
    return fmt::format("malformed text entry on line {}", line);
}

std::expected<LngTable, LngError> LngTable::parse(ByteView bytes) {
    LngTable table;
    std::optional<std::string> pending_section;
    std::uint64_t line_no = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        ++line_no;
        std::size_t eol = pos;
        while (eol < bytes.size() && bytes[eol] != '\n')
            ++eol;
        ByteView line = bytes.subspan(pos, eol - pos);
        pos = eol < bytes.size() ? eol + 1 : eol;
        // A CR before the LF is white space and goes with the trim.
        line = trim(line);
        if (line.empty()) continue;
        if (line.front() == ';') {
            if (auto name = section_marker(line.subspan(1))) pending_section = std::move(name);
            continue;
        }

        std::size_t digits = 0;
        std::uint64_t number = 0;
        bool too_big = false;
        while (digits < line.size() && is_digit(line[digits])) {
            number = number * 10 + (line[digits] - '0');
            if (number > 0xFFFFFFFFu) {
                too_big = true;
                number = 0xFFFFFFFFu;  // keep counting digits without overflow
            }
            ++digits;
        }
        if (digits == 0) continue;  // neither an entry nor a comment: ignored
        const ByteView rest = trim(line.subspan(digits));
        if (too_big || rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
            return std::unexpected(LngError{line_no});

        const auto id = static_cast<std::uint32_t>(number);
        if (pending_section) {
            table.sections.push_back({std::move(*pending_section), id});
            pending_section.reset();
        }
        table.texts[id] = unescape(rest.subspan(1, rest.size() - 2));
    }
    return table;
}

std::optional<std::string_view> LngTable::get(std::uint32_t number) const {
    const auto it = texts.find(number);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string_view> LngTable::section_get(std::string_view name,
                                                      std::uint32_t index) const {
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        if (it->name == name) return get(it->base + index);
    return std::nullopt;
}

std::vector<std::uint32_t> LngTable::apply_translation(const Translation& translation) {
    std::vector<std::uint32_t> untranslated;
    for (auto& [number, text] : texts) {
        const auto it = translation.strings.find(number);
        if (it != translation.strings.end())
            text = it->second;
        else
            untranslated.push_back(number);
    }
    return untranslated;
}

}  // namespace kelbo::formats
