#pragma once
// The monthly state check of a network game: the digest of the simulation
// state and, when kept, a normalised copy of the save.

#include <cstdint>
#include <optional>

#include "formats/map/map.hpp"

namespace kelbo::sim {

struct World;

struct StateDigest {
    std::uint32_t rng = 0;
    std::uint32_t clock = 0;
    std::uint64_t roster = 0;
    std::uint64_t companies = 0;
    std::uint64_t persons = 0;
    std::uint64_t trains = 0;
    std::uint64_t industries = 0;
    std::uint64_t stations = 0;
    std::uint64_t other = 0;
    friend bool operator==(const StateDigest&, const StateDigest&) = default;
};

struct DailySnapshot {
    StateDigest digest;
    std::optional<formats::Map> save;
    std::uint32_t minute = 0;

    // The state check of this moment; `map` is the Sim's map, none without a
    // Sim.
    static DailySnapshot take(const World& world, const formats::Map* map);
};

}  // namespace kelbo::sim
