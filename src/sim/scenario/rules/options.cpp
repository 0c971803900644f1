/*
 * Edits the player roster and the territory list that a map keeps in its person records, territory
 * records and state block. The roster is an ordered id list with a count in the state block; the
 * person records behind it sit in a pool and carry an exists flag, so list and flag must change
 * together when a player is added or removed. The first id in the list is special: it stays
 * mandatory, open to a human and on the roster. The header holds a derived copy of the roster,
 * which the editing functions leave alone until map_write_roster_summary rebuilds it.
 */
#include "sim/scenario/rules/options.hpp"

#include <algorithm>
#include <array>

#include "formats/text/latin1.hpp"
#include "formats/map/map_blocks.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::sim {

namespace {

using P = PersonRecord;
using formats::HeaderBlock;
using formats::StateBlock;

constexpr double NEW_PLAYER_CASH = 100000.0;
// A slot-info view needs the whole player block of the record.
constexpr std::size_t SLOT_RECORD_MIN = 1361;
constexpr std::int32_t FIRST_FOUNDING_MINUTES = 86400;
constexpr std::int32_t FOUNDING_SPREAD_DAYS = 391;
constexpr std::uint32_t PERSONA_SLOTS = 41;  // 0..40, 0 never taken
// An upper bound on the persona search; the step is plus or minus 1 modulo 41, so 41 probes
// already visit every slot.
constexpr int PERSONA_PROBES = 99;
constexpr std::size_t ROSTER_SLOTS = static_cast<std::size_t>(PLAYER_LIST_LIMIT);

std::optional<RecordSpan<P>> person(formats::Map& map, std::uint32_t id) {
    return find_record_mut<P>(map, id);
}

std::uint32_t first_player(const formats::Map& map) {
    const auto ids = map_player_ids(map);
    return ids.empty() ? 0 : ids.front();
}

// Puts the id in the slot behind the last one and raises the count. When the state block is too
// short for that slot it returns false with nothing written, so callers can try this before they
// touch the person record.
bool roster_append(formats::Map& map, std::uint32_t id) {
    const auto st = state_block(map);
    const auto n = static_cast<std::size_t>(state_person_count(map.state, PLAYER_LIST_LIMIT));
    if (!st.has(StateBlock::person_ids[n])) return false;
    st.set(StateBlock::person_ids[n], static_cast<std::uint16_t>(id));
    st.set(StateBlock::person_count, static_cast<std::int32_t>(n + 1));
    return true;
}

// Both flags set and both flags clear read as Either, so a record with neither flag changes when
// that value is written back through map_set_player_control.
PlayerControl control_of(const RecordView<P>& r) {
    const bool computer = r.get(P::computer_allowed) != 0;
    const bool human = r.get(P::human_allowed) != 0;
    if (computer && !human) return PlayerControl::Computer;
    if (human && !computer) return PlayerControl::Human;
    return PlayerControl::Either;
}

// The field is zeroed first so that a shorter text leaves no tail of the previous one. The copy
// has no bound of its own and relies on the length handed to string_to_latin1.
void write_text(const RecordSpan<P>& r, formats::ByteRun<P> run, std::string_view text) {
    if (!r.has(run)) return;
    const formats::MutableByteView field = r.run_mut(run);
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    const formats::Bytes b = formats::string_to_latin1(text, run.len);
    std::copy(b.begin(), b.end(), field.begin());
}

}  // namespace

// The statuses for done, unknown player and unknown territory give the empty text. The %1 stays in
// the string for the caller to fill in.
const char* option_status_text(OptionStatus status) {
    switch (status) {
        case OPTION_FIRST_MANDATORY:
        case OPTION_FIRST_KEPT:
            return "The first player is always mandatory.";
        case OPTION_FIRST_NOT_AI:
            return "The first player may not be an AI only player.";
        case OPTION_ROSTER_FULL:
            return "At most 32 players.";
        case OPTION_FIRST_TERRITORY:
            return "The first territory cannot be removed.";
        case OPTION_REMAPPED:
            return "Territory %1 remaps to this one; remap it first.";
        default:
            return "";
    }
}

// Reads a single record as the figure for the whole map, which holds after map_set_starting_cash
// but not once map_set_player_cash has given players different amounts.
double map_starting_cash(const formats::Map& map) {
    const formats::SlotPool& pool = map.pool(P::pool);
    for (std::uint64_t id : pool_ids(pool))
        if (const formats::Bytes* b = pool_get(pool, id))
            return RecordView<P>(*b, map.record_faults).get(P::cash);
    return 0.0;
}

// Walks the pool and not the roster, so records whose exists flag is 0 get the amount too. A
// player added later still starts with NEW_PLAYER_CASH.
void map_set_starting_cash(formats::Map& map, double amount) {
    for (formats::PoolRecord& r : map.pool(P::pool).records)
        RecordSpan<P>(r.bytes, map.record_faults).set(P::cash, amount);
}

// The order is that of the state block and matters to callers: the front id is the protected first
// player, and the index is the slot in the header summary.
std::vector<std::uint32_t> map_player_ids(const formats::Map& map) {
    std::vector<std::uint32_t> out;
    for (std::uint16_t id :
         state_roster_persons_u16(map.state, 0, state_person_count(map.state, PLAYER_LIST_LIMIT)))
        out.push_back(id);
    return out;
}

// Gives nothing when the record is missing or shorter than SLOT_RECORD_MIN. The record stores the
// opposite of mandatory, an optional flag, so 0 there means mandatory.
std::optional<PlayerSlotInfo> map_player_slot_info(const formats::Map& map, std::uint32_t id) {
    const auto r = find_record<P>(map, id);
    if (!r || r->size() < SLOT_RECORD_MIN) return std::nullopt;
    return PlayerSlotInfo{
        .name = formats::latin1_to_string(formats::until_nul(r->run(P::name))),
        .cash = r->get(P::cash),
        .id = id,
        .mandatory = r->get(P::optional) == 0,
        .override_allowed = r->get(P::override_allowed) != 0,
        .control = control_of(*r),
        .persona = r->get(P::persona),
    };
}

// Ids without a readable record are skipped, so a row's index can be lower than its roster slot;
// use the id in the row to address a player.
std::vector<PlayerSlotInfo> map_player_pool_rows(const formats::Map& map) {
    std::vector<PlayerSlotInfo> out;
    for (std::uint32_t id : map_player_ids(map))
        if (auto info = map_player_slot_info(map, id)) out.push_back(std::move(*info));
    return out;
}

// The groups overlap, and each bool adds 0 or 1. A player with optional 0, computer_allowed 0 and
// human_allowed 1 counts in mandatory, all, mandatory_not_computer and human_allowed. Ids without
// a record count nowhere, not even in all.
PlayerKindCounts map_player_kind_counts(const formats::Map& map) {
    PlayerKindCounts k;
    for (std::uint32_t id : map_player_ids(map)) {
        const auto r = find_record<P>(map, id);
        if (!r) continue;
        const bool mandatory = r->get(P::optional) == 0;
        const bool computer = r->get(P::computer_allowed) != 0;
        const bool human = r->get(P::human_allowed) != 0;
        k.mandatory += mandatory;
        k.all += 1;
        k.mandatory_not_computer += mandatory && !computer;
        k.human_allowed += human;
        k.mandatory_not_human += mandatory && !human;
        k.computer_allowed += computer;
    }
    return k;
}

void map_write_roster_summary(formats::Map& map) {
    const PlayerKindCounts k = map_player_kind_counts(map);
    const auto h = header_block(map);
    // The position in this array is the position in the header, so the order here is part of the
    // stored layout.
    const std::array<std::int32_t, 6> words{
        k.mandatory,       k.all, k.mandatory_not_computer, k.human_allowed, k.mandatory_not_human,
        k.computer_allowed};
    for (std::size_t i = 0; i < words.size(); ++i)
        h.set(HeaderBlock::roster_words[i], words[i]);
    const auto ids = map_player_ids(map);
    for (std::size_t i = 0; i < ROSTER_SLOTS; ++i) {
        // Slots past the end of the roster, and ids without a record, are written as five zeros,
        // which clears what a longer roster left behind.
        std::array<std::uint8_t, 5> slot{};
        if (i < ids.size())
            if (const auto r = find_record<P>(map, ids[i]))
                slot = {r->get(P::persona), r->get(P::optional), r->get(P::computer_allowed),
                        r->get(P::human_allowed), r->get(P::override_allowed)};
        for (std::size_t k2 = 0; k2 < slot.size(); ++k2)
            h.set(HeaderBlock::roster_slot(i, k2), slot[k2]);
    }
}

// Takes a free person record when the pool holds more records than the roster has ids, else
// allocates one. The reuse path draws nothing from game_rng and keeps the record's optional,
// control and founding fields as they were.
std::expected<std::uint32_t, OptionStatus> map_player_add(formats::Map& map,
                                                          const PersonaSource& personas,
                                                          std::uint32_t& game_rng) {
    const auto full = std::unexpected(OPTION_ROSTER_FULL);
    const std::size_t roster = map_player_ids(map).size();
    if (roster >= ROSTER_SLOTS) return full;
    formats::SlotPool& pool = map.pool(P::pool);
    if (pool.records.size() > roster) {
        for (std::uint64_t id : pool_ids(pool)) {
            auto r = person(map, static_cast<std::uint32_t>(id));
            if (!r || r->get(P::exists) != 0) continue;
            // The list takes the id before the record is marked, so a failure here leaves the
            // record free.
            if (!roster_append(map, static_cast<std::uint32_t>(id))) return full;
            r->set(P::exists, 1);
            r->set(P::cash, NEW_PLAYER_CASH);
            map_apply_persona(map, personas, static_cast<std::uint32_t>(id), 0);
            return static_cast<std::uint32_t>(id);
        }
        // With more records than roster ids but none of them free, the call ends here and the pool
        // does not grow.
        return full;
    }
    // The roster must take the id before the record is made, so a full
    // state block leaves the pool as it was.
    const auto n = static_cast<std::size_t>(state_person_count(map.state, PLAYER_LIST_LIMIT));
    if (!state_block(map).has(StateBlock::person_ids[n])) return full;
    // Zero-filled and at least P::size long, so the fields not set below start at 0 even when the
    // pool states a smaller record size.
    const formats::Bytes blank(std::max<std::uint64_t>(pool.record_size, P::size), 0);
    const auto id = pool_alloc(map, P::pool, blank);
    if (!id) return full;
    auto r = person(map, static_cast<std::uint32_t>(*id));
    // On an empty roster this is 0, which makes the new player mandatory and closed to the
    // computer, the same rules the setters below enforce for the first player.
    const std::uint8_t later = roster != 0 ? 1 : 0;
    r->set(P::person_id, static_cast<std::uint32_t>(*id));
    r->set(P::exists, 1);
    r->set(P::optional, later);
    r->set(P::computer_allowed, later);
    r->set(P::human_allowed, 1);
    r->set(P::override_allowed, 1);
    // Depends on the record id being 1, not on the place in the roster.
    r->set(P::human, *id == 1 ? 1 : 0);
    r->set(P::cash, NEW_PLAYER_CASH);
    // The first draw is discarded and the second one used. Both belong to the generator's
    // sequence, so dropping one would shift every later draw. A second draw of 1000 gives 1000 %
    // 391 = 218 days on top of the base.
    GameRng::step(game_rng);
    const auto d = static_cast<std::int32_t>(GameRng::step(game_rng));
    r->set(P::next_found,
           FIRST_FOUNDING_MINUTES + formats::MINUTES_PER_DAY * (d % FOUNDING_SPREAD_DAYS));
    roster_append(map, static_cast<std::uint32_t>(*id));
    map_apply_persona(map, personas, static_cast<std::uint32_t>(*id), 0);
    return static_cast<std::uint32_t>(*id);
}

// The record stays in the pool with its exists flag cleared, where map_player_add can pick it up
// again. An id on the roster whose record is missing is still taken off the list.
OptionStatus map_player_remove(formats::Map& map, std::uint32_t id) {
    auto ids = map_player_ids(map);
    const auto at = std::find(ids.begin(), ids.end(), id);
    if (at == ids.end() || id == 0) return OPTION_UNKNOWN;
    if (at == ids.begin()) return OPTION_FIRST_KEPT;
    if (auto r = person(map, id)) {
        if (r->has(P::holdings_bytes)) {
            const auto held = r->run_mut(P::holdings_bytes);
            std::fill(held.begin(), held.end(), std::uint8_t{0});
        }
        r->set(P::exists, 0);
    }
    const auto st = state_block(map);
    ids.erase(at);
    // Rewrites the list from the front to close the gap, then clears the old last slot. Removing 4
    // from 1, 4, 6 writes 1, 6, zeroes slot 2 and sets the count to 2.
    for (std::size_t k = 0; k < ids.size(); ++k)
        st.set(StateBlock::person_ids[k], static_cast<std::uint16_t>(ids[k]));
    st.set(StateBlock::person_ids[ids.size()], 0);
    st.set(StateBlock::person_count, static_cast<std::int32_t>(ids.size()));
    return OPTION_DONE;
}

OptionStatus map_set_player_mandatory(formats::Map& map, std::uint32_t id, bool mandatory) {
    auto r = person(map, id);
    if (!r) return OPTION_UNKNOWN;
    if (!mandatory && id == first_player(map)) return OPTION_FIRST_MANDATORY;
    r->set(P::optional, mandatory ? 0 : 1);
    return OPTION_DONE;
}

// Human writes computer 0 and human 1, Computer writes 1 and 0, Either writes 1 and 1, so at least
// one side may play after this call.
OptionStatus map_set_player_control(formats::Map& map, std::uint32_t id, PlayerControl control) {
    auto r = person(map, id);
    if (!r) return OPTION_UNKNOWN;
    if (control == PlayerControl::Computer && id == first_player(map)) return OPTION_FIRST_NOT_AI;
    r->set(P::computer_allowed, control != PlayerControl::Human ? 1 : 0);
    r->set(P::human_allowed, control != PlayerControl::Computer ? 1 : 0);
    return OPTION_DONE;
}

OptionStatus map_set_player_override(formats::Map& map, std::uint32_t id, std::uint8_t value) {
    auto r = person(map, id);
    if (!r) return OPTION_UNKNOWN;
    r->set(P::override_allowed, value);
    return OPTION_DONE;
}

OptionStatus map_set_player_cash(formats::Map& map, std::uint32_t id, std::int64_t amount) {
    auto r = person(map, id);
    if (!r) return OPTION_UNKNOWN;
    r->set(P::cash, static_cast<double>(amount));
    return OPTION_DONE;
}

OptionStatus map_player_step_persona(formats::Map& map, const PersonaSource& personas,
                                     std::uint32_t id, std::int32_t direction,
                                     std::uint32_t& game_rng) {
    auto r = person(map, id);
    if (!r) return OPTION_UNKNOWN;
    // Marks the personas held by existing players, the player's own included. Numbers of 41 and
    // above have no slot here and are passed over.
    std::array<bool, PERSONA_SLOTS> used{};
    for (const formats::PoolRecord& rec : map.pool(P::pool).records) {
        const RecordView<P> v(rec.bytes, map.record_faults);
        const std::uint8_t n = v.get(P::persona);
        if (v.get(P::exists) != 0 && n < PERSONA_SLOTS) used[n] = true;
    }
    // Slot 0 counts as free even when players hold it, so the walk stops there at the latest. From
    // 38 upward with 39 and 40 taken it goes 39, 40, 0 and chooses 0.
    used[0] = false;
    // Drawn on each call that finds the player, though the value matters just for a persona of 128
    // or more, which starts at a random slot.
    GameRng::step(game_rng);
    // Going down adds 40, which is minus 1 modulo 41 and keeps the unsigned sum from wrapping:
    // from 5 it gives 45 % 41 = 4. A direction of 0 counts as up.
    const std::uint32_t step = direction < 0 ? PERSONA_SLOTS - 1 : PERSONA_SLOTS + 1;
    const std::uint8_t own = r->get(P::persona);
    std::uint32_t at =
        own >= 128 ? ((game_rng >> 16) & 0x7FFF) % PERSONA_SLOTS : (own + step) % PERSONA_SLOTS;
    std::uint8_t chosen = 0;
    for (int k = 0; k < PERSONA_PROBES; ++k, at = (at + step) % PERSONA_SLOTS) {
        if (!used[at]) {
            chosen = static_cast<std::uint8_t>(at);
            break;
        }
    }
    return map_apply_persona(map, personas, id, chosen);
}

// Writes the number, its copy and both texts together, so an edited name is replaced. It does not
// check whether another player holds the persona; map_player_step_persona does that beforehand.
OptionStatus map_apply_persona(formats::Map& map, const PersonaSource& personas, std::uint32_t id,
                               std::uint8_t persona) {
    auto r = person(map, id);
    if (!r) return OPTION_UNKNOWN;
    const formats::PersonaTexts texts =
        formats::persona_name(personas.image, personas.texts, persona, id);
    r->set(P::persona, persona);
    r->set(P::persona_copy, persona);
    write_text(*r, P::name, texts.name);
    write_text(*r, P::biography, texts.second);
    return OPTION_DONE;
}

OptionStatus map_territory_remove(formats::Map& map, std::uint8_t id) {
    using T = TerritoryRecord;
    if (id == 0 || !find_record<T>(map, id)) return OPTION_NO_TERRITORY;
    const auto order = pool_ids(map.pool(T::pool));
    const std::uint64_t first = order.empty() ? 0 : order.front();
    if (id == 1 || id == first) return OPTION_FIRST_TERRITORY;
    // A territory whose group names the one to be removed blocks the removal, since its reference
    // would point at a missing record.
    for (std::uint64_t other : order) {
        if (other == id) continue;
        if (const auto t = find_record<T>(map, other); t && t->get(T::group) == id)
            return OPTION_REMAPPED;
    }
    // Territory 1 when it exists, else the first: never an id that is gone.
    const auto target = static_cast<std::uint8_t>(find_record<T>(map, 1) ? 1 : first);
    // The tiles move before the record is freed, so no tile is left with the removed id. The
    // target cannot be that id, because 1 and the first territory were refused above.
    for (formats::Tile& tile : map.tiles)
        if (tile.get(formats::TileFields::territory) == id)
            tile.set(formats::TileFields::territory, target);
    pool_free(map.pool(T::pool), id);
    return OPTION_DONE;
}

}  // namespace kelbo::sim
