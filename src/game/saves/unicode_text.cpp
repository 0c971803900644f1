/*
 * Answers questions about characters through ICU and converts text to the form each job needs:
 * UTF-16 for lower-casing, UTF-32 for trimming. Nothing is kept between calls. lower_case and
 * path_utf8 repair broken UTF-8 instead of reporting it.
 */
#include "game/saves/unicode_text.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

namespace kelbo::game {

std::string lower_case(std::string_view text) {
    // From here on a failing ICU step gives back this repaired text in its original case, so
    // callers never see an error.
    const std::string valid = formats::utf8_lossy(text);
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t utf16_len = 0;
    // A first pass without a buffer only measures. ICU reports that as an overflow, and its
    // functions do nothing when handed a failed status, hence the reset before the real call.
    u_strFromUTF8(nullptr, 0, &utf16_len, valid.data(), static_cast<std::int32_t>(valid.size()),
                  &status);
    status = U_ZERO_ERROR;
    std::vector<UChar> utf16(static_cast<std::size_t>(utf16_len) + 1);
    u_strFromUTF8(utf16.data(), static_cast<std::int32_t>(utf16.size()), nullptr, valid.data(),
                  static_cast<std::int32_t>(valid.size()), &status);
    if (U_FAILURE(status)) return valid;

    // Lower-casing can lengthen the text (İ gives i and a combining dot).
    std::vector<UChar> lower(utf16.size() * 3 + 1);
    status = U_ZERO_ERROR;
    const std::int32_t lower_len =
        u_strToLower(lower.data(), static_cast<std::int32_t>(lower.size()), utf16.data(), utf16_len,
                     "", &status);
    if (U_FAILURE(status)) return valid;

    std::int32_t out_len = 0;
    status = U_ZERO_ERROR;
    // Measured first, as above. The string then has exactly the text's length, and the missing
    // room for a terminator is only a warning to ICU.
    u_strToUTF8(nullptr, 0, &out_len, lower.data(), lower_len, &status);
    std::string out(static_cast<std::size_t>(out_len), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), out_len, nullptr, lower.data(), lower_len, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return valid;
    return out;
}

bool is_alphabetic(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_white_space(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool is_upper_case(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE);
}

bool is_lower_case(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE);
}

std::string trim_white_space(std::string_view text) {
    const std::u32string chars = utf8_decode(text);
    // The inner call gives a view into `chars`, so it is encoded while `chars` still lives.
    return utf8_encode(trim_white_space(std::u32string_view(chars)));
}

// The result points into the caller's characters and is empty when all of them are white space.
std::u32string_view trim_white_space(std::u32string_view chars) {
    while (!chars.empty() && is_white_space(chars.front()))
        chars.remove_prefix(1);
    while (!chars.empty() && is_white_space(chars.back()))
        chars.remove_suffix(1);
    return chars;
}

std::filesystem::path path_from_utf8(std::string_view text) {
    // The char8_t string makes the path read the bytes as UTF-8 on Windows too, where plain char
    // would mean the system's code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return formats::utf8_lossy(std::string(text.begin(), text.end()));
}

}  // namespace kelbo::game
