/*
 * Blocks a reader while too many of its bytes wait unread. Each admitted frame must be released
 * with the same n, so that both sides compute the same cost.
 */
#include "net/tcp/tcp_incoming.hpp"

namespace kelbo::net {

bool tcp_inflow_admit(TcpInflow& inflow, std::size_t n) {
    const std::size_t cost = n + kTcpInflowFrameCost;
    std::unique_lock lock(inflow.mutex);
    inflow.room.wait(lock, [&] {
        // With nothing waiting, a frame of any size passes; one over the limit would otherwise
        // wait forever.
        return inflow.stop || inflow.waiting == 0 || inflow.waiting + cost <= kTcpInflowLimit;
    });
    if (inflow.stop) return false;
    inflow.waiting += cost;
    return true;
}

void tcp_inflow_release(TcpInflow& inflow, std::size_t n) {
    {
        std::lock_guard lock(inflow.mutex);
        const std::size_t cost = n + kTcpInflowFrameCost;
        // Clamped at zero, as the unsigned subtraction would wrap.
        inflow.waiting = inflow.waiting >= cost ? inflow.waiting - cost : 0;
    }
    inflow.room.notify_one();
}

void tcp_inflow_stop(TcpInflow& inflow) {
    {
        std::lock_guard lock(inflow.mutex);
        inflow.stop = true;
    }
    inflow.room.notify_one();
}

}  // namespace kelbo::net
