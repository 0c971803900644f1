#pragma once
// The in-memory transport: endpoints of one process that reach each other by
// name through a shared hub. Everything the hub holds sits behind one lock,
// taken for the whole of each operation, so endpoints may be used from any
// thread.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "formats/bytes.hpp"
#include "net/codec/net_error.hpp"
#include "net/tcp/transport_event.hpp"

namespace kelbo::net {

struct MemHubState;
class MemEndpoint;

// A handle of a hub; copies share it, and the hub lives as long as its last
// handle or endpoint.
class MemHub {
  public:
    // A new hub: no endpoints, no connections, nothing queued.
    MemHub();

    // Registers "mem:" followed by the name. A name registered twice is
    // shared by both endpoints, with everything addressed to it.
    MemEndpoint endpoint(std::string_view name) const;

  private:
    std::shared_ptr<MemHubState> state_;
};

class MemEndpoint {
  public:
    // The target is named in full, "mem:" included, as its local_addr gives it.
    std::expected<ConnId, NetError> connect(std::string_view target);
    // Queues the frame for the other end; unknown ids do nothing.
    void send(ConnId id, formats::ByteView payload);
    // Ends the connection; the other end gets Closed at its next drain, after
    // the frames already queued for it.
    void close(ConnId id);
    // The events addressed to this endpoint, in the order they were queued.
    TransportEvents drain();
    std::string local_addr() const { return name_; }
    // The hub hands over frames of any length: there is no cap to set. The
    // session is written once over both transports and sets one on TCP.
    void set_frame_cap(ConnId /*id*/, std::uint32_t /*cap*/) {}

  private:
    friend class MemHub;
    MemEndpoint(std::string name, std::shared_ptr<MemHubState> hub)
        : name_(std::move(name)), hub_(std::move(hub)) {}

    std::string name_;
    std::shared_ptr<MemHubState> hub_;
};

}  // namespace kelbo::net
