#pragma once
// Why a transport could not open an endpoint or a connection. The text is
// built at run time (an address, the system's own words); the player sees it
// after "transport: ".

#include <string>

namespace kelbo::net {

struct TransportError {
    std::string text;

    std::string message() const { return "transport: " + text; }
    bool operator==(const TransportError&) const = default;
};

}  // namespace kelbo::net
