#pragma once
// A world command together with the seat of the player who issued it: as the
// host queues it for its next batch and as a batch carries it, and, once its
// batch is applied, waiting for the game minute at which it takes effect.

#include <cstdint>

#include "sim/world/command.hpp"

namespace kelbo::net {

struct PendingCommand {
    std::uint32_t seat = 0;
    sim::WorldCommand command;
    friend bool operator==(const PendingCommand&, const PendingCommand&) = default;
};

struct ScheduledCommand {
    sim::WorldCommand command;
    std::uint32_t minute = 0;
    std::uint32_t seat = 0;
    friend bool operator==(const ScheduledCommand&, const ScheduledCommand&) = default;
};

}  // namespace kelbo::net
