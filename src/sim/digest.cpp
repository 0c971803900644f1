#include "sim/digest.hpp"

#include "sim/world.hpp"

namespace kelbo::sim {

DailySnapshot DailySnapshot::take(const World& world, const formats::Map*) {
    // TODO: hash the pool sections, the peer list and the rest of the state
    // into the eight digest sections, and keep the normalised save copy when
    // the session asks for it; only the words of the World are filled here.
    DailySnapshot s;
    s.digest.rng = world.seed_word;
    s.digest.clock = static_cast<std::uint32_t>(world.clock);
    s.minute = static_cast<std::uint32_t>(world.clock);
    return s;
}

}  // namespace kelbo::sim
