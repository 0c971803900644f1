/*
 * Keeps one owner per native handle: release empties the holder, and the destructor closes only
 * what is still held.
 */
#include "net/tcp/socket_ops.hpp"

#include <unistd.h>

// POSIX sockets.
// TODO: a Windows build closes the handle with closesocket.

namespace kelbo::net {

OwnedHandle& OwnedHandle::operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
        // Closes the old handle at the end of this block. Without the self check above,
        // self-assignment would close the handle being kept.
        OwnedHandle old(release());
        handle_ = other.release();
    }
    return *this;
}

OwnedHandle::~OwnedHandle() {
    if (valid()) ::close(handle_);
}

NativeSocket OwnedHandle::release() {
    NativeSocket out = handle_;
    handle_ = invalid_handle();
    return out;
}

bool OwnedHandle::valid() const {
    return handle_ >= 0;
}

NativeSocket OwnedHandle::invalid_handle() {
    return -1;
}

void shutdown_both(asio::ip::tcp::socket& socket) {
    // Receives the error that the other overload would throw.
    asio::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
}

}  // namespace kelbo::net
