#include "gpu/error.hpp"

namespace kelbo::gpu {

std::string error_text(const Error& error) {
    std::string text = error.message;
    for (const std::string& cause : error.causes) {
        text += ": ";
        text += cause;
    }
    return text;
}

}  // namespace kelbo::gpu
