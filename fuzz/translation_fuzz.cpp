// Reads translation files from outside: the bounds check and the TOML reader
// behind it must give a Translation or an error with a message, whatever the
// text, and a text accepted once must be accepted again the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/text/translation.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto t = translation_parse(text);
    if (!t) {
        if (t.error().message().empty()) std::abort();
        return 0;
    }
    if (translation_parse(text) != t) std::abort();
    return 0;
}
