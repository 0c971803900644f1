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

std::array<float, 11> app_speed_table(App& app) {
    if (auto tables = app.load_data_tables()) return (*tables)->speed_factors;
    return BUILTIN_SPEED_FACTORS;
}

sim::SharedTables app_game_data(App& app) {
    if (auto tables = app.load_data_tables())
        return std::make_shared<const formats::ExeTables>(**tables);
    return nullptr;
}

}  // namespace

net::SessionSettings app_session_settings(const App& app, const std::array<float, 11>& speeds) {
    net::SessionSettings settings = net::SessionSettings::create(
        app.config.network.player_name, app.config.network.identity, speeds);
    if (app.reports_dir) {
        settings.desync_folder = app.reports_dir->string();
        settings.desync_writer = [](const std::string& path,
                                    const std::string& text) -> std::expected<void, std::string> {
            auto written = write_atomic(path, std::string_view(text));
            if (!written) return std::unexpected(written.error().message());
            return {};
        };
    }
    return settings;
}

std::unique_ptr<MpLobby> sample_lobby(App& app, const std::array<float, 11>& speeds) {
    sim::World world;
    world.clock = kSampleStartMinute;
    world.game_seed = app.new_game_seed;
    NewGameSettings setup{};
    auto lobby = std::make_unique<MpLobby>(
        mp_host_local(net::MemHub().endpoint("host"), app_session_settings(app, speeds),
                      std::move(world), app_game_data(app), "USA", setup));
    lobby->approvals[1] = true;
    lobby->chat.push_back({"Player 1", "Ready to start!"});
    return lobby;
}

std::expected<void, net::NetError> host_tcp_lobby(App& app, std::optional<std::uint16_t> port,
                                                  sim::World world, std::string region,
                                                  NewGameSettings setup) {
    auto hosted = mp_host_tcp(port.value_or(app.config.network.default_port),
                              app_session_settings(app, app_speed_table(app)), std::move(world),
                              app_game_data(app), std::move(region), setup);
    if (!hosted) return std::unexpected(hosted.error());
    app.lobby = std::make_unique<MpLobby>(std::move(*hosted));
    return {};
}

std::expected<void, net::NetError> join_tcp_lobby(App& app, std::string_view address) {
    std::optional<sim::SeatToken> token;
    // A token granted in an earlier run of the program is in the saves folder.
    if (!app.seat_tokens.contains(std::string(address)) && app.saves_dir)
        for (auto& [host, kept] : load_seat_tokens(*app.saves_dir))
            app.seat_tokens.try_emplace(host, kept);
    if (auto found = app.seat_tokens.find(std::string(address)); found != app.seat_tokens.end())
        token = found->second;
    auto joined = mp_join_tcp(address, app_session_settings(app, app_speed_table(app)),
                              sim::World{}, app_game_data(app), std::move(token));
    if (!joined) return std::unexpected(joined.error());
    app.lobby = std::make_unique<MpLobby>(std::move(*joined));
    return {};
}

void remember_seat_token(App& app, const std::string& host_address, const MpSession& session) {
    const bool changed = std::visit(
        [&](const auto& s) {
            if (s.is_host() || !s.seat_token) return false;
            const auto kept = app.seat_tokens.find(host_address);
            if (kept != app.seat_tokens.end() &&
                std::ranges::equal(kept->second.bytes(), s.seat_token->bytes()))
                return false;
            app.seat_tokens.insert_or_assign(host_address, *s.seat_token);
            return true;
        },
        session);
    if (!changed || !app.saves_dir) return;
    // Kept with the saves too, so that the seat can be taken back after the
    // program was closed; the tokens of the file's other hosts stay.
    SeatTokens all = load_seat_tokens(*app.saves_dir);
    for (const auto& [host, token] : app.seat_tokens)
        all.insert_or_assign(host, token);
    std::error_code made;
    std::filesystem::create_directories(*app.saves_dir, made);
    if (auto stored = store_seat_tokens(*app.saves_dir, all); !stored)
        std::cerr << "cannot keep the seat token: " << stored.error().message() << '\n';
}

}  // namespace kelbo::game
