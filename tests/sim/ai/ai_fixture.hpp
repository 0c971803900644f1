#pragma once
// A small world for the computer players' tests: the construction world
// with helpers for the view, the state block, personas and clock minutes.

#include <cstdint>
#include <string>

#include "build_fixture.hpp"
#include "sim/ai/turn.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/rng.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim::testing {

inline constexpr std::uint32_t PERSONA_VA = 0x551E8B;

// Minute of day 28 of a month of a year, as the month end sees it.
inline std::int32_t month_end(std::int32_t year, std::int32_t month) {
    return year * 483840 + (month - 1) * 40320 + 27 * 1440 + 23 * 60 + 59;
}

// How many generator steps lead from one word to the other (at most 1000).
inline std::uint32_t draws_between(std::uint32_t before, std::uint32_t after) {
    std::uint32_t draws = 0;
    for (std::uint32_t s = before; s != after && draws < 1000; ++draws)
        GameRng::step(s);
    return draws;
}

struct AiWorld : BuildWorld {
    explicit AiWorld(const test::DataImageBuilder& data = build_data())
        : BuildWorld(16, 12, data) {}
    AiWorld(std::uint32_t w, std::uint32_t h, const test::DataImageBuilder& data)
        : BuildWorld(w, h, data) {}

    void state(std::size_t i, std::uint8_t v) { map().state[i] = v; }
    std::uint64_t count(const std::string& step) const {
        return world.sim->step_counters.count(step);
    }
    template <typename Layout>
    formats::Bytes record_of(std::int32_t id) {
        return *pool_get(map().pool(Layout::pool), static_cast<std::uint64_t>(id));
    }
    // Runs f over a view opened at the minute; the view is closed after.
    template <typename F>
    auto at(std::int32_t minute, F f) {
        TrainStepView view = TrainStepView::open(sim(), world, minute);
        struct Closer {
            TrainStepView& v;
            Sim& s;
            ~Closer() { v.close(s); }
        } closer{view, sim()};
        return f(view);
    }
};

}  // namespace kelbo::sim::testing
