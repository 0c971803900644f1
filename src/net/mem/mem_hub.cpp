/*
 * Carries transport events between named endpoints of one process through shared state. A
 * connection is stored in links twice, once from either end, so send and close can look up the
 * other end from their own name and id. Events wait in one queue for the whole hub until their
 * addressee drains it.
 */
#include "net/mem/mem_hub.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace kelbo::net {

namespace {

constexpr std::string_view kMemPrefix = "mem:";

// One end of a connection: the endpoint's name and its id for it.
using MemEnd = std::pair<std::string, ConnId>;

struct QueuedEvent {
    std::string to;
    TransportEvent event;
};

}  // namespace

struct MemHubState {
    std::mutex lock;
    std::set<std::string, std::less<>> endpoints;
    // Both directions of every connection.
    std::map<MemEnd, MemEnd> links;
    std::deque<QueuedEvent> queue;
    // Counts up by two per connection and is not reset, so an id is not reused when its connection
    // closes.
    ConnId next_id = 1;
};

MemHub::MemHub() : state_(std::make_shared<MemHubState>()) {}

MemEndpoint MemHub::endpoint(std::string_view name) const {
    std::string full = std::string(kMemPrefix) + std::string(name);
    std::lock_guard guard(state_->lock);
    state_->endpoints.insert(full);
    return MemEndpoint(std::move(full), state_);
}

std::expected<ConnId, NetError> MemEndpoint::connect(std::string_view target) {
    std::lock_guard guard(hub_->lock);
    auto found = hub_->endpoints.find(target);
    if (found == hub_->endpoints.end())
        return std::unexpected(NetError::transport("no route to " + std::string(target)));
    // Each connection takes two ids in a row: ours, then the target's.
    const ConnId own = hub_->next_id;
    // The first connection of a new hub gives the caller id 1 and the target id 2; the next one
    // gives 3 and 4.
    const ConnId theirs = own + 1;
    hub_->next_id += 2;
    hub_->links.insert_or_assign(MemEnd{name_, own}, MemEnd{*found, theirs});
    hub_->links.insert_or_assign(MemEnd{*found, theirs}, MemEnd{name_, own});
    hub_->queue.push_back({*found, TransportEvent::connected(theirs)});
    return own;
}

void MemEndpoint::send(ConnId id, formats::ByteView payload) {
    std::lock_guard guard(hub_->lock);
    auto link = hub_->links.find(MemEnd{name_, id});
    if (link == hub_->links.end()) return;
    const auto& [other, other_id] = link->second;
    hub_->queue.push_back(
        {other, TransportEvent::frame(other_id, formats::Bytes(payload.begin(), payload.end()))});
}

void MemEndpoint::close(ConnId id) {
    std::lock_guard guard(hub_->lock);
    auto link = hub_->links.find(MemEnd{name_, id});
    if (link == hub_->links.end()) return;
    // Copied before the erase, which destroys the entry it is read from. Both directions go
    // together, so a later send from either end finds no link.
    MemEnd other = link->second;
    hub_->links.erase(link);
    hub_->links.erase(other);
    hub_->queue.push_back({other.first, TransportEvent::closed(other.second)});
}

TransportEvents MemEndpoint::drain() {
    std::lock_guard guard(hub_->lock);
    TransportEvents out;
    // Events for other endpoints are kept in their old order and become the new queue.
    std::deque<QueuedEvent> rest;
    for (auto& queued : hub_->queue) {
        if (queued.to == name_)
            out.push_back(std::move(queued.event));
        else
            rest.push_back(std::move(queued));
    }
    hub_->queue.swap(rest);
    return out;
}

}  // namespace kelbo::net
