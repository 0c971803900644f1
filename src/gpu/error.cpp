/*
 * Flattens an error into one line, causes in stored order: "a" with causes "b" and "c" gives "a:
 * b: c".
 */
#include "gpu/error.hpp"

#include <fmt/format.h>

#include <iterator>

namespace kelbo::gpu {

std::string error_text(const Error& error) {
    std::string text = error.message;
    for (const std::string& cause : error.causes) {
        fmt::format_to(std::back_inserter(text), ": {}", cause);
    }
    return text;
}

}  // namespace kelbo::gpu
