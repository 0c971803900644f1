/*
 * Carries out the multiplayer widgets' commands on the one lobby held in app.lobby.
 * multiplayer_menu_command admits the known ids, clears the last failure text, offers the id to
 * the host's commands, then to the profile's, then to its own switch, and rebuilds the UI. Hosting
 * turns a map into a World, opens the TCP lobby around it and records how many humans the map can
 * seat; the World is made again at the start for the players then present. The connect prompt and
 * the profile editor also live in the lobby, so opening either makes a local placeholder when
 * there is none.
 */
#include "game/state/menus/multiplayer/mp_menu.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "formats/text/ascii.hpp"
#include "game/app/app_lobby.hpp"
#include "game/gamedir/listing.hpp"
#include "game/gamedir/map_preview.hpp"
#include "game/options/options_actions.hpp"
#include "game/saves/read_file.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/lang.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/mp/mp_game.hpp"
#include "net/mem/mem_hub.hpp"
#include "net/session_hello.hpp"

namespace kelbo::game {
namespace {

constexpr std::uint64_t kMaxComputers = 8;
// The modulus of the portrait number, which therefore stays within 0 to 40 both when the editor
// opens and when it steps.
constexpr std::uint8_t kPortraits = 41;
constexpr std::int32_t kEmptyWorldMinute = 919296000;

// The Medium preset every new TCP lobby starts with.
NewGameSettings mp_medium() {
    // These values agree with the Medium row of the presets in mp_set_preset; change both
    // together, or choosing Medium in the lobby would differ from the starting setup.
    return NewGameSettings{.computer_players = 0,
                           .human_revenue_pct = 0,
                           .computer_revenue_pct = 0,
                           .difficulty = DifficultyPreset::Medium,
                           .financial_model = ModelLevel::Advanced,
                           .industrial_model = ModelLevel::Advanced,
                           .sandbox = false};
}

// The World of a lobby without a usable map: the placeholder's, and a hosted game's when no map
// could be started. All three random seeds start from the app's new-game seed.
sim::World mp_empty_world(const App& app) {
    sim::World world;
    world.clock = kEmptyWorldMinute;
    world.seed_word = world.crt_rng = world.game_seed = app.new_game_seed;
    world.speed = world.saved_speed = 3;
    return world;
}

// The new game of a map file for the lobby setup, with a human seat for
// each of `players` (as many as the map has room for) and the setup's
// extra computer players.
struct MpMapGame {
    sim::World world;
    std::uint64_t room = 0;    // the human players the map can seat
    std::uint64_t seated = 0;  // the human players the world seats
};

// None when the file cannot be read or started.
std::optional<MpMapGame> mp_map_world(App& app, const FrontEndListEntry& entry,
                                      const NewGameSettings& setup, std::uint64_t players) {
    // Every step that can fail returns none before anything of the app or lobby is changed, so
    // callers can try a map and keep what they had.
    auto bytes = read_file(entry.path, map_file_max_bytes());
    if (!bytes) return std::nullopt;
    auto read = read_map_preview(*bytes);
    if (!read || !read->map) return std::nullopt;
    auto tables = app.load_data_tables();
    if (!tables) return std::nullopt;
    // The World takes shared ownership of its tables, so it gets a copy of its own. The personas
    // are built from this copy too, which is why it is moved away only in the last statement,
    // after their last use.
    auto shared = std::make_shared<const formats::ExeTables>(**tables);
    formats::Map map = std::move(*read->map);
    std::uint32_t rng = app.new_game_seed;
    const sim::PersonaSource personas{shared->data_image, persona_texts(app.lang)};
    // The room is measured before mp_seat_players is handed the same map, and the game is started
    // from the map after seating.
    const std::uint64_t room = mp_map_room(map, personas);
    const MpSeating seating = mp_seat_players(map, players, setup.computer_players, personas, rng);
    auto game = mp_start_game(setup, map, entry.name, std::nullopt, app.new_game_seed);
    return MpMapGame{sim::World::new_game(map, game, std::move(shared), app.new_game_seed), room,
                     seating.humans};
}

// The lobby admits no more players than its map can seat, and says why to
// one it turns away.
void mp_set_room(MpLobby& lobby, std::uint64_t room) {
    // The number is kept twice: lobby.room for the checks made here, and the session's settings
    // for turning players away. Set it through this function so that the two agree.
    lobby.room = room;
    std::visit(
        [&](auto& s) {
            s.settings.max_players = room;
            s.settings.full_text = mp_room_text(room);
        },
        lobby.session);
}

std::uint64_t mp_lobby_players(const MpLobby& lobby) {
    return std::visit([](const auto& s) { return s.peers.size(); }, lobby.session);
}

// The host's World is made again from its map just before the start, under
// the setup as the players approved it and with a seat for each of them:
// the one made when the lobby opened knew neither. False, with the map's
// room on the status line, when the map cannot seat every player.
bool mp_renew_start_world(App& app, MpLobby& lobby) {
    // A lobby without a map, or whose map can no longer be read, starts with the World it already
    // has.
    if (!lobby.map) return true;
    const std::uint64_t players = mp_lobby_players(lobby);
    auto made = mp_map_world(app, *lobby.map, lobby.setup, players);
    if (!made) return true;
    // The room is refreshed even when the start is then refused, so the lobby's limit matches the
    // map as just read.
    mp_set_room(lobby, made->room);
    if (made->seated < players) {
        lobby.status = mp_room_text(made->room);
        return false;
    }
    std::visit([&](auto& s) { s.world() = std::move(made->world); }, lobby.session);
    return true;
}

// The failure stays in sight until the next multiplayer command.
void mp_show_failure(App& app, const std::string& text) {
    if (FrontEndState* fe = app.front_end()) fe->pending_message = text;
    if (app.lobby) app.lobby->status = text;
}

bool mp_is_host(const MpLobby& lobby) {
    return std::visit([](const auto& s) { return s.is_host(); }, lobby.session);
}

// A lobby on this computer for the prompt and the profile before any game.
MpLobby& mp_placeholder(App& app) {
    // An existing lobby is returned untouched, so opening a prompt does not disturb a running
    // session. A new one sits on an in-memory endpoint, not on TCP.
    if (!app.lobby) {
        app.lobby = std::make_unique<MpLobby>(mp_host_local(
            net::MemHub().endpoint("host"), app_session_settings(app, BUILTIN_SPEED_FACTORS),
            mp_empty_world(app), nullptr, "Lobby", mp_medium()));
    }
    return *app.lobby;
}

// Expects an id from 15020 to 15024, as mp_host_command ensures; the id less 15020 is the table
// index. So 15022 gives row 2: Hard, both models Expert, human revenue -10 and computer revenue
// 10.
void mp_set_preset(MpLobby& lobby, std::uint32_t id) {
    struct Preset {
        DifficultyPreset difficulty;
        ModelLevel level;
        std::int32_t human, computer;
    };
    static constexpr std::array<Preset, 4> presets = {{
        {DifficultyPreset::Easy, ModelLevel::Basic, 20, -10},
        {DifficultyPreset::Medium, ModelLevel::Advanced, 0, 0},
        {DifficultyPreset::Hard, ModelLevel::Expert, -10, 10},
        {DifficultyPreset::Expert, ModelLevel::Expert, -20, 20},
    }};
    NewGameSettings& s = lobby.setup;
    // Custom changes only the label and leaves the models and percentages as they stand, as a
    // starting point. No preset touches the computer players or the sandbox flag.
    if (id == 15024) {
        s.difficulty = DifficultyPreset::Custom;
        return;
    }
    const Preset& p = presets[id - 15020];
    s.difficulty = p.difficulty;
    s.financial_model = s.industrial_model = p.level;
    s.human_revenue_pct = p.human;
    s.computer_revenue_pct = p.computer;
}

// The host's map choice: the map after the lobby's in the single-player
// setup's list (the installation's maps, then the player's own), by its
// name; a map that cannot be started is passed over.
void mp_choose_map(App& app, MpLobby& lobby) {
    const std::vector<FrontEndListEntry> rows = setup_map_rows(app.game_dir, app.saves_dir);
    // Without a map, or with one no longer listed, the search starts at the first row.
    std::size_t next = 0;
    if (lobby.map)
        if (const auto at = std::ranges::find(rows, lobby.map->path, &FrontEndListEntry::path);
            at != rows.end())
            next = static_cast<std::size_t>(at - rows.begin()) + 1;
    // Goes round the list once at most: with five rows and the lobby on the last, next is 5 and 5
    // % 5 gives row 0. The current map comes last, so it is chosen again if no other can be
    // started. An empty list, or one with no usable map, changes nothing.
    for (std::size_t tried = 0; tried < rows.size(); ++tried) {
        const FrontEndListEntry& entry = rows[(next + tried) % rows.size()];
        // One seat is enough to try the map, since mp_renew_start_world makes the World again for
        // the real number of players.
        auto made = mp_map_world(app, entry, lobby.setup, 1);
        if (!made) continue;
        std::visit([&](auto& s) { s.world() = std::move(made->world); }, lobby.session);
        mp_set_room(lobby, made->room);
        lobby.region = entry.name;
        lobby.map = entry;
        return;
    }
}

// True means that the id belongs to the host's commands, even when this player is not the host and
// nothing was done; the caller then looks no further. Each change of the setup is followed by
// mp_setup_changed.
bool mp_host_command(App& app, std::uint32_t id) {
    MpLobby* lobby = app.lobby.get();
    const bool host = lobby && mp_is_host(*lobby);
    if (id == 15016) {
        if (host) {
            mp_choose_map(app, *lobby);
            mp_setup_changed(*lobby);
        }
    } else if (id >= 15020 && id <= 15024) {
        if (host) {
            mp_set_preset(*lobby, id);
            mp_setup_changed(*lobby);
        }
    } else if (id == 15050 || id == 15051) {
        if (host) {
            std::uint64_t& n = lobby->setup.computer_players;
            // The count stays within 0 to 8. Zero is tested before subtracting because the number
            // is unsigned and would wrap to a huge value.
            n = id == 15050 ? std::min(n + 1, kMaxComputers) : (n == 0 ? 0 : n - 1);
            mp_setup_changed(*lobby);
        }
    } else if (id == 15013) {
        // The order matters: the cheap checks come first, and the World is made again only once
        // everyone has approved and fits. The session starts last, on that new World.
        if (host && mp_all_approved(*lobby) && mp_lobby_seats_all(*lobby) &&
            mp_renew_start_world(app, *lobby))
            (void)mp_session_start(*lobby);
    } else if (id >= MP_KICK_FIRST && id < MP_KICK_FIRST + MP_KICK_ROWS) {
        // The row's player as the roster holds it now.
        if (host) {
            // A row past the end of the roster gives no seat, so a press on a row whose player has
            // just left kicks nobody.
            const auto seat = std::visit(
                [&](const auto& s) -> std::optional<std::uint32_t> {
                    const std::size_t row = id - MP_KICK_FIRST;
                    if (row >= s.peers.size()) return std::nullopt;
                    return s.peers[row].id;
                },
                lobby->session);
            if (seat) mp_kick(*lobby, *seat);
        }
    } else {
        return false;
    }
    return true;
}

bool mp_profile_command(App& app, std::uint32_t id) {
    MpLobby* lobby = app.lobby.get();
    switch (id) {
        case 15005:
            open_character_profile(app);
            break;
        case MP_PROFILE_OK_ID:
            // A profile without a name is not kept.
            if (lobby && lobby->profile && !trim_white_space(lobby->profile->name).empty()) {
                // The profile is moved out before the editor is closed, since the reset destroys
                // it. Only now do the edits reach the config, which is then queued for saving.
                ProfileEditor p = std::move(*lobby->profile);
                lobby->profile.reset();
                app.config.network.player_name = std::move(p.name);
                app.config.network.player_description = std::move(p.description);
                app.config.network.player_portrait = p.portrait;
                queue_config_save(app);
            }
            break;
        case MP_PROFILE_CANCEL_ID:
            if (lobby) lobby->profile.reset();
            break;
        case 15008:
        case 15009:
            if (lobby && lobby->profile) {
                std::uint8_t& n = lobby->profile->portrait;
                // Steps round the 41 portraits. Back adds 40 instead of subtracting 1, so the sum
                // stays positive: 0 becomes 40 % 41 = 40, and forward from 40 becomes 41 % 41 = 0.
                n = static_cast<std::uint8_t>(
                    (n % kPortraits + (id == 15008 ? kPortraits - 1 : 1)) % kPortraits);
            }
            break;
        default:
            return false;
    }
    return true;
}

void mp_in_game_send(App& app) {
    GameSession* g = app.game();
    if (!g || !g->mp) return;
    MpGame& mp = *g->mp;
    // The typed line is taken and cleared in one step. A blank line is not sent but still closes
    // the chat, and without a session the line is only shown here.
    const std::string line = std::exchange(mp.chat_line, {});
    if (!trim_white_space(line).empty()) {
        if (mp.session) mp_send_chat(*mp.session, line);
        mp_push_chat_line(mp, app.config.network.player_name, line);
    }
    mp.chat_open = false;
}

}  // namespace

bool mp_lobby_seats_all(const MpLobby& lobby) {
    // No recorded room means no limit from a map.
    return !lobby.room || mp_lobby_players(lobby) <= *lobby.room;
}

std::optional<FrontEndListEntry> mp_region_map(const std::vector<FrontEndListEntry>& maps,
                                               std::string_view region) {
    // Name and file stem are tested entry by entry, so an earlier map that matches by stem wins
    // over a later one that matches by name.
    for (const FrontEndListEntry& e : maps)
        if (formats::equal_ignoring_ascii_case(e.name, region) ||
            formats::equal_ignoring_ascii_case(file_stem_text(e.path), region))
            return e;
    return std::nullopt;
}

std::optional<FrontEndListEntry> mp_host_map(const std::vector<FrontEndListEntry>& maps) {
    if (auto usa = mp_region_map(maps, "usa")) return usa;
    if (maps.empty()) return std::nullopt;
    return maps.front();
}

void host_game(App& app) {
    const NewGameSettings setup = mp_medium();
    std::optional<MpMapGame> made;
    std::optional<FrontEndListEntry> map = mp_host_map(list_map_files(app.game_dir));
    std::string region = "USA";
    // A map that cannot be started is dropped, so lobby, region and World agree: no map, "USA" and
    // the empty World.
    if (map && (made = mp_map_world(app, *map, setup, 1)))
        region = map->name;
    else
        map.reset();
    sim::World world = made ? std::move(made->world) : mp_empty_world(app);
    auto hosted = host_tcp_lobby(app, std::nullopt, std::move(world), region, setup);
    if (!hosted) {
        mp_show_failure(app, hosted.error().message());
        return;
    }
    app.lobby->map = std::move(map);
    // Only the World was moved out of made; its room is a plain number and can still be read.
    if (made) mp_set_room(*app.lobby, made->room);
    app.open_front_end_screen(MENU_LOBBY);
}

std::expected<void, std::string> mp_join(App& app, const std::string& address) {
    auto joined = join_tcp_lobby(app, address);
    if (!joined) {
        // The text is copied to the screen first and then moved into the returned error.
        std::string text = joined.error().message();
        mp_show_failure(app, text);
        return std::unexpected(std::move(text));
    }
    app.lobby->setup = mp_medium();
    app.open_front_end_screen(MENU_LOBBY);
    return {};
}

void join_game(App& app, const std::string& address) {
    (void)mp_join(app, address);
}

void mp_lobby_send(App& app, MpLobby& lobby) {
    std::string line = std::exchange(lobby.chat_line, {});
    if (trim_white_space(line).empty()) return;
    // Made before the line is moved into the chat, where the player's own copy stays as typed,
    // without the added blank.
    const std::string sent = line.starts_with("[MP_") ? " " + line : line;
    mp_send_chat(lobby.session, sent);
    lobby.chat.push_back({app.config.network.player_name, std::move(line)});
    // Drops the oldest lines beyond the limit; one line over the limit removes one from the front.
    if (lobby.chat.size() > LOBBY_CHAT_LINES)
        lobby.chat.erase(
            lobby.chat.begin(),
            lobby.chat.begin() + static_cast<std::ptrdiff_t>(lobby.chat.size() - LOBBY_CHAT_LINES));
}

bool multiplayer_menu_command(App& app, std::uint32_t id) {
    const bool kick = id >= MP_KICK_FIRST && id < MP_KICK_FIRST + MP_KICK_ROWS;
    const bool known = (id >= 15001 && id <= 15009) || (id >= 15012 && id <= 15016) ||
                       (id >= 15020 && id <= 15024) || id == 15050 || id == 15051 || id == 15060 ||
                       kick;
    // An unknown id leaves at once, so a command of another screen neither clears the failure text
    // nor rebuilds the UI.
    if (!known) return false;
    // Cleared before the command runs, so that a failure from this very command stays visible.
    if (FrontEndState* fe = app.front_end()) fe->pending_message.reset();
    if (mp_host_command(app, id) || mp_profile_command(app, id)) {
        app.rebuild_ui();
        return true;
    }
    MpLobby* lobby = app.lobby.get();
    switch (id) {
        case 15001:
            host_game(app);
            break;
        case 15002:
            open_connect_prompt(app);
            break;
        case 15003:
            // A copy: a join replaces the lobby that holds the typed address.
            join_game(app, lobby ? std::string(lobby->connect_address) : "127.0.0.1:7777");
            break;
        case 15004:
            if (lobby) lobby->connect_open = false;
            break;
        case 15012:
            if (lobby) mp_toggle_approve(*lobby);
            break;
        // The lobby is taken out of the app first and destroyed when the if ends, so the main menu
        // opens with none. Without a lobby only the screen changes.
        case 15014:
            // The others see a Leave, not a lost connection.
            if (std::unique_ptr<MpLobby> taken = std::move(app.lobby))
                std::visit([](auto& s) { s.leave(); }, taken->session);
            app.open_front_end_screen(MENU_MAIN);
            break;
        case MP_LOBBY_SEND_ID:
            if (lobby) mp_lobby_send(app, *lobby);
            break;
        case 15060:
            mp_in_game_send(app);
            break;
        default:
            break;
    }
    app.rebuild_ui();
    return true;
}

// Enter goes through the same command as the button, so the check for an empty name applies to
// both.
void keep_character_profile(App& app) {
    multiplayer_menu_command(app, MP_PROFILE_OK_ID);
}

void drop_character_profile(App& app) {
    multiplayer_menu_command(app, MP_PROFILE_CANCEL_ID);
}

void send_lobby_chat(App& app) {
    multiplayer_menu_command(app, MP_LOBBY_SEND_ID);
}

void open_connect_prompt(App& app) {
    MpLobby& lobby = mp_placeholder(app);
    lobby.connect_open = true;
    lobby.connect_address = "127.0.0.1:" + std::to_string(app.config.network.default_port);
    app.rebuild_ui();
}

void open_character_profile(App& app) {
    MpLobby& lobby = mp_placeholder(app);
    const Network& n = app.config.network;
    // The editor works on a copy, so Cancel has only to drop it. Name and description are cut to
    // 30 and 250 characters, and a stored portrait of 45 opens as 45 % 41 = 4.
    lobby.profile =
        ProfileEditor{.name = net::cut_to_chars(n.player_name, 30),
                      .description = net::cut_to_chars(n.player_description, 250),
                      .description_focused = false,
                      .portrait = static_cast<std::uint8_t>(n.player_portrait % kPortraits)};
    app.rebuild_ui();
}

}  // namespace kelbo::game
