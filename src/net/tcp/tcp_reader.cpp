/*
 * Turns the byte stream of one connection into Frame events followed by one Closed. Each round
 * reads a header, checks the announced length before taking memory for the payload, reads the
 * payload and has the inflow admit it before sending. Any failure ends the loop, and with it the
 * reading.
 */
#include "net/tcp/tcp_reader.hpp"

#include <algorithm>
#include <asio/io_context.hpp>
#include <asio/read.hpp>

#include "net/tcp/detached_thread.hpp"
#include "net/tcp/tcp_frame.hpp"

namespace kelbo::net {

namespace {

// Reads N bytes in chunks of at most kTcpReadChunk. The buffer grows with what
// arrived (doubling, never past N), so a peer announcing a long frame and
// sending little costs little.
std::optional<formats::Bytes> read_tcp_payload(asio::ip::tcp::socket& socket, std::uint32_t n) {
    formats::Bytes payload;
    asio::error_code error;
    // A length of 0 skips the loop and gives an empty payload, which still counts as a frame.
    while (payload.size() < n) {
        const std::size_t old = payload.size();
        const std::size_t chunk = std::min<std::size_t>(kTcpReadChunk, n - old);
        // For n of five chunks the reserved sizes are 1, 2, 4 and then 5 chunks, not 8.
        if (payload.capacity() < old + chunk)
            payload.reserve(
                std::min<std::size_t>(n, std::max(2 * payload.capacity(), old + chunk)));
        payload.resize(old + chunk);
        asio::read(socket, asio::buffer(payload.data() + old, chunk), error);
        if (error) return std::nullopt;
    }
    return payload;
}

}  // namespace

void tcp_reader_loop(TcpReaderStart start) {
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    asio::error_code error;
    socket.assign(start.protocol, start.handle.get(), error);
    // Released only once the socket has taken it, so exactly one of the two closes it.
    if (!error) start.handle.release();
    while (!error) {
        std::uint8_t header[TcpFrame::kHeader];
        asio::read(socket, asio::buffer(header), error);
        if (error) break;
        const std::uint32_t n = TcpFrame::length(header);
        // The cap is loaded anew for each frame, so a change applies from the next header on.
        if (n > std::min(start.cap->load(), kTcpFrameMax)) break;
        auto payload = read_tcp_payload(socket, n);
        if (!payload || !tcp_inflow_admit(*start.inflow, payload->size())) break;
        TcpIncoming frame;
        frame.kind = TcpIncoming::Kind::Frame;
        frame.id = start.id;
        frame.inflow = start.inflow;
        frame.bytes = std::move(*payload);
        if (!start.events.send(std::move(frame))) break;
    }
    // A failed assign arrives here too, so the owner still gets a Closed.
    TcpIncoming closed;
    closed.kind = TcpIncoming::Kind::Closed;
    closed.id = start.id;
    start.events.send(std::move(closed));
}

bool start_tcp_reader(const ThreadStarter& starter, TcpReaderStart start) {
    return start_detached(
        starter, [start = std::move(start)]() mutable { tcp_reader_loop(std::move(start)); });
}

}  // namespace kelbo::net
