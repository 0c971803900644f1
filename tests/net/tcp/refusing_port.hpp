#pragma once
// A port on this machine where a connect is refused, and stays refused for
// as long as the test holds it.

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <string>

namespace kelbo::net::fixtures {

// The system chooses the port and the socket keeps it bound without ever
// listening, so a connect to 127.0.0.1 there finds no listener. A port that
// was only taken and let go could meanwhile be listened on by a test running
// beside this one, or be picked as a connect's own port and answer it.
// While the socket holds the port, no bind to port 0 and no connect takes it;
// it shares the port (reuse_address), so the test itself may still listen
// there on purpose, and after that listener closes the port refuses again.
struct RefusingPort {
    asio::io_context context;
    asio::ip::tcp::socket socket{context};

    RefusingPort() {
        socket.open(asio::ip::tcp::v4());
        socket.set_option(asio::socket_base::reuse_address(true));
        socket.bind({asio::ip::address_v4::loopback(), 0});
    }
    std::uint16_t port() const { return socket.local_endpoint().port(); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port()); }
};

}  // namespace kelbo::net::fixtures
