#pragma once
// ASCII letter case and blanks, for the names, keywords and file endings that
// are matched regardless of case or of blanks around them. Only 'A'..'Z' and
// the six ASCII blanks are touched: every other byte, UTF-8 included, stays as
// it is, and no locale is consulted.

#include <algorithm>
#include <string>
#include <string_view>

namespace kelbo::formats {

// 'A'..'Z' lower-cased; every other byte as it is.
constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text with 'A'..'Z' lower-cased.
inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

// Equal length, and equal bytes once 'A'..'Z' are lower-cased in both.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

// Space, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool is_ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text without ASCII blanks at either end.
constexpr std::string_view trim_ascii_space(std::string_view s) {
    while (!s.empty() && is_ascii_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_ascii_space(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace kelbo::formats
