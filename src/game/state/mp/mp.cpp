/*
 * Runs a multiplayer lobby from hosting or joining up to the start, and prepares the map and the
 * new game's data blocks for its players. MpLobby holds the shared state: the session, the setup,
 * the approvals, the chat and the status line. mp_lobby_pump is to be called repeatedly; it polls
 * the session, applies the events to the lobby and removes joiners who take too long to approve.
 * Setup and approvals travel as specially formed chat lines, so writer and reader must agree on
 * the format exactly. The seating functions at the end work on a map alone and need no session.
 */
#include "game/state/mp/mp.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include "formats/bytes.hpp"
#include "formats/text/latin1.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/state/menus/new_game_settings.hpp"
#include "net/session_hello.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::game {

namespace {

constexpr std::string_view kSetupPrefix = "[MP_SETUP:";
constexpr std::string_view kApprovePrefix = "[MP_APPROVE:";
constexpr std::string_view kNotice = "***";
// The limit covers setup and approval lines too, as they are sent through mp_send_chat. Such a
// line is recognised only with its closing bracket, so it has to fit whole.
constexpr std::size_t kChatChars = 900;
constexpr std::size_t kTrailerNeeded = 54;

// Takes the session first so that the lambda can stand last at the call. The lambda must compile
// for each session type in the variant and return the same type for all of them.
template <typename F>
decltype(auto) mp_visit(MpSession& session, F&& f) {
    return std::visit(std::forward<F>(f), session);
}

template <typename F>
decltype(auto) mp_visit(const MpSession& session, F&& f) {
    return std::visit(std::forward<F>(f), session);
}

std::uint32_t mp_local_id(const MpSession& session) {
    return mp_visit(session, [](const auto& s) { return s.local_id; });
}

std::uint32_t mp_host_id(const MpSession& session) {
    return mp_visit(session, [](const auto& s) { return s.host_id; });
}

bool mp_is_host(const MpSession& session) {
    return mp_visit(session, [](const auto& s) { return s.is_host(); });
}

// A whole field as a number, after an optional sign ("+" always, "-" only
// where T is signed); none when it does not parse or does not fit.
template <typename T>
std::optional<T> mp_number(std::string_view field) {
    // std::from_chars does not accept a leading plus, so it is removed here.
    if (field.starts_with('+'))
        field.remove_prefix(1);
    else if (!std::is_signed_v<T> && field.starts_with('-'))
        return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be used up: "12a" and an empty field give none, and so does "300" for
    // an 8-bit number.
    if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
    return value;
}

// The match is exact, and a name that is neither Basic nor Advanced, even an empty one, is read as
// Expert.
ModelLevel mp_model(std::string_view name) {
    if (name == model_level_name(ModelLevel::Basic)) return ModelLevel::Basic;
    if (name == model_level_name(ModelLevel::Advanced)) return ModelLevel::Advanced;
    return ModelLevel::Expert;
}

// Appends first and then drops the oldest lines over the limit, so the newest line is kept.
void mp_add_line(MpLobby& lobby, std::string sender, std::string text) {
    lobby.chat.push_back({std::move(sender), std::move(text)});
    if (lobby.chat.size() > LOBBY_CHAT_LINES)
        lobby.chat.erase(
            lobby.chat.begin(),
            lobby.chat.begin() + static_cast<std::ptrdiff_t>(lobby.chat.size() - LOBBY_CHAT_LINES));
}

// Sorts an incoming line into approval, setup or ordinary chat. The first two change the lobby and
// are not shown; only the last reaches the chat list.
void mp_on_chat(MpLobby& lobby, const net::ev::Chat& chat) {
    const std::string& text = chat.text;
    if (text.size() > kApprovePrefix.size() && text.starts_with(kApprovePrefix) &&
        text.ends_with(']')) {
        // The vote is stored under the sender's id, so a player can speak only for their own seat.
        // The first approval ends the time limit for good: taking it back later does not start the
        // clock again. A bracketed line with some other value changes nothing.
        if (text == mp_approve_line(true)) {
            lobby.approvals[chat.from] = true;
            lobby.unapproved_since.erase(chat.from);
        } else if (text == mp_approve_line(false))
            lobby.approvals[chat.from] = false;
        return;
    }
    if (text.size() > kSetupPrefix.size() && text.starts_with(kSetupPrefix) &&
        text.ends_with(']')) {
        // Only the host decides the setup; the same line from another player is dropped without
        // being shown.
        if (chat.from != mp_host_id(lobby.session)) return;
        const std::string_view body = std::string_view(text).substr(
            kSetupPrefix.size(), text.size() - kSetupPrefix.size() - 1);
        mp_read_setup_fields(body, lobby.region, lobby.setup);
        // An approval was given to the earlier settings, so the local player has to approve again
        // after a setup line from the host.
        lobby.approvals[mp_local_id(lobby.session)] = false;
        return;
    }
    mp_add_line(lobby, chat.name, text);
}

MpLobby mp_hosted(MpSession session, std::string address, std::string region,
                  NewGameSettings setup) {
    // The id is read before the session is moved into the lobby, as the moved-from session should
    // no longer be asked.
    const std::uint32_t own = mp_local_id(session);
    MpLobby lobby{.session = std::move(session),
                  .address = std::move(address),
                  .region = std::move(region),
                  .setup = setup};
    lobby.approvals[own] = false;
    return lobby;
}

}  // namespace

MpLobby mp_host_local(net::MemEndpoint endpoint, net::SessionSettings settings, sim::World world,
                      sim::SharedTables game_data, std::string region, NewGameSettings setup) {
    return mp_hosted(net::MemSession::new_host(std::move(settings), std::move(endpoint),
                                               std::move(world), std::move(game_data)),
                     "mem:host", std::move(region), setup);
}

std::expected<MpLobby, net::NetError> mp_host_tcp(std::uint16_t port, net::SessionSettings settings,
                                                  sim::World world, sim::SharedTables game_data,
                                                  std::string region, NewGameSettings setup) {
    auto transport = net::TcpTransport::open("0.0.0.0:" + std::to_string(port));
    if (!transport) return std::unexpected(transport.error());
    // The address is taken while the transport is still here; the next statement moves it into the
    // session.
    std::string address = transport->local_addr();
    return mp_hosted(net::TcpSession::new_host(std::move(settings), std::move(*transport),
                                               std::move(world), std::move(game_data)),
                     std::move(address), std::move(region), setup);
}

std::expected<MpLobby, net::NetError> mp_join_tcp(std::string_view host_addr,
                                                  net::SessionSettings settings, sim::World world,
                                                  sim::SharedTables game_data,
                                                  std::optional<sim::SeatToken> seat_token) {
    // Port 0 lets the system choose a free port, as a joiner needs no fixed one.
    auto transport = net::TcpTransport::open("0.0.0.0:0");
    if (!transport) return std::unexpected(transport.error());
    auto joined =
        net::TcpSession::join(std::move(*transport), std::move(settings), host_addr,
                              std::move(world), std::move(game_data), std::move(seat_token));
    if (!joined) return std::unexpected(joined.error());
    MpLobby lobby{.session = std::move(*joined), .address = std::string(host_addr)};
    // This text stays until the Joined event clears it or a disconnect replaces it.
    lobby.status = "Connecting to " + std::string(host_addr) + "...";
    // Neutral values to show until the host's first setup line arrives and overwrites them.
    lobby.setup = NewGameSettings{.computer_players = 0,
                                  .human_revenue_pct = 0,
                                  .computer_revenue_pct = 0,
                                  .difficulty = DifficultyPreset::Medium,
                                  .financial_model = ModelLevel::Advanced,
                                  .industrial_model = ModelLevel::Advanced,
                                  .sandbox = false};
    return lobby;
}

// Events are applied in the order they came, then the time limit is checked against the updated
// lobby. The events are also returned, so the caller can act on them as well.
net::SessionEvents mp_lobby_pump(MpLobby& lobby, std::uint64_t now_ms) {
    net::SessionEvents events = mp_visit(lobby.session, [&](auto& s) { return s.poll(now_ms); });
    for (const net::SessionEvent& event : events) {
        // Names, texts and reasons from peers are shown as they came, never
        // as patterns to fill.
        if (const auto* joined = std::get_if<net::ev::Joined>(&event.value)) {
            lobby.approvals[joined->local_id] = false;
            lobby.status.reset();
        } else if (const auto* came = std::get_if<net::ev::PlayerJoined>(&event.value)) {
            lobby.approvals[came->id] = false;
            // Only the host keeps these times, because it is the host that removes late joiners.
            // On a joiner the map stays empty and the check at the end finds nobody.
            if (mp_is_host(lobby.session)) lobby.unapproved_since[came->id] = now_ms;
            mp_add_line(lobby, std::string(kNotice),
                        "Player " + mp_player_label(came->name, came->id) + " entered the lobby");
            // The newcomer does not know the settings yet, so the host sends them at once, to the
            // whole session.
            if (mp_is_host(lobby.session)) mp_broadcast_setup(lobby);
        } else if (const auto* left = std::get_if<net::ev::PlayerLeft>(&event.value)) {
            // Both entries go, so that a departed seat is not kicked later and a new player given
            // the same id does not inherit an approval.
            lobby.approvals.erase(left->id);
            lobby.unapproved_since.erase(left->id);
            mp_add_line(lobby, std::string(kNotice),
                        "Player " + mp_player_label(left->name, left->id) + " left the lobby");
        } else if (const auto* chat = std::get_if<net::ev::Chat>(&event.value)) {
            mp_on_chat(lobby, *chat);
        } else if (const auto* gone = std::get_if<net::ev::Disconnected>(&event.value)) {
            lobby.status = "Connection rejected: " + gone->reason;
        } else if (std::holds_alternative<net::ev::Closed>(event.value)) {
            lobby.status = "Disconnected from host";
        }
    }
    // A joiner that never approves would keep Start Game disabled for ever.
    std::vector<std::uint32_t> overdue;
    // Late seats are gathered first because erasing from the map inside this loop would invalidate
    // its iterator. The first comparison guards the unsigned subtraction should the clock read
    // earlier than the stored time.
    for (const auto& [seat, since] : lobby.unapproved_since)
        if (now_ms >= since && now_ms - since >= LOBBY_APPROVE_LIMIT_MS) overdue.push_back(seat);
    for (std::uint32_t seat : overdue) {
        // Forgetting the seat before the kick means the next pump does not kick it a second time.
        lobby.unapproved_since.erase(seat);
        mp_visit(lobby.session, [&](auto& s) { s.kick(seat, std::string(LOBBY_NO_APPROVAL)); });
    }
    return events;
}

// Also stops the seat's clock, so it is not kicked again for being late. The approval entry is
// left to the PlayerLeft event.
void mp_kick(MpLobby& lobby, std::uint32_t seat) {
    lobby.unapproved_since.erase(seat);
    mp_visit(lobby.session, [&](auto& s) { s.kick(seat, std::string(LOBBY_REMOVED)); });
}

namespace {

std::size_t lobby_player_count(const MpLobby& lobby) {
    return std::visit([](const auto& s) { return s.peers.size(); }, lobby.session);
}

// The furthest the roster can scroll with its last page still full. With 10 peers and 8 rows, for
// example, it would be 2; when everyone fits it is 0, and the comparison keeps the unsigned
// subtraction from wrapping.
std::size_t last_roster_first(const MpLobby& lobby) {
    const std::size_t n = lobby_player_count(lobby);
    return n > LOBBY_ROSTER_ROWS ? n - LOBBY_ROSTER_ROWS : 0;
}

}  // namespace

// Limits the stored position on reading, since players may have left after it was set. The stored
// value itself is not changed.
std::size_t lobby_roster_first(const MpLobby& lobby) {
    return std::min(lobby.roster_first, last_roster_first(lobby));
}

// Starts from the limited position, so a stale one does not swallow the first steps back up. The
// sum is signed because rows may be negative.
void scroll_lobby_roster(MpLobby& lobby, std::int64_t rows) {
    const auto first = static_cast<std::int64_t>(lobby_roster_first(lobby));
    lobby.roster_first = static_cast<std::size_t>(std::clamp<std::int64_t>(
        first + rows, 0, static_cast<std::int64_t>(last_roster_first(lobby))));
}

// Works on the session alone and adds nothing to the sender's own chat list.
void mp_send_chat(MpSession& session, std::string_view text) {
    const net::NetMessage chat{net::msg::Chat{net::cut_to_chars(text, kChatChars)}};
    mp_visit(session, [&](auto& s) { s.broadcast(chat); });
}

std::string mp_setup_line(std::string_view region, const NewGameSettings& setup) {
    std::string line(kSetupPrefix);
    line += region;
    line += ':' + std::to_string(static_cast<unsigned>(setup.difficulty));
    line += ':' + std::string(model_level_name(setup.financial_model));
    line += ':' + std::string(model_level_name(setup.industrial_model));
    line += setup.sandbox ? ":true" : ":false";
    line += ':' + std::to_string(setup.human_revenue_pct);
    line += ':' + std::to_string(setup.computer_revenue_pct);
    line += ':' + std::to_string(setup.computer_players);
    line += ']';
    return line;
}

// mp_on_chat compares incoming lines with this function's result, so sender and receiver share one
// spelling.
std::string mp_approve_line(bool approve) {
    return std::string(kApprovePrefix) + (approve ? "true]" : "false]");
}

// Returns false, with region and setup untouched, when there are fewer than eight fields; further
// ones are ignored. Once the count is right, a number that cannot be read leaves its old value in
// place while the other fields are still taken.
bool mp_read_setup_fields(std::string_view body, std::string& region, NewGameSettings& setup) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        // The last field runs to the end of the body. Two colons in a row give an empty field, so
        // the later fields keep their positions.
        const std::size_t colon = body.find(':', at);
        fields.push_back(body.substr(at, colon == std::string_view::npos ? body.npos : colon - at));
        if (colon == std::string_view::npos) break;
        at = colon + 1;
    }
    if (fields.size() < 8) return false;
    region = std::string(fields[0]);
    // What a peer sends is held to the front end's ranges as it is read.
    if (auto v = mp_number<std::uint8_t>(fields[1]))
        setup.difficulty =
            static_cast<DifficultyPreset>(std::min<std::uint8_t>(*v, DIFFICULTY_PRESET_COUNT - 1));
    setup.financial_model = mp_model(fields[2]);
    setup.industrial_model = mp_model(fields[3]);
    // Only the exact word "true" turns the sandbox on; everything else turns it off.
    setup.sandbox = fields[4] == "true";
    if (auto v = mp_number<std::int32_t>(fields[5]))
        setup.human_revenue_pct = std::clamp(*v, REVENUE_PCT_MIN, REVENUE_PCT_MAX);
    if (auto v = mp_number<std::int32_t>(fields[6]))
        setup.computer_revenue_pct = std::clamp(*v, REVENUE_PCT_MIN, REVENUE_PCT_MAX);
    // Read as unsigned, so "-1" is refused and the old count stays, instead of becoming a huge
    // number that is then cut to the maximum.
    if (auto v = mp_number<std::uint64_t>(fields[7]))
        setup.computer_players = std::min(*v, MAX_ADDED_COMPUTER_PLAYERS);
    return true;
}

void mp_broadcast_setup(MpLobby& lobby) {
    if (!mp_is_host(lobby.session)) return;
    mp_send_chat(lobby.session, mp_setup_line(lobby.region, lobby.setup));
}

// To be called after lobby.region or lobby.setup has been changed. The approvals, the host's own
// included, belonged to the old settings and are cleared before the new ones are sent.
void mp_setup_changed(MpLobby& lobby) {
    for (auto& [seat, approved] : lobby.approvals)
        approved = false;
    mp_broadcast_setup(lobby);
}

void mp_toggle_approve(MpLobby& lobby) {
    const std::uint32_t own = mp_local_id(lobby.session);
    auto found = lobby.approvals.find(own);
    // A seat without an entry counts as not approved, so the first toggle approves.
    const bool value = found == lobby.approvals.end() ? true : !found->second;
    lobby.approvals[own] = value;
    mp_send_chat(lobby.session, mp_approve_line(value));
}

bool mp_all_approved(const MpLobby& lobby) {
    return mp_visit(lobby.session, [&](const auto& s) {
        // all_of is true for an empty range, so a session without peers must be turned away here,
        // or an empty lobby would count as ready.
        if (s.peers.empty() || lobby.approvals.empty()) return false;
        return std::ranges::all_of(s.peers, [&](const net::PeerInfo& peer) {
            // The session's peers decide who is asked: a peer without an entry has not approved,
            // and an entry without a peer is ignored.
            auto found = lobby.approvals.find(peer.id);
            return found != lobby.approvals.end() && found->second;
        });
    });
}

// Does not look at the approvals; a caller that depends on them asks mp_all_approved first. A
// failure is put in the lobby's status and also returned.
std::expected<void, net::NetError> mp_session_start(MpLobby& lobby) {
    auto started = mp_visit(lobby.session, [](auto& s) { return s.start_game(); });
    if (!started) lobby.status = started.error().message();
    return started;
}

// Maps a percentage to levels 0 to 10 in steps of five, with 0% at level 5: -25 gives 0, 10 gives
// 7, and 25 or more gives 10. The division cuts towards zero, so 7 gives 6 and -7 gives 4.
std::uint8_t mp_revenue_level(std::int32_t pct) {
    if (pct < -29) return 0;
    const std::int64_t level = static_cast<std::int64_t>(pct) / 5 + 5;
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(level, 0, 10));
}

void mp_write_trailer(formats::Bytes& trailer_bytes, const NewGameSettings& settings,
                      std::uint16_t year, std::uint32_t seed, bool campaign) {
    using formats::TrailerBlock;
    // A trailer too short for its player entries is no new game's: it is
    // left as it came.
    if (trailer_bytes.size() < TrailerBlock::player_persona.at) return;
    formats::RecordFaults faults;
    const formats::RecordSpan<TrailerBlock> trailer(trailer_bytes, faults);
    trailer.set(TrailerBlock::start_year, year);
    trailer.set(TrailerBlock::seed, seed);
    // The old options are read before being overwritten, because the top bit is kept. Below it
    // come the sandbox in bit 6, the financial model in bits 3 to 5 and the industrial model in
    // bits 0 to 2. Financial 1, industrial 2 and sandbox on give 0x4A when the top bit is clear.
    // The campaign value 0x12 is a 2 in both model fields.
    const std::uint8_t kept = trailer.get(TrailerBlock::options);
    // A campaign plays both models at Expert and keeps the sandbox bit.
    trailer.set(TrailerBlock::options,
                campaign ? static_cast<std::uint8_t>((kept & 0xC0) | 0x12)
                         : static_cast<std::uint8_t>(
                               (kept & 0x80) | (settings.sandbox ? 0x40 : 0) |
                               ((static_cast<std::uint8_t>(settings.financial_model) & 7) << 3) |
                               (static_cast<std::uint8_t>(settings.industrial_model) & 7)));
    // The revenue levels are taken from the settings in a campaign too.
    trailer.set(TrailerBlock::player_revenue_level, mp_revenue_level(settings.human_revenue_pct));
    trailer.set(TrailerBlock::computer_revenue_level,
                mp_revenue_level(settings.computer_revenue_pct));
}

void mp_write_campaign_header(formats::Bytes& header_bytes, const CampaignStart& campaign) {
    // Each field only where the block holds it: a short block takes the
    // fields that fit and no others.
    using H = NewGameHeaderFields;
    // Faults are gathered in this local object and go no further; the caller is not told which
    // fields were left out.
    formats::RecordFaults faults;
    const formats::RecordSpan<H> header(header_bytes, faults);
    header.set(H::campaign_level, static_cast<std::uint32_t>(campaign.level));
    header.set(H::scenario, static_cast<std::uint32_t>(campaign.scenario));
    header.set(H::from_campaign, 1);
    header.set(H::starting_bonus, static_cast<std::uint32_t>(campaign.starting_bonus));
    header.set(H::campaign_number, static_cast<std::uint8_t>(campaign.campaign));
}

sim::NewGameSetup mp_start_game(const NewGameSettings& settings, const formats::Map& map,
                                const std::string& name,
                                const std::optional<CampaignStart>& campaign, std::uint32_t seed) {
    // The setup is built from the map first and then adjusted, so the map itself stays unchanged.
    // The same seed goes into from_map and into the trailer.
    sim::NewGameSetup setup = sim::NewGameSetup::from_map(
        map, formats::string_to_latin1(name), campaign ? 1 : 0, static_cast<std::int32_t>(seed));
    mp_write_trailer(setup.trailer, settings, map.year, seed, campaign.has_value());
    if (campaign) mp_write_campaign_header(setup.header_block, *campaign);
    return setup;
}

std::string mp_player_label(std::string_view name, std::uint32_t seat) {
    // The notices read "Player %1 ...": a name that is the word itself would
    // read twice.
    if (trim_white_space(name).empty() || name == kUnnamedPlayer) return std::to_string(seat);
    return std::string(name);
}

namespace {

// Kinds below this value are humans, and this value and above are computer players.
constexpr std::uint8_t kComputerKind = 128;

// The presence of the flags entry is tested before it is read, as the trailer may hold fewer
// entries than the roster has players.
bool takes_part_as_human(const sim::RecordView<formats::TrailerBlock>& trailer, std::size_t i) {
    using formats::TrailerBlock;
    return trailer.has(TrailerBlock::player_flags[i]) &&
           (trailer.get(TrailerBlock::player_flags[i]) & 1) != 0 &&
           trailer.get(TrailerBlock::player_kind[i]) < kComputerKind;
}

// A new roster player of its own persona, taking part as `kind`; false when
// the roster, the pool or the trailer's entries are full.
bool add_seat_player(formats::Map& map, const sim::PersonaSource& personas, std::uint32_t& rng,
                     std::uint8_t kind) {
    using formats::TrailerBlock;
    const auto added = sim::map_player_add(map, personas, rng);
    if (!added) return false;
    // Each new player takes the next persona no other person has, so that
    // two seats never read as the same railroader.
    (void)sim::map_player_step_persona(map, personas, *added, 1, rng);
    // The trailer's entries are matched to the roster by position, so the roster is read again
    // after the addition to find the new player's place.
    const std::vector<std::uint32_t> roster = sim::map_player_ids(map);
    const auto at = std::ranges::find(roster, *added);
    const auto i = static_cast<std::size_t>(at - roster.begin());
    const auto trailer = sim::trailer_block(map);
    // A player without a trailer entry could not be marked as taking part, so the addition is
    // undone and the map is not left with a half-made seat.
    if (at == roster.end() || !trailer.has(TrailerBlock::player_flags[i])) {
        (void)sim::map_player_remove(map, *added);
        return false;
    }
    const auto person = sim::find_record<sim::PersonRecord>(map, *added);
    trailer.set(TrailerBlock::player_persona[i],
                person ? person->get(sim::PersonRecord::persona) : std::uint8_t{0});
    trailer.set(TrailerBlock::player_kind[i], kind);
    trailer.set(TrailerBlock::player_flags[i], 1);
    return true;
}

// A map whose roster lists nobody while its persons pool holds players
// (one human, the others computers, as an older map comes) has no free
// person: its own persons are every seat it has. They are listed in the
// roster, each taking part as the map made it, so that the new game and
// the seats see the players the map plays.
bool list_map_persons(formats::Map& map) {
    using formats::TrailerBlock;
    // A map with a roster is left alone, so calling this a second time does nothing once the first
    // call has listed someone.
    if (!sim::map_player_ids(map).empty()) return false;
    const auto state = sim::state_block(map);
    const auto trailer = sim::trailer_block(map);
    std::size_t n = 0;
    for (const std::uint64_t id : sim::pool_ids(map.pool(sim::PersonRecord::pool))) {
        const auto person = sim::find_record<sim::PersonRecord>(map, id);
        if (!person || person->get(sim::PersonRecord::exists) == 0) continue;
        // Stops at the first person for whom the list, the state block or the trailer has no
        // place; those already listed stay.
        if (n >= static_cast<std::size_t>(sim::PLAYER_LIST_LIMIT) ||
            !state.has(formats::StateBlock::person_ids[n]) ||
            !trailer.has(TrailerBlock::player_flags[n]))
            break;
        state.set(formats::StateBlock::person_ids[n], static_cast<std::uint16_t>(id));
        trailer.set(TrailerBlock::player_persona[n], person->get(sim::PersonRecord::persona));
        trailer.set(TrailerBlock::player_kind[n],
                    person->get(sim::PersonRecord::human) != 0 ? std::uint8_t{0} : kComputerKind);
        trailer.set(TrailerBlock::player_flags[n], 1);
        ++n;
    }
    // The count is written last, when the number of filled entries is known.
    state.set(formats::StateBlock::person_count, static_cast<std::int32_t>(n));
    return n != 0;
}

// A lobby player in the place of the map's first computer player that a
// human may play, else of its first computer player; false with none.
bool take_computer_place(formats::Map& map) {
    using formats::TrailerBlock;
    const std::vector<std::uint32_t> roster = sim::map_player_ids(map);
    const auto trailer = sim::trailer_block(map);
    // The first pass accepts only persons a human may play and the second takes any computer
    // player. If the first computer player is not allowed and the second is, the second is taken
    // first and the other only on a later call.
    for (const bool any : {false, true})
        for (std::size_t i = 0; i < roster.size(); ++i) {
            if (!trailer.has(TrailerBlock::player_flags[i]) ||
                (trailer.get(TrailerBlock::player_flags[i]) & 1) == 0 ||
                trailer.get(TrailerBlock::player_kind[i]) < kComputerKind)
                continue;
            const auto person = sim::find_record<sim::PersonRecord>(map, roster[i]);
            if (!person) continue;
            if (!any && person->get(sim::PersonRecord::human_allowed) == 0) continue;
            // Only the kind changes, so the lobby player takes over that person with the persona
            // and the place in the roster as they are.
            trailer.set(TrailerBlock::player_kind[i], 0);
            return true;
        }
    return false;
}

}  // namespace

// Raises the number of humans to the wanted one and then adds computer players, stopping each time
// when no place is left. The result tells how many humans there really are, which can be fewer
// than asked, or more if the map already had more.
MpSeating mp_seat_players(formats::Map& map, std::uint64_t humans, std::uint64_t computers,
                          const sim::PersonaSource& personas, std::uint32_t& rng) {
    // Must come before the roster is read, since it may be what fills it.
    const bool own_persons_only = list_map_persons(map);
    const std::vector<std::uint32_t> roster = sim::map_player_ids(map);
    MpSeating seating;
    {
        const auto trailer = sim::trailer_block(std::as_const(map));
        for (std::size_t i = 0; i < roster.size(); ++i)
            if (takes_part_as_human(trailer, i)) ++seating.humans;
    }
    // New players come first and computer places are taken only when none can be added. With one
    // human on the map, three wanted and room for one new player, the result is three humans and
    // one added. A failed attempt leaves the loop before the count goes up.
    for (; seating.humans < humans; ++seating.humans) {
        if (!own_persons_only && add_seat_player(map, personas, rng, 0))
            ++seating.added;
        else if (!take_computer_place(map))
            break;
    }
    // Such a map has no free person, so the wanted computer players are not added either.
    if (own_persons_only) return seating;
    for (std::uint64_t k = 0; k < computers; ++k, ++seating.added)
        if (!add_seat_player(map, personas, rng, kComputerKind)) break;
    return seating;
}

// Finds the room by really seating players, on a copy, up to the default player limit and without
// computer players. It thereby follows the same rules as the real seating, and the caller's map
// and random state are not touched.
std::uint64_t mp_map_room(const formats::Map& map, const sim::PersonaSource& personas) {
    formats::Map trial = map;
    std::uint32_t rng = 0;
    return mp_seat_players(trial, net::SessionSettings{}.max_players, 0, personas, rng).humans;
}

std::string mp_room_text(std::uint64_t room) {
    return "This map has room for " + std::to_string(room) + " players.";
}

}  // namespace kelbo::game
