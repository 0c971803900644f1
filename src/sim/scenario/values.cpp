/*
 * Works out the number a value token stands for, reading it from the simulation's map, state block
 * and records. scenario_value picks one of four readers by the range of the token id: company,
 * player, territory or game. Each reader switches on the id again and gives 0 when the subject or
 * the parameter does not exist, so a rule that names something absent still gets a number.
 * Goodwill, net worth and the connection tests are functions of their own, which the readers share
 * with outside callers. The numbers in the switches are row positions in the token table and must
 * stay in step with it.
 */
#include "sim/scenario/values.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "formats/numeric.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/scenario/finance_reads.hpp"
#include "sim/tick/clock.hpp"
#include "sim/track/track_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using formats::StateBlock;

// The category handed to scenario_modifier_factor when goodwill is scaled.
constexpr std::uint32_t GOODWILL_CATEGORY = 40;
constexpr std::uint8_t TRACK_VISITED = 0x80;
// Track cells: all, single, double, electric.
constexpr formats::Field<StateBlock, std::uint32_t> STATE_TRACK[] = {
    StateBlock::track_laid_total, StateBlock::track_single_total, StateBlock::track_double_total,
    StateBlock::track_electric_total};
// Indexed by token - 33, so the order must follow table rows 33 to 36: token 35 gives index 2, the
// double track.
constexpr formats::Field<C, std::int32_t> COMPANY_TRACK[] = {C::track_laid, C::track_single,
                                                             C::track_double, C::track_electric};

// An f64 field truncated toward zero, saturated.
std::int64_t whole(double v) {
    // A plain cast of a double outside the 64-bit range would be undefined behaviour.
    return formats::saturating_cast<std::int64_t>(v);
}

// An index into a table of `count` entries, or none.
std::optional<std::size_t> index_below(std::int32_t v, std::size_t count) {
    // Zero is a valid index here. Callers for which 0 means "no territory" test for that
    // themselves.
    if (v < 0 || static_cast<std::size_t>(v) >= count) return std::nullopt;
    return static_cast<std::size_t>(v);
}

// Adds the first n entries of the row; n must not exceed the row's length.
double ledger_sum(const RecordView<C>& r, formats::FieldRow<C, double> row, std::size_t n) {
    double s = 0;
    for (std::size_t k = 0; k < n; ++k)
        s += r.get(row[k]);
    return s;
}

std::int64_t divided_speed(const RecordView<C>& r, formats::Field<C, std::int32_t> sum,
                           formats::Field<C, std::int32_t> count) {
    // A count of 0, 1 or less divides by 1, so the sum comes back unchanged. A sum of 905 over 4
    // gives 226, the fraction dropped.
    std::int32_t divisor = r.get(count);
    if (divisor < 2) divisor = 1;
    return static_cast<std::int64_t>(r.get(sum)) / divisor;
}

// Networks with a station of each side.
template <typename SideA, typename SideB>
bool network_has_both(const Sim& sim, std::optional<std::uint32_t> company, SideA a, SideB b) {
    // One pass over the stations keeps two marks per network: a station of side a seen, and one of
    // side b seen. A station of network 3 in one territory and a station of network 5 in the other
    // do not connect them; a second station of network 3 in the other one does. A single station
    // that meets both sides is enough.
    std::map<std::uint16_t, std::pair<bool, bool>> marks;
    const formats::SlotPool& pool = sim.map.pool(StationRecord::pool);
    for (std::uint64_t id : pool_ids(pool)) {
        const formats::Bytes* bytes = pool_get(pool, id);
        if (!bytes) continue;
        const RecordView<StationRecord> s(*bytes, sim.map.record_faults);
        // Without a company, stations of every owner count.
        if (company && s.get(StationRecord::owner) != static_cast<std::int32_t>(*company)) continue;
        // A network met for the first time starts with both marks false.
        auto& m = marks[s.get(StationRecord::network)];
        m.first = m.first || a(s);
        m.second = m.second || b(s);
        if (m.first && m.second) return true;
    }
    return false;
}

auto in_territory(std::int32_t t) {
    // The number is captured by value because the returned function outlives the parameter.
    return [t](const RecordView<StationRecord>& s) { return s.get(StationRecord::territory) == t; };
}
auto of_city(std::int32_t city) {
    return
        [city](const RecordView<StationRecord>& s) { return s.get(StationRecord::place) == city; };
}

bool territory_exists(const Sim& sim, std::int32_t id) {
    return find_record<TerritoryRecord>(sim.map, id).has_value();
}
bool city_exists(const Sim& sim, std::int32_t id) {
    // The range test comes first, since a negative id would become a huge unsigned one in the
    // cast. Id 0 is no city.
    return id >= 1 && pool_get(sim.map.pool(formats::MapPool::Places),
                               static_cast<std::uint64_t>(id)) != nullptr;
}

// One tile of the territory that is not water decides the answer as false. If no tile belongs to
// d, the loop finds nothing against it and the answer is true.
bool territory_flooded(const Sim& sim, std::int32_t d) {
    const formats::TerrainTypes& types = formats::terrain_types();
    for (const formats::Tile& tile : sim.map.tiles) {
        if (tile.get(formats::TileFields::territory) != d) continue;
        const std::uint16_t ground = tile.get(formats::TileFields::terrain);
        // A word above the maximum counts as not water, and is never passed to the type lookup.
        if (ground > formats::TERRAIN_MAX_TEXTURE_WORD ||
            types.type_of_word(ground) != formats::TERRAIN_WATER)
            return false;
    }
    return true;
}

}  // namespace

std::int64_t stations_visited(const formats::Map& map) {
    std::int64_t n = 0;
    const formats::SlotPool& pool = map.pool(StationRecord::pool);
    for (std::uint64_t id : pool_ids(pool)) {
        const formats::Bytes* bytes = pool_get(pool, id);
        if (!bytes) continue;
        const RecordView<StationRecord> s(*bytes, map.record_faults);
        // A station with supply_frozen set is left out even when it was visited.
        if (s.get(StationRecord::supply_frozen) == 0 && s.get(StationRecord::visited) != 0) ++n;
    }
    return n;
}

namespace {

// Counts the track records whose flags have bit 0x80 set: 0x81 counts, 0x7F does not.
std::int64_t track_cells_visited(const Sim& sim) {
    std::int64_t n = 0;
    const formats::SlotPool& pool = sim.map.pool(TrackRecord::pool);
    for (std::uint64_t id : pool_ids(pool))
        if (const formats::Bytes* bytes = pool_get(pool, id))
            if (RecordView<TrackRecord>(*bytes, sim.map.record_faults)
                    .get(TrackRecord::track_flags) &
                TRACK_VISITED)
                ++n;
    return n;
}

// Values of the game as a whole; p is used just by the tokens that take an id, 5, 6 and 95. Token
// 2, False, has no case and gets its 0 from the default.
std::int64_t game_value(const Sim& sim, std::int32_t token, std::int32_t p) {
    const auto st = state_block(sim.map);
    switch (token) {
        case 1:
            return 1;
        case 3:
            return state_person_count(sim.map.state, PLAYER_LIST_LIMIT);
        case 4:
            return state_company_count(sim.map.state);
        case 5: {
            auto c = find_record<C>(sim.map, p);
            return c && c->get(C::active) != 0 ? 1 : 0;
        }
        case 6: {
            auto c = find_record<PersonRecord>(sim.map, p);
            return c && c->get(PersonRecord::exists) != 0 ? 1 : 0;
        }
        case 7: {
            // The running year counts as elapsed from day 28 of month 12 on. With start year 1900
            // and year 1905, day 27 of month 12 gives 5 and day 28 gives 6.
            const std::int64_t elapsed = static_cast<std::int64_t>(st.get(StateBlock::year)) -
                                         st.get(StateBlock::start_year);
            return elapsed +
                   (st.get(StateBlock::day) > 27 && st.get(StateBlock::month) > 11 ? 1 : 0);
        }
        case 8:
            return st.get(StateBlock::start_year);
        case 9:
            return st.get(StateBlock::year);
        case 10:
            return st.get(StateBlock::month);
        case 11:
            // Year and month in one number that sorts by date: year 1905, month 3 gives 190503.
            return static_cast<std::int64_t>(st.get(StateBlock::year)) * 100 +
                   st.get(StateBlock::month);
        case 12:
            return static_cast<std::uint32_t>(st.get(StateBlock::economy_state));
        case 13:
            return st.get(StateBlock::loads_this_year);
        case 14:
            return st.get(StateBlock::loads_lifetime);
        case 15:
        case 16:
        case 17:
        case 18:
            // Token 17 gives index 2, so STATE_TRACK must keep the order of rows 15 to 18.
            return st.get(STATE_TRACK[token - 15]);
        case 19:
        case 20:
        case 21:
        case 22:
            // The cast to unsigned makes the widening fill with zeros: the bits 0xFFFFFFFF read as
            // 4294967295, not -1. The company, player and territory variables are read the same
            // way.
            return static_cast<std::uint32_t>(
                st.get(StateBlock::variables[static_cast<std::size_t>(token - 19)]));
        case 93:
        case 94: {
            // With no session source there is no campaign setting, and 0 lies outside the 1 to 3
            // the tokens are named for. Otherwise a stored 2 reads as 3.
            if (header_block(sim.map).get(formats::HeaderBlock::session_source) == 0) return 0;
            const std::size_t base = sim.map.layout.header_base;
            return 1 + static_cast<std::int64_t>(header_block(sim.map).get(
                           token == 93 ? formats::HeaderBlock::campaign_choice(base)
                                       : formats::HeaderBlock::campaign_difficulty(base)));
        }
        case 95: {
            auto s = find_record<StationRecord>(sim.map, p);
            // Gives the stored field as it is, not reduced to 0 or 1.
            return s ? s->get(StationRecord::visited) : 0;
        }
        case 96:
            return stations_visited(sim.map);
        case 99:
            return st.get(StateBlock::session_flag) != 0 ? 1 : 0;
        case 100:
            return st.get(StateBlock::session_flag) == 0 ? 1 : 0;
        case 114:
            return track_cells_visited(sim);
        default:
            return 0;
    }
}

// Values of company b, where d is the territory and p the token's own number. A company that is
// not found gives 0 for every token.
std::int64_t company_value(const Sim& sim, std::int32_t now, std::int32_t token, std::int32_t p,
                           std::uint32_t b, std::int32_t d) {
    const auto r = find_record<C>(sim.map, b);
    if (!r) return 0;
    // The indexes are worked out once for all cases. peer and cargo both come from p and differ in
    // their limit, so each case must test the one it uses before following it.
    const auto block = index_below(d, C::territory_blocks);
    const auto peer = index_below(p, C::territory_peer_count);
    const auto cargo = index_below(p, C::cargo_type_count);
    switch (token) {
        case 23:
            return whole(r->get(C::balance[0]));
        case 24: {
            // With the flag set the sign is turned: a balance of -500 reads as 500. Without it the
            // balance is given as stored.
            const double debt = r->get(C::balance[C::bond_account]);
            return whole((sim.fix_bits & FIX_SCENARIO_COMPANY_DEBT) != 0 ? -debt : debt);
        }
        case 25:
            return whole(ledger_sum(*r, C::balance, C::asset_accounts));
        case 26:
            return whole(-r->get(C::balance[C::book_account]));
        case 27:
            // Revenue is the first 5 categories of the ledger, while net income in tokens 29 and
            // 30 runs over all of them.
            return whole(ledger_sum(*r, C::ledger_year, 5));
        case 28:
            return whole(ledger_sum(*r, C::ledger_total, 5));
        case 29:
            return whole(ledger_sum(*r, C::ledger_year, C::ledger_categories));
        case 30:
            return whole(ledger_sum(*r, C::ledger_total, C::ledger_categories));
        case 31:
            return r->get(C::loads_this_year);
        case 32:
            return r->get(C::loads_lifetime);
        case 33:
        case 34:
        case 35:
        case 36:
            return r->get(COMPANY_TRACK[token - 33]);
        case 37:
            // Goodwill is kept in hundredths, from 0 to 10000, so 5678 reads as 56.
            return company_goodwill(sim, now, b, 0) / 100;
        case 38:
            return b;
        case 39:
        case 40:
        case 41:
        case 42:
            return static_cast<std::uint32_t>(
                r->get(C::variables[static_cast<std::size_t>(token - 39)]));
        case 43:
            // The check that p exists comes before the connection test, which compares station
            // fields alone and does not look for the territory's record.
            return d != 0 && territory_exists(sim, p) &&
                   company_territories_connected(sim, b, d, p);
        case 44:
            return d != 0 && city_exists(sim, p) && company_territory_city_connected(sim, b, d, p);
        case 45:
            return d != 0 ? company_goodwill(sim, now, b, d) / 100 : 0;
        case 46:
        case 47:
        case 48:
        case 49:
        case 50: {
            if (d == 0 || !block) return 0;
            // Indexed by token - 46; the last two single bits are 8 and then 4, not in rising
            // order. Rights of 0x0A give 1 for tokens 47, 48 and 50, and 0 for 46 and 49.
            static constexpr std::uint8_t masks[] = {1, 2, 8, 4, 0xFF};
            return (r->get(C::territory_rights[*block]) & masks[token - 46]) != 0 ? 1 : 0;
        }
        case 51:
            return d != 0 && block ? r->get(C::territory_track[*block]) : 0;
        case 52:
            return d != 0 && block ? r->get(C::territory_loads_this_year[*block]) : 0;
        case 53:
            return d != 0 && block ? r->get(C::territory_loads_lifetime[*block]) : 0;
        case 91:
            return d != 0 && block && peer ? r->get(C::territory_loads_from(*block, *peer)) : 0;
        case 92:
            if (d == 0 || !block || !peer) return 0;
            // The loads of both directions together. Token 91 reads the first term alone and 105
            // the second. If both indexes are the same territory, its figure counts twice.
            return static_cast<std::int64_t>(r->get(C::territory_loads_from(*block, *peer))) +
                   r->get(C::territory_loads_from(*peer, *block));
        case 97:
            if ((sim.fix_bits & FIX_SCENARIO_INDUSTRY_PROFITS_THIS_YEAR) != 0)
                return whole(r->get(C::ledger_year[3]));
            // Without the flag this token answers as 101 does. That case does not come back here,
            // so the recursion is one step deep.
            return company_value(sim, now, 101, p, b, d);
        case 98:
            return whole(r->get(C::balance[C::industry_account]));
        case 101:
            // A company founded in the current year has no last year to report.
            if (r->get(C::founding_year) >= now / MINUTES_PER_YEAR) return 0;
            return whole(scenario_industry_profits_last_year(sim, b));
        case 102:
            return whole(r->get(C::ledger_total[3]));
        case 105:
            return d != 0 && block && peer ? r->get(C::territory_loads_from(*peer, *block)) : 0;
        case 106:
            return d != 0 && block && cargo ? r->get(C::cargo_to_this_year(*block, *cargo)) : 0;
        case 107:
            return d != 0 && block && cargo ? r->get(C::cargo_to_lifetime(*block, *cargo)) : 0;
        case 108:
            return d != 0 && block && cargo ? r->get(C::cargo_from_this_year(*block, *cargo)) : 0;
        case 109:
            return d != 0 && block && cargo ? r->get(C::cargo_from_lifetime(*block, *cargo)) : 0;
        case 110:
        case 111: {
            if (!cargo) return 0;
            std::int64_t s = 0;
            // Adds the cargo over all blocks, block 0 included, though the tokens for a single
            // territory refuse d of 0.
            for (std::size_t t = 0; t < C::territory_blocks; ++t)
                s += r->get(token == 110 ? C::cargo_to_this_year(t, *cargo)
                                         : C::cargo_to_lifetime(t, *cargo));
            return s;
        }
        case 112:
            return divided_speed(*r, C::speed_sum_this_year, C::speed_count_this_year);
        case 113:
            return divided_speed(*r, C::speed_sum_lifetime, C::speed_count_lifetime);
        case 116:
            return r->get(C::track_allowance);
        case 117:
            // The territory comes from the token's number p, so no territory d is needed.
            return peer && r->get(C::territory_rights[*peer]) != 0 ? 1 : 0;
        default:
            return 0;
    }
}

std::int64_t player_value(Sim& sim, std::int32_t now, std::int32_t token, std::uint32_t b,
                          std::int32_t c) {
    if (token == 55) {
        note_deviation(sim.deviation_notes, "scenario_fn_stock_value",
                       "PlayerStockValue gives 0: the stock value is not specified",
                       "scenario values");
        return 0;
    }
    if (token == 59)
        return (sim.fix_bits & FIX_SCENARIO_PLAYER_ID) != 0 ? c : static_cast<std::int64_t>(b);
    const auto r = find_record<PersonRecord>(sim.map, c);
    if (!r) return 0;
    switch (token) {
        case 54:
            return whole(r->get(PersonRecord::cash));
        case 56:
            return whole(person_net_worth(sim, now, c));
        case 57:
            return r->get(PersonRecord::chaired_company) != 0 ? 1 : 0;
        case 58:
            return r->get(PersonRecord::chaired_company);
        case 60:
        case 61:
        case 62:
        case 63:
            return static_cast<std::uint32_t>(
                r->get(PersonRecord::variables[static_cast<std::size_t>(token - 60)]));
        default:
            return 0;
    }
}

std::int64_t territory_value(const Sim& sim, std::int32_t token, std::int32_t p, std::int32_t d) {
    // Zero means that no territory is in scope.
    if (d == 0) return 0;
    // These four tokens do not read the territory's record, so they are answered before the
    // lookup; token 69 returns d even where no record exists.
    switch (token) {
        case 67:
            return territory_exists(sim, p) && territories_connected(sim, d, p);
        case 68:
            return city_exists(sim, p) && territory_city_connected(sim, d, p);
        case 69:
            return d;
        case 115:
            return territory_flooded(sim, d);
        default:
            break;
    }
    const auto r = find_record<TerritoryRecord>(sim.map, d);
    if (!r) return 0;
    switch (token) {
        case 64:
            // Read as unsigned 16 bits, so 0xFFFF is 65535 and not -1.
            return static_cast<std::uint16_t>(r->get(TerritoryRecord::track_tiles));
        case 65:
            return r->get(TerritoryRecord::loads_to_this_year);
        case 66:
            return r->get(TerritoryRecord::loads_to_lifetime);
        case 70:
        case 71:
        case 72:
        case 73:
            return static_cast<std::uint32_t>(
                r->get(TerritoryRecord::variables[static_cast<std::size_t>(token - 70)]));
        default:
            return 0;
    }
}

}  // namespace

std::int64_t scenario_value(Sim& sim, std::int32_t now, std::int32_t token, std::int32_t p,
                            std::uint32_t b, std::int32_t c, std::int32_t d) {
    // A new company, player or territory token must be added to these ranges as well as to its
    // reader's switch. Otherwise it falls through to game_value and reads as 0, as operator ids
    // do.
    if ((token >= 23 && token <= 53) || (token >= 91 && token <= 92) ||
        (token >= 97 && token <= 98) || (token >= 101 && token <= 113) || token == 116 ||
        token == 117) {
        if (b == 0) return 0;
        return company_value(sim, now, token, p, b, d);
    }
    if (token >= 54 && token <= 63) return player_value(sim, now, token, b, c);
    if ((token >= 64 && token <= 73) || token == 115) return territory_value(sim, token, p, d);
    return game_value(sim, token, p);
}

// Gives goodwill from 0 to 10000: the company's own figure, averaged with a mean over its
// territories weighted by traffic, then with the figure of one territory if asked, then scaled by
// the modifier. Territory 0 asks for the company as a whole.
std::int32_t company_goodwill(const Sim& sim, std::int32_t now, std::uint32_t company,
                              std::int32_t territory) {
    const auto r = find_record<C>(sim.map, company);
    if (!r) return 0;
    std::int32_t g = r->get(C::goodwill);
    const std::int32_t year = now / MINUTES_PER_YEAR;
    const std::int32_t founded = r->get(C::founding_year);
    // The flag sets the direction of the subtraction. Founded 1900 and now 1910, it gives 15 with
    // the flag and -15 without, and -15 becomes a divisor of 1 below.
    const double age = (sim.fix_bits & FIX_GOODWILL_AGE) != 0
                           ? 1.5 * (static_cast<double>(year) - founded)
                           : 1.5 * (static_cast<double>(founded) - year);
    std::int32_t divisor = formats::saturating_cast<std::int32_t>(age);
    if (divisor < 2) divisor = 1;
    const std::size_t territories = sim.map.pool(TerritoryRecord::pool).records.size();
    double s1 = 0;
    double s2 = 0;
    // Block numbers start at 1 here, since 0 stands for no territory.
    for (std::size_t k = 1; k <= territories && k < C::territory_blocks; ++k) {
        // A record that ends before this block's loads stops the sum; blocks already added still
        // count.
        if (r->size() < C::territory_loads_from(k, 0).at) break;
        // Keeps the low 32 bits, so sums and products wrap as 32-bit integers would.
        const auto wrap = [](std::int64_t v) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        };
        // The weight of the territory: 300 lifetime loads over a divisor of 15 plus 40 track cells
        // over 16 is 20 + 2 = 22, and 8 loads this year make it 30.
        const std::int32_t v = wrap(r->get(C::territory_loads_lifetime[k]) / divisor +
                                    (r->get(C::territory_track[k]) >> 4));
        const std::int32_t a =
            wrap(static_cast<std::int64_t>(v) + r->get(C::territory_loads_this_year[k]));
        // Only positive weights enter, so s2 above 0 means that at least one territory counted and
        // the division below is defined.
        if (a <= 0) continue;
        s1 += wrap(static_cast<std::int64_t>(a) * r->get(C::territory_goodwill[k]));
        s2 += a;
    }
    // Weights 30 and 10 with goodwill 6000 and 2000 give 200000 / 40 = 5000. With a company figure
    // of 4000 the result is 4500.
    if (s2 > 0) g = formats::saturating_cast<std::int32_t>((g + s1 / s2) * 0.5);
    // With a single territory, its own figure is not mixed in a second time.
    if (territories == 1) territory = 0;
    if (territory != 0) {
        // Takes the middle of both figures: 4500 and 6000 give 5250. A number outside the blocks
        // leaves the company's figure alone.
        if (const auto t = index_below(territory, C::territory_blocks))
            g = static_cast<std::int32_t>(
                (static_cast<std::int64_t>(g) + r->get(C::territory_goodwill[*t])) / 2);
    }
    // A negative figure is raised to 0 before scaling. 5250 with a factor of 1.5 gives 7875, and
    // with a factor of 2 it is held at 10000.
    const double scaled = static_cast<double>(std::max(g, 0)) *
                          scenario_modifier_factor(sim, GOODWILL_CATEGORY, company);
    return std::clamp(formats::saturating_cast<std::int32_t>(scaled), 0, 10000);
}

// Cash plus shares at their current price: 1000 in cash and 20 shares at 5 make 1100. A person who
// is not found is worth 0.
double person_net_worth(const Sim& sim, std::int32_t now, std::int32_t person) {
    const auto r = find_record<PersonRecord>(sim.map, person);
    double worth = r ? r->get(PersonRecord::cash) : 0.0;
    const auto roster =
        state_roster_companies(sim.map.state, 0, state_company_count(sim.map.state));
    for (std::size_t i = 0; i < roster.size(); ++i) {
        // Holdings are indexed by the company's place in the roster, not by its id; the id is used
        // for the price.
        const std::int32_t held = r ? r->get(PersonRecord::holdings[i]) : 0;
        worth += held * scenario_share_price(sim, now, static_cast<std::uint32_t>(roster[i]));
    }
    return worth;
}

bool company_territories_connected(const Sim& sim, std::uint32_t company, std::int32_t t,
                                   std::int32_t u) {
    // If t and u are the same, one station of the company there is enough.
    return network_has_both(sim, company, in_territory(t), in_territory(u));
}
bool company_territory_city_connected(const Sim& sim, std::uint32_t company, std::int32_t t,
                                      std::int32_t city) {
    return network_has_both(sim, company, in_territory(t), of_city(city));
}
bool territories_connected(const Sim& sim, std::int32_t t, std::int32_t u) {
    // No company is given, so a network links the two whoever owns its stations.
    return network_has_both(sim, std::nullopt, in_territory(t), in_territory(u));
}
bool territory_city_connected(const Sim& sim, std::int32_t t, std::int32_t city) {
    return network_has_both(sim, std::nullopt, in_territory(t), of_city(city));
}

}  // namespace kelbo::sim
