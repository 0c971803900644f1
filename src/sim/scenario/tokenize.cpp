/*
 * Turns the text of a condition into token ids with a value beside each. A cursor moves through
 * the text one word at a time; scenario_tokenize looks each word up in the token table first,
 * tries it as a number second, and gives up at the first word that is neither. Both lists grow
 * together, one entry each per word, so an index means the same token in both.
 */
#include "sim/scenario/tokenize.hpp"

#include "formats/text/ascii.hpp"
#include "formats/text/latin1.hpp"
#include "sim/scenario/tokens.hpp"

namespace kelbo::sim {

namespace {

bool is_blank(char c) {
    return c == 9 || c == 10 || c == 13 || c == 32;
}
bool is_single(char c) {
    return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/';
}
bool is_comparison(char c) {
    return c == '<' || c == '=' || c == '>' || c == '!';
}
bool ends_plain_word(char c) {
    return c == 0 || is_blank(c) || is_single(c) || is_comparison(c);
}

// A written number: decimal, or hexadecimal after an X while nothing but
// zeros came before it. Arithmetic wraps in 32 bits.
std::optional<std::int32_t> parse_number(std::string_view word) {
    // There is no sign here: "-5" arrives as the words "-" and "5". "0X1F" gives 31, a lone "X"
    // gives 0, and 4294967295 wraps to -1.
    std::uint32_t v = 0;
    std::uint32_t base = 10;
    for (char c : word) {
        if (c >= '0' && c <= '9') {
            v = v * base + static_cast<std::uint32_t>(c - '0');
        } else if ((c == 'X' || c == 'x') && v == 0 && base == 10) {
            base = 16;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            v = v * 16 + static_cast<std::uint32_t>(c - 'A' + 10);
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            v = v * 16 + static_cast<std::uint32_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(v);
}

// The word at or after `at`, moving `at` past it; empty at the end of the
// text.
std::string_view next_word(std::string_view text, std::size_t& at) {
    std::size_t i = at;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    // Jumping to the end on a zero byte makes later calls with the same cursor return empty too.
    if (i >= text.size() || text[i] == 0) {
        at = text.size();
        return {};
    }
    const std::size_t start = i;
    if (is_single(text[i])) {
        ++i;
    } else if (is_comparison(text[i])) {
        // The whole run is one word, so ">=" is found in the table while "==" is refused as
        // unknown.
        while (i < text.size() && is_comparison(text[i]))
            ++i;
    } else {
        while (i < text.size() && !ends_plain_word(text[i]))
            ++i;
    }
    at = i;
    return text.substr(start, i - start);
}

}  // namespace

std::vector<std::string> split_condition_words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    for (std::string_view w = next_word(text, at); !w.empty(); w = next_word(text, at))
        words.emplace_back(w);
    return words;
}

std::optional<std::int32_t> scenario_token_lookup(std::string_view word) {
    for (std::size_t id = 0; id < SCENARIO_TOKENS.size(); ++id) {
        const ScenarioToken& t = SCENARIO_TOKENS[id];
        // Without the test for an empty alternate, an empty word would match the first row that
        // has no second spelling.
        if (formats::equal_ignoring_ascii_case(word, t.name) ||
            (!t.alternate.empty() && formats::equal_ignoring_ascii_case(word, t.alternate)))
            return static_cast<std::int32_t>(id);
    }
    return std::nullopt;
}

std::expected<TokenLists, TokenizeError> scenario_tokenize(std::string_view text) {
    TokenLists out;
    std::size_t open = 0;
    std::size_t at = 0;
    for (std::string_view word = next_word(text, at); !word.empty(); word = next_word(text, at)) {
        // The 258th parenthesis open at once is refused. Each earlier word stored one id, so the
        // size of ids is the number of words before it.
        if (word == "(" && ++open > CONDITION_MAX_OPEN)
            return std::unexpected(NestingTooDeep{out.ids.size()});
        // An unmatched ")" is still stored as a token, but must not take the unsigned count below
        // zero.
        if (word == ")" && open > 0) --open;
        if (auto id = scenario_token_lookup(word)) {
            out.ids.push_back(*id);
            out.values.push_back(0);
        } else if (auto v = parse_number(word)) {
            out.ids.push_back(TOKEN_CONSTANT);
            out.values.push_back(*v);
        } else {
            const auto* b = reinterpret_cast<const std::uint8_t*>(word.data());
            return std::unexpected(UnknownWord{formats::latin1_to_string({b, word.size()})});
        }
    }
    return out;
}

}  // namespace kelbo::sim
