#pragma once
// Address texts of the TCP transport: "host:port" in, the standard text of a
// socket address out ("127.0.0.1:4000", "[::1]:4000").

#include <asio/ip/tcp.hpp>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace kelbo::net {

// The socket addresses the system's resolver gives for the text, or the
// resolver's own error text. The host may be a name or an address, an IPv6
// address in brackets; the port is a number.
std::expected<std::vector<asio::ip::tcp::endpoint>, std::string> tcp_resolve(
    std::string_view address);

std::string tcp_endpoint_text(const asio::ip::tcp::endpoint& endpoint);

}  // namespace kelbo::net
