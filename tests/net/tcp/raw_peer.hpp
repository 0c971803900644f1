#pragma once
// A peer that speaks raw bytes on 127.0.0.1, for what a transport must
// survive from the other side: lengths it refuses, a reader that stops.

#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/tcp/tcp_transport.hpp"

namespace kelbo::net::fixtures {

// A transport listening on a port the kernel chose on 127.0.0.1.
inline TcpTransport open_loopback_transport() {
    auto opened = TcpTransport::open("127.0.0.1:0");
    EXPECT_TRUE(opened.has_value()) << opened.error().text;
    return std::move(*opened);
}

inline std::uint16_t port_of(std::string_view address) {
    return static_cast<std::uint16_t>(
        std::stoul(std::string(address.substr(address.rfind(':') + 1))));
}

inline asio::ip::tcp::endpoint loopback(std::uint16_t port) {
    return {asio::ip::make_address("127.0.0.1"), port};
}

// The loopback address 127.0.0.`last`: every address of 127/8 reaches this
// computer, so one test can speak from many.
inline asio::ip::address loopback_host(std::uint8_t last) {
    return asio::ip::make_address_v4(asio::ip::address_v4::uint_type{0x7f000000u} | last);
}

// Connects the socket from 127.0.0.`last`; false when the connect failed.
inline bool connect_from(asio::ip::tcp::socket& socket, std::uint8_t last,
                         std::string_view address) {
    asio::error_code error;
    socket.open(asio::ip::tcp::v4(), error);
    if (!error) socket.bind({loopback_host(last), 0}, error);
    if (!error) socket.connect(loopback(port_of(address)), error);
    return !error;
}

struct RawPeer {
    asio::io_context context;
    asio::ip::tcp::socket socket{context};

    void connect(std::string_view address) { socket.connect(loopback(port_of(address))); }
    // Connects from 127.0.0.`last`; false when the connect failed.
    bool connect_from(std::uint8_t last, std::string_view address) {
        return fixtures::connect_from(socket, last, address);
    }
    void write(const std::vector<std::uint8_t>& bytes) { asio::write(socket, asio::buffer(bytes)); }
    void write_length(std::uint32_t n) {
        std::vector<std::uint8_t> header{
            static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
        write(header);
    }
    // True when the other side ends the connection within the limit; bytes
    // that arrive before the end are skipped.
    bool sees_end(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char scratch[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd entry{socket.native_handle(), POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
            const auto n = ::recv(socket.native_handle(), scratch, sizeof scratch, 0);
            if (n <= 0) return true;
        }
    }
};

}  // namespace kelbo::net::fixtures
