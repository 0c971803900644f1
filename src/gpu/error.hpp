#pragma once

#include <string>
#include <vector>

namespace kelbo::gpu {

// A failure of the GL layer: what could not be done, then why, outermost first.
struct Error {
    std::string message;
    std::vector<std::string> causes;
};

// The message and each cause joined by ": ", as warnings and exit reasons show it.
std::string error_text(const Error& error);

}  // namespace kelbo::gpu
