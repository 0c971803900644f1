/*
 * Forwards to the formats library's string encoder, so the test writers convert text through one
 * entry point.
 */
#include "support/latin1.hpp"

#include "formats/text/latin1.hpp"

namespace kelbo::support {

formats::Bytes to_latin1(std::string_view utf8) {
    return formats::string_to_latin1(utf8);
}

}  // namespace kelbo::support
