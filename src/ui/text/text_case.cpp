/*
 * Upper-cases UTF-8 text by way of ICU's UTF-16 strings.
 */
#include "ui/text/text_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace kelbo::ui {

std::string to_upper_text(std::string_view utf8) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    // The root locale keeps the result independent of the system language; a Turkish one would
    // turn i into a dotted capital.
    text.toUpper(icu::Locale::getRoot());
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace kelbo::ui
