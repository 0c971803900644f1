/*
 * Creates the App's lobbies and keeps the seat tokens that let a player take a seat again. Hosting
 * and joining build a session from the same settings, speed table and game data, and replace
 * app.lobby only once that session exists. Tokens live in app.seat_tokens, keyed by host address,
 * and are mirrored in a file in the saves folder. A join looks its token up by the address; later,
 * remember_seat_token and follow_host_change file the session's token under the addresses where
 * the game can be reached, and write the file when something changed.
 */
#include "game/app/app_lobby.hpp"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

#include "game/saves/seat_tokens.hpp"
#include "game/saves/write_atomic.hpp"
#include "net/mem/mem_hub.hpp"

namespace kelbo::game {

namespace {

// The sample lobby's game: the clock at the start minute of its setup.
constexpr std::int32_t kSampleStartMinute = 919296000;

// Falls back to the built-in speeds when the data tables cannot be loaded, so a session gets a
// table in either case.
std::array<float, 11> app_speed_table(App& app) {
    if (auto tables = app.load_data_tables()) return (*tables)->speed_factors;
    return BUILTIN_SPEED_FACTORS;
}

// The session receives its own shared copy of the tables, or null when they cannot be loaded.
sim::SharedTables app_game_data(App& app) {
    if (auto tables = app.load_data_tables())
        return std::make_shared<const formats::ExeTables>(**tables);
    return nullptr;
}

// Keeps the token under the address; true when that changed what is kept.
bool keep_seat_token_at(App& app, const std::string& address, const sim::SeatToken& token) {
    // An empty address comes from seat_roster_address when the peer is not in the roster; a token
    // filed under it could not be found by a join.
    if (address.empty()) return false;
    // The bytes are compared so that a token already held counts as no change and spares the
    // callers a write of the file.
    const auto kept = app.seat_tokens.find(address);
    if (kept != app.seat_tokens.end() && std::ranges::equal(kept->second.bytes(), token.bytes()))
        return false;
    app.seat_tokens.insert_or_assign(address, token);
    return true;
}

// Kept with the saves too, so that the seat can be taken back after the
// program was closed; the tokens of the file's other hosts stay.
void store_kept_seat_tokens(App& app) {
    // Without a saves folder the tokens last for this run of the program.
    if (!app.saves_dir) return;
    // The file is read first and this run's tokens are laid over it, so for a host in both the
    // newer token wins.
    SeatTokens all = load_seat_tokens(*app.saves_dir);
    for (const auto& [host, token] : app.seat_tokens)
        all.insert_or_assign(host, token);
    std::error_code made;
    // The error code keeps a failure from throwing; it is not examined, as a folder that is
    // missing makes the store below fail and report it.
    std::filesystem::create_directories(*app.saves_dir, made);
    if (auto stored = store_seat_tokens(*app.saves_dir, all); !stored)
        std::cerr << "cannot keep the seat token: " << stored.error().message() << '\n';
}

// The roster address of the peer, empty when the roster does not hold it.
template <typename Session>
std::string seat_roster_address(const Session& s, std::uint32_t id) {
    const auto found = std::ranges::find(s.peers, id, &net::PeerInfo::id);
    return found == s.peers.end() ? std::string() : found->addr;
}

// The player that becomes host when this one leaves: the lowest other id.
template <typename Session>
std::optional<std::uint32_t> seat_successor(const Session& s) {
    // The first id that is not the local one is the lowest because the roster is in ascending
    // order. With peers 1, 2 and 3 and the local id 1, the result is 2.
    for (const net::PeerInfo& peer : s.peers)  // by ascending id
        if (peer.id != s.local_id) return peer.id;
    return std::nullopt;
}

}  // namespace

net::SessionSettings app_session_settings(const App& app, const std::array<float, 11>& speeds) {
    net::SessionSettings settings = net::SessionSettings::create(
        app.config.network.player_name, app.config.network.identity, speeds);
    if (app.reports_dir) {
        settings.desync_folder = app.reports_dir->string();
        // The writer turns the error of write_atomic into its message text, the form the session
        // settings expect.
        settings.desync_writer = [](const std::string& path,
                                    const std::string& text) -> std::expected<void, std::string> {
            auto written = write_atomic(path, std::string_view(text));
            if (!written) return std::unexpected(written.error().message());
            return {};
        };
    }
    return settings;
}

std::unique_ptr<MpLobby> sample_lobby(App& app, const std::array<float, 11>& speeds,
                                      std::size_t players) {
    sim::World world;
    world.clock = kSampleStartMinute;
    world.game_seed = app.new_game_seed;
    NewGameSettings setup{};
    auto lobby = std::make_unique<MpLobby>(
        mp_host_local(net::MemHub().endpoint("host"), app_session_settings(app, speeds),
                      std::move(world), app_game_data(app), "USA", setup));
    lobby->approvals[1] = true;
    lobby->chat.push_back({"Player 1", "Ready to start!"});
    std::visit(
        [&](auto& s) {
            // Guests are added in ascending id, as seat_successor relies on. With 4 players the
            // ids 2, 3 and 4 are added, of which 2 and 4 approve; with 1 player the loop does not
            // run.
            for (std::uint32_t id = 2; id <= players; ++id) {
                s.peers.push_back(
                    {"Player " + std::to_string(id), "mem:" + std::to_string(id), id, id});
                lobby->approvals[id] = id % 2 == 0;
            }
        },
        lobby->session);
    return lobby;
}

std::expected<void, net::NetError> host_tcp_lobby(App& app, std::optional<std::uint16_t> port,
                                                  sim::World world, std::string region,
                                                  NewGameSettings setup) {
    auto hosted = mp_host_tcp(port.value_or(app.config.network.default_port),
                              app_session_settings(app, app_speed_table(app)), std::move(world),
                              app_game_data(app), std::move(region), setup);
    // On failure the function returns before app.lobby is touched, so an earlier lobby stays.
    if (!hosted) return std::unexpected(hosted.error());
    app.lobby = std::make_unique<MpLobby>(std::move(*hosted));
    return {};
}

// The file is read only when this run has no token for the address. All its entries are then taken
// over with try_emplace, which leaves tokens already in memory as they are.
std::optional<sim::SeatToken> kept_seat_token(App& app, std::string_view address) {
    const std::string key(address);
    // A token granted in an earlier run of the program is in the saves folder.
    if (!app.seat_tokens.contains(key) && app.saves_dir)
        for (auto& [host, kept] : load_seat_tokens(*app.saves_dir))
            app.seat_tokens.try_emplace(host, kept);
    if (auto found = app.seat_tokens.find(key); found != app.seat_tokens.end())
        return found->second;
    return std::nullopt;
}

// The joining side starts from an empty world, and the token is offered only if one was kept for
// exactly this address text.
std::expected<void, net::NetError> join_tcp_lobby(App& app, std::string_view address) {
    auto joined = mp_join_tcp(address, app_session_settings(app, app_speed_table(app)),
                              sim::World{}, app_game_data(app), kept_seat_token(app, address));
    if (!joined) return std::unexpected(joined.error());
    app.lobby = std::make_unique<MpLobby>(std::move(*joined));
    return {};
}

void remember_seat_token(App& app, const std::string& host_address, const MpSession& session) {
    const bool changed = std::visit(
        [&](const auto& s) {
            if (!s.seat_token) return false;
            // The result is combined with |= so that the successor's address is filed even when
            // the first call already reported a change; || would skip it. Both changes then share
            // one write of the file.
            bool kept = keep_seat_token_at(app, host_address, *s.seat_token);
            if (s.is_host())
                if (const auto next = seat_successor(s))
                    kept |= keep_seat_token_at(app, seat_roster_address(s, *next), *s.seat_token);
            return kept;
        },
        session);
    if (changed) store_kept_seat_tokens(app);
}

// A new host missing from the roster yields an empty address, which keep_seat_token_at refuses, so
// nothing is stored.
void follow_host_change(App& app, const MpSession& session) {
    // The new host itself reaches nobody: it keeps its token as before.
    const bool changed = std::visit(
        [&](const auto& s) {
            return !s.is_host() && s.seat_token &&
                   keep_seat_token_at(app, seat_roster_address(s, s.host_id), *s.seat_token);
        },
        session);
    if (changed) store_kept_seat_tokens(app);
}

}  // namespace kelbo::game
