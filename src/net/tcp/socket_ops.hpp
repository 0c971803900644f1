#pragma once
// A native socket handle that closes itself, and a shutdown that changes
// nothing when it fails.

#include <asio/ip/tcp.hpp>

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

// Shuts the connection down both ways; a failure changes nothing.
void shutdown_both(asio::ip::tcp::socket& socket);

}  // namespace kelbo::net
