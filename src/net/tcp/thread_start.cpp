/*
 * Turns the std::system_error that std::thread throws on a failed start into an empty optional.
 */
#include "net/tcp/thread_start.hpp"

#include <system_error>

namespace kelbo::net {

std::optional<std::thread> start_system_thread(ThreadBody body) {
    try {
        return std::thread(std::move(body));
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

}  // namespace kelbo::net
