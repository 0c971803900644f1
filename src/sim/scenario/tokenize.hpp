#pragma once
// Splitting a scenario condition into words and words into tokens.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelbo::sim {

// The two parallel lists a rule stores: token ids and a value per token.
struct TokenLists {
    std::vector<std::int32_t> ids;
    std::vector<std::int32_t> values;
    friend bool operator==(const TokenLists&, const TokenLists&) = default;
};

// A word that is neither a token nor a number.
struct UnknownWord {
    std::string word;
    friend bool operator==(const UnknownWord&, const UnknownWord&) = default;
};

// The evaluator nests at most this many parenthesised lists. A function's
// number and a class operator sit in parentheses of their own, which nest no
// list, so a text may hold one parenthesis more open at once; beyond that it
// is refused while it is scanned, before its tokens are stored.
inline constexpr std::size_t CONDITION_MAX_NESTING = 256;
inline constexpr std::size_t CONDITION_MAX_OPEN = CONDITION_MAX_NESTING + 1;

// A text with more than CONDITION_MAX_OPEN parentheses open at once.
struct NestingTooDeep {
    std::size_t word = 0;  // the words before the one opening too many
    friend bool operator==(const NestingTooDeep&, const NestingTooDeep&) = default;
};

using TokenizeError = std::variant<UnknownWord, NestingTooDeep>;

// The words of a condition's bytes: blanks (9, 10, 13, 32) separate words,
// each of ( ) * + - / is a word of its own, a run of < = > ! is one word, and
// a zero byte ends the text.
std::vector<std::string> split_condition_words(std::string_view text);

// The first token id whose name or alternate name matches the word.
std::optional<std::int32_t> scenario_token_lookup(std::string_view word);

// Token ids with value 0 for words of the table, id 90 with the number for
// decimal or X-prefixed hexadecimal numbers (32-bit, wrapping); the first
// other word, or the first parenthesis open too deep, fails the whole text.
// The words are read one at a time: nothing but the tokens is stored.
std::expected<TokenLists, TokenizeError> scenario_tokenize(std::string_view text);

}  // namespace kelbo::sim
