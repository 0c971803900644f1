// Scenario condition texts from outside: splitting into words, looking each
// up and tokenizing the whole text must not crash; a text that tokenizes
// gives one value per token id, a text that does not names a word of it or
// the word that opened one parenthesis too many.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "sim/scenario/tokenize.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::sim;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto words = split_condition_words(text);
    volatile std::int64_t known = 0;
    for (const std::string& w : words) {
        if (w.empty()) std::abort();
        known = known + scenario_token_lookup(w).value_or(-1);
    }
    auto tokens = scenario_tokenize(text);
    if (tokens) {
        if (tokens->ids.size() != tokens->values.size()) std::abort();
        if (tokens->ids.size() != words.size()) std::abort();
    } else if (const auto* unknown = std::get_if<UnknownWord>(&tokens.error())) {
        if (unknown->word.empty()) std::abort();
    } else if (std::get<NestingTooDeep>(tokens.error()).word >= words.size()) {
        std::abort();
    }
    return 0;
}
