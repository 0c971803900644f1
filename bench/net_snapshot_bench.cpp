// A late joiner's snapshot of a 512 x 512 game: the host makes it from its
// World, encodes it and sends it over loopback TCP; the joiner's side drains
// the frame, decodes it and rebuilds the World from it as its session does.

#include <benchmark/benchmark.h>

#include <memory>

#include "formats/map/map.hpp"
#include "net/session.hpp"
#include "sim/network/seats.hpp"
#include "sim/saves/snapshot.hpp"
#include "support/map_image_builder.hpp"

namespace {

using namespace kelbo;

// Puts a synthetic world into a host session set directly to in-game, then connects it to a bare
// transport that stands for the joiner. Each pass carries one snapshot through make_snapshot,
// encode, send, drain, decode, from_snapshot and set_session, and starts the next only when that
// is done, so the time is that of the full trip. The connection must be up and the joiner's frame
// cap raised before the first send. A failed step ends the benchmark through SkipWithError.
constexpr std::uint32_t kSnapshotSide = 512;

sim::World snapshot_bench_world(const sim::SharedTables& tables) {
    support::MapImageBuilder b(formats::MAP_VERSION_2348, kSnapshotSide, kSnapshotSide);
    std::vector<formats::Tile> tiles(std::size_t{kSnapshotSide} * kSnapshotSide);
    // The cast keeps the low eight bits, so the bytes differ between tiles and within one: tile
    // 40, byte 2 gives 280 + 26 = 306, stored as 50.
    for (std::size_t i = 0; i < tiles.size(); ++i)
        for (std::size_t k = 0; k < formats::TILE_SIZE; ++k)
            tiles[i].bytes[k] = static_cast<std::uint8_t>(i * 7 + k * 13);
    b.tiles(std::move(tiles));
    for (std::uint32_t s = 1; s < 100; ++s)
        b.train(s, 4, 8, /*route_flag=*/0);
    for (std::uint32_t s = 1; s < 40; ++s)
        b.record(formats::MapPool::Persons, s);
    for (std::uint32_t s = 1; s < 200; ++s)
        b.record(formats::MapPool::Stations, s);
    auto map = formats::Map::parse(b.build());
    sim::World world = sim::World::from_loaded(*map, tables, 1);
    // The joiner's number 2 here is used again in make_snapshot and set_session; keep the three in
    // step.
    sim::set_peers(world, {{"host", 1, 1}, {"two", 2, 1}}, 1);
    return world;
}

void BM_JoinSnapshotOverLoopback(benchmark::State& state) {
    const sim::SharedTables tables = std::make_shared<formats::ExeTables>();
    // Port 0 lets the system choose a free port, which is why the address to connect to is read
    // back with local_addr.
    auto host_end = net::TcpTransport::open("127.0.0.1:0");
    auto joiner_end = net::TcpTransport::open("127.0.0.1:0");
    if (!host_end || !joiner_end) {
        state.SkipWithError("cannot open on 127.0.0.1");
        return;
    }
    const std::string joiner_addr = joiner_end->local_addr();
    auto host =
        net::TcpSession::new_host({}, std::move(*host_end), snapshot_bench_world(tables), tables);
    host.state = net::SessionState::InGame;
    auto conn = host.transport.connect(joiner_addr);
    if (!conn) {
        state.SkipWithError("cannot connect");
        return;
    }
    net::ConnId at_joiner = 0;
    // connect returned the host's id for the link; the joiner's end has its own, learned from the
    // first event it drains. Zero serves as "not known yet".
    while (at_joiner == 0)
        for (const auto& e : joiner_end->drain())
            at_joiner = e.id;
    // A snapshot holds 262,144 tiles, so the limit on incoming frames is raised as far as 32 bits
    // go before one is sent.
    joiner_end->set_frame_cap(at_joiner, 0xFFFF'FFFF);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const net::NetMessage message{host.make_snapshot(net::SnapshotKind::Join, 2, host.peers)};
        const formats::Bytes encoded = message.encode();
        bytes = encoded.size();
        host.transport.send(*conn, encoded);
        std::optional<formats::Bytes> frame;
        // One drain may return nothing or events of other kinds, so it is repeated until a frame
        // turns up.
        while (!frame)
            for (auto& e : joiner_end->drain())
                if (e.kind == net::TransportEvent::Kind::Frame) frame = std::move(e.bytes);
        auto decoded = net::NetMessage::decode(*frame);
        if (!decoded) {
            state.SkipWithError("the snapshot does not decode");
            return;
        }
        // This reference points into decoded, which must therefore stay alive until set_session
        // has run.
        const auto& record = *std::get<net::msg::Snapshot>(decoded->value).record;
        auto world = sim::from_snapshot(record.world, tables);
        if (!world) {
            state.SkipWithError(("the snapshot does not load: " + world.error()).c_str());
            return;
        }
        sim::set_session(*world, record.world, 2);
        benchmark::DoNotOptimize(world->clock);
    }
    state.counters["snapshot_bytes"] = static_cast<double>(bytes);
    // bytes is the size from the last pass; multiplying it by the passes holds because nothing
    // here advances the host's world between them.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_JoinSnapshotOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
