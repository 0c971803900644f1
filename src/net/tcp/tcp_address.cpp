/*
 * Turns address text into endpoints and endpoints back into text. The text is split and its port
 * checked before the resolver is asked, so malformed input fails without a lookup.
 */
#include "net/tcp/tcp_address.hpp"

#include <fmt/format.h>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <charconv>

namespace kelbo::net {

namespace {

constexpr const char* kInvalidAddress = "invalid socket address";

}  // namespace

std::expected<std::vector<asio::ip::tcp::endpoint>, std::string> tcp_resolve(
    std::string_view address) {
    // The last colon splits host from port, since an IPv6 host has colons itself: "[::1]:4000"
    // gives "[::1]" and "4000", and the brackets come off below.
    auto colon = address.rfind(':');
    if (colon == std::string_view::npos) return std::unexpected(kInvalidAddress);
    std::string_view host = address.substr(0, colon);
    std::string_view port = address.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    unsigned number = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), number);
    // from_chars stops at the first non-digit, so "80x" is caught by the end check; 65536 parses
    // but is over the port range.
    if (host.empty() || port.empty() || ec != std::errc() || end != port.data() + port.size() ||
        number > 65535)
        return std::unexpected(kInvalidAddress);

    // This resolve call blocks until it has an answer, so the context needs no run.
    asio::io_context context;
    asio::ip::tcp::resolver resolver(context);
    asio::error_code error;
    auto results = resolver.resolve(std::string(host), std::string(port),
                                    asio::ip::tcp::resolver::numeric_service, error);
    if (error) return std::unexpected(error.message());
    std::vector<asio::ip::tcp::endpoint> out;
    for (const auto& entry : results)
        out.push_back(entry.endpoint());
    return out;
}

std::string tcp_endpoint_text(const asio::ip::tcp::endpoint& endpoint) {
    const auto address = endpoint.address();
    // The brackets keep the address's colons apart from the port's, as tcp_resolve expects.
    if (address.is_v6()) return fmt::format("[{}]:{}", address.to_string(), endpoint.port());
    return fmt::format("{}:{}", address.to_string(), endpoint.port());
}

}  // namespace kelbo::net
