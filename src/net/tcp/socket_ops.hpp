#pragma once
// The few socket operations asio does not offer: a second handle of one
// socket, a send time-out, a write that gives up when that time-out passes
// (asio's own blocking write would wait again for room without end) and a
// shutdown on a native handle.

#include <asio/ip/tcp.hpp>
#include <chrono>
#include <expected>
#include <string>

#include "formats/bytes.hpp"

namespace kelbo::net {

using NativeSocket = asio::ip::tcp::socket::native_handle_type;

// A native socket handle that is closed when dropped unless released.
class OwnedHandle {
  public:
    OwnedHandle() = default;
    explicit OwnedHandle(NativeSocket handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept;
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle();

    NativeSocket get() const { return handle_; }
    NativeSocket release();
    bool valid() const;

  private:
    NativeSocket handle_ = invalid_handle();
    static NativeSocket invalid_handle();
};

// A second handle of the same socket, or the system's error text.
std::expected<OwnedHandle, std::string> duplicate_socket(NativeSocket handle);

// A blocking send that finds no room for this long fails instead.
void set_send_timeout(NativeSocket handle, std::chrono::seconds timeout);

// Writes all of the bytes on a blocking socket, continuing partial writes and
// repeating interrupted ones. False when a write fails or times out.
bool write_all(NativeSocket handle, formats::ByteView bytes);

// Shuts the connection down both ways; a failure changes nothing.
void shutdown_both(asio::ip::tcp::socket& socket);
// The same on a native handle (a thread's own handle of the socket).
void shutdown_handle(NativeSocket handle);

}  // namespace kelbo::net
