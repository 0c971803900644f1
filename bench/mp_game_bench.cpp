// One frame of a running network game's pump: eight seats linked over the
// in-memory hub, the overlay full of chat lines, the session polled and the
// seats refreshed from its roster.

#include <benchmark/benchmark.h>

#include "game/state/mp/mp_game.hpp"
#include "hub_host.hpp"

namespace {

using namespace kelbo;

constexpr std::uint32_t kPumpSeats = 8;

void BM_GamePumpEightSeatsFullOverlay(benchmark::State& state) {
    bench::HubHost hub;
    if (!hub.open(kPumpSeats)) {
        state.SkipWithError("cannot connect over the hub");
        return;
    }
    sim::World world;
    game::MpGame mp =
        game::mp_game_from_lobby(game::MpLobby{.session = std::move(*hub.host)}, world);
    std::uint64_t now = 0;
    for (auto _ : state) {
        while (mp.chat_lines.size() < game::MP_CHAT_LINES)
            game::mp_push_chat_line(mp, "p2", "a line of chat as long as players type them");
        now += 16;
        benchmark::DoNotOptimize(game::mp_game_pump(mp, now, 16.0f));
        // Nobody answers: what the seats were sent is dropped unread.
        state.PauseTiming();
        hub.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GamePumpEightSeatsFullOverlay);

}  // namespace
