#pragma once
// A frame that the reliability layer cannot read. The texts are fixed; the
// player sees them after "malformed message: ".

#include <string>

namespace kelbo::net {

struct ReliableError {
    std::string text;

    std::string message() const { return "malformed message: " + text; }
    bool operator==(const ReliableError&) const = default;
};

inline constexpr const char* kEmptyFrame = "empty frame";
inline constexpr const char* kUnknownFrameTag = "unknown frame tag";
inline constexpr const char* kShortFrame = "short frame";

}  // namespace kelbo::net
