// A join snapshot whose save is arbitrary bytes: from_snapshot must give a
// World or an error text without crashing. A World it accepts must snapshot
// again, and a peer that joins from such a snapshot and a peer that joins
// from that peer's snapshot must check the same state. Run for a while, the
// World's save must still load.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "driver/install_tables.hpp"
#include "driver/save_reread.hpp"
#include "sim/network/seats.hpp"
#include "sim/network/state_digest.hpp"
#include "sim/saves/snapshot.hpp"

namespace {

using namespace kelbo::sim;

StateDigest digest_of(const World& w) {
    return compute_state_digest(w, w.sim ? &w.sim->map : nullptr);
}

World rejoin(const World& host, const SharedTables& tables, std::uint32_t local) {
    const WorldSnapshot snap = to_snapshot(host);
    auto world = from_snapshot(snap, tables);
    if (!world) std::abort();
    set_session(*world, snap, local);
    return std::move(*world);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SharedTables& tables = kelbo::fuzz::install_tables();
    WorldSnapshot snap;
    snap.save.assign(data, data + size);
    snap.peers = {{"a", 2, 1}, {"b", 1, 1}};
    snap.clock = 1000;
    auto world = from_snapshot(snap, tables);
    if (!world) {
        if (size != 0 && world.error().empty()) std::abort();
        return 0;
    }
    set_session(*world, snap, 1);
    assign_seats(*world);
    (void)digest_of(*world);

    const World second = rejoin(*world, tables, 2);
    const World third = rejoin(second, tables, 1);
    if (digest_of(second) != digest_of(third)) std::abort();
    world->advance(2000);
    kelbo::fuzz::require_save_reads_back(*world, tables);
    return 0;
}
