#include "net/tcp/socket_ops.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

// POSIX sockets.
// TODO: a Windows build needs these five with WSADuplicateSocket, closesocket
// and SO_SNDTIMEO in milliseconds.

namespace kelbo::net {

OwnedHandle& OwnedHandle::operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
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

std::expected<OwnedHandle, std::string> duplicate_socket(NativeSocket handle) {
    int copy = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return std::unexpected(std::string(std::strerror(errno)));
    return OwnedHandle(copy);
}

void set_send_timeout(NativeSocket handle, std::chrono::seconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count());
    ::setsockopt(handle, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool write_all(NativeSocket handle, formats::ByteView bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(handle, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n >= 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        return false;  // includes the send time-out (EAGAIN)
    }
    return true;
}

void shutdown_both(asio::ip::tcp::socket& socket) {
    asio::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
}

void shutdown_handle(NativeSocket handle) {
    ::shutdown(handle, SHUT_RDWR);
}

}  // namespace kelbo::net
