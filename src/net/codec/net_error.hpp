#pragma once
// The one error type of multiplayer: what went wrong, by kind, with its text.
// The session, the transports and the front end show an error only through
// `message()`.

#include <cstdint>
#include <string>
#include <string_view>

namespace kelbo::net {

struct NetError {
    enum class Kind : std::uint8_t {
        Malformed,  // bytes that are no message; a fixed text of the codec
        Transport,  // a connection failed; the transport's own text
        Refused,    // the other side or the session said no
        Other,      // a fixed text shown as it is
    };
    Kind kind = Kind::Other;
    std::string text;

    static NetError malformed(std::string_view text) {
        return {Kind::Malformed, std::string(text)};
    }
    static NetError transport(std::string text) { return {Kind::Transport, std::move(text)}; }
    static NetError refused(std::string text) { return {Kind::Refused, std::move(text)}; }
    static NetError other(std::string text) { return {Kind::Other, std::move(text)}; }

    // "malformed message: ", "transport: " or "refused: " before the text;
    // an Other error is its text alone.
    std::string message() const;

    friend bool operator==(const NetError&, const NetError&) = default;
};

}  // namespace kelbo::net
