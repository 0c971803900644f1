/*
 * Carries out the effects of a scenario rule on the simulation. A table holds one signed code per
 * effect id; scenario_apply_table walks it in rising id order and hands each non-zero code to
 * apply_entry, which picks the action by id and the target by the rule's scope. Ids without an
 * action of their own add their code to a modifier slot of the scoped record. A marker shared by
 * the entries of one table stops further outcomes once one is decided. Messages take a separate
 * path through scenario_message, into a text log or a notice.
 */
#include "sim/scenario/rules/rule_effects.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "formats/map/map_blocks.hpp"
#include "sim/convert/adapters.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/fincmd/liquidate.hpp"
#include "sim/scenario/rules/flood.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using formats::StateBlock;

constexpr std::uint32_t LEDGER_SCENARIO = 4;
constexpr std::uint8_t OUTCOME_DEFEAT = 4;
constexpr std::uint8_t OUTCOME_FLAG_LOST_TO_RIVAL = 1;
constexpr std::uint8_t ROSTER_NO_OUTCOME = 2;  // RosterEntry::flag before an outcome

// This check and the two after it are what lets apply_entry dereference the result of
// find_record_mut without testing it again.
bool company_ok(const Sim& sim, std::int32_t c) {
    return c != 0 && find_record<CompanyRecord>(sim.map, c).has_value();
}
bool person_ok(const Sim& sim, std::int32_t p) {
    return p != 0 && find_record<PersonRecord>(sim.map, p).has_value();
}
// Territories beyond the 32 blocks the company records keep are refused.
bool territory_ok(const Sim& sim, std::int32_t t) {
    return t >= 1 && static_cast<std::size_t>(t) < CompanyRecord::territory_blocks &&
           find_record<TerritoryRecord>(sim.map, t).has_value();
}

// Adds as unsigned because signed overflow is undefined: 2147483647 + 1 becomes -2147483648.
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Sets variable k of the row or adds to it; a record too short to hold the field is left as it is.
template <typename Span, typename Row>
void variable_write(const Span& r, Row row, std::size_t k, std::int32_t v, bool add) {
    const auto f = row[k];
    if (!r.has(f)) return;
    r.set(f, add ? wrap_add(r.get(f), v) : v);
}

// The slot of effect id e in the record, += code, wrapping in 16 bits.
template <typename Span, typename Row>
bool modifier_add(const Span& r, Row row, std::size_t e, std::int8_t code) {
    const auto f = row[e];
    if (!r.has(f)) return false;
    // Going through 16 unsigned bits makes the wrap well defined: 0 with code -1 gives 65535,
    // stored as -1, and 32767 with code 1 gives -32768.
    const auto old = static_cast<std::uint16_t>(r.get(f));
    r.set(f, static_cast<std::int16_t>(static_cast<std::uint16_t>(old + code)));
    return true;
}

// The first non-zero scope field decides, in the order player, company, territory; the state block
// serves when all three are 0. A scope that names a missing record fails and does not fall through
// to the next one.
bool apply_modifier(Sim& sim, std::size_t e, std::int8_t code, const RuleScope& s) {
    if (s.player != 0) {
        const auto r = find_record_mut<PersonRecord>(sim.map, s.player);
        return r && modifier_add(*r, PersonRecord::modifiers, e, code);
    }
    if (s.company != 0) {
        const auto r = find_record_mut<CompanyRecord>(sim.map, s.company);
        return r && modifier_add(*r, CompanyRecord::modifiers, e, code);
    }
    if (s.territory != 0) {
        if (!territory_ok(sim, s.territory)) return false;
        const auto r = find_record_mut<TerritoryRecord>(sim.map, s.territory);
        return r && modifier_add(*r, TerritoryRecord::modifiers, e, code);
    }
    return modifier_add(state_block(sim.map), StateBlock::modifiers, e, code);
}

bool engine_availability(std::size_t e) {
    return (e >= 127 && e <= 188) || (e >= 305 && e <= 308);
}

// The person an outcome is about.
std::int32_t outcome_person(const Sim& sim, const RuleScope& s) {
    // The named player comes first, then the chairman of the named company, then the one person on
    // a roster of exactly one. The result is 0 when none of these settles it.
    if (s.player != 0) return s.player;
    if (s.company != 0) {
        const auto r = find_record<CompanyRecord>(sim.map, s.company);
        return r ? r->get(CompanyRecord::chairman) : 0;
    }
    const std::vector<std::uint64_t> roster = person_roster(sim);
    return roster.size() == 1 ? static_cast<std::int32_t>(roster[0]) : 0;
}

// Gives the person an outcome entry unless it has one.
void outcome_entry(Sim& sim, std::int32_t person, std::uint8_t level, std::uint8_t flag) {
    // An entry that already has an outcome is kept, so the first one stands. The flag value
    // ROSTER_NO_OUTCOME marks an entry that may still be filled in.
    const auto id = static_cast<std::uint32_t>(person);
    auto it = std::find_if(sim.roster.begin(), sim.roster.end(),
                           [&](const RosterEntry& e) { return e.person == id; });
    if (it == sim.roster.end()) {
        sim.roster.push_back(RosterEntry{id, level, flag});
    } else if (it->flag == ROSTER_NO_OUTCOME) {
        it->level = level;
        it->flag = flag;
    }
}

// Does nothing once the marker is set. Levels 1 to 3 are wins and 4 is defeat, taken straight from
// the effect id. Without a session the result is told from the first human's side; with one, each
// person gets a roster entry.
void apply_outcome(RuleRun& run, std::size_t id, const RuleScope& s, std::uint8_t& marker) {
    if (marker != 0) return;
    Sim& sim = run.context.sim;
    ScenarioState& st = run.context.state;
    const std::int32_t who = outcome_person(sim, s);
    const std::int32_t first_human = first_human_person(sim).person;
    const auto level = static_cast<std::uint8_t>(id);
    if (!run.context.session) {
        // A win by someone other than the first human is stored as that human's defeat, with
        // outcome_flag telling it apart from a plain one.
        if (level != OUTCOME_DEFEAT) {
            if (who == first_human) {
                st.outcome_level = level;
            } else {
                st.outcome_flag = 1;
                st.outcome_level = OUTCOME_DEFEAT;
            }
            marker = st.outcome_level;
        } else if (who != 0 && who != first_human) {
            // The defeat of another person just removes that player. The marker and the stored
            // level stay 0, so the scenario can still be decided later.
            player_remove(sim, run.context.minute, who);
        } else {
            st.outcome_level = OUTCOME_DEFEAT;
            marker = OUTCOME_DEFEAT;
        }
        return;
    }
    if (level != OUTCOME_DEFEAT) {
        st.outcome_level = level;
        if (who != 0) outcome_entry(sim, who, level, 0);
        // One person's win is a defeat for each other human on the roster, unless that human
        // already has an outcome.
        for (const std::uint64_t p : person_roster(sim)) {
            const auto person = static_cast<std::int32_t>(p);
            if (person != who && person_is_human(sim, person))
                outcome_entry(sim, person, OUTCOME_DEFEAT, OUTCOME_FLAG_LOST_TO_RIVAL);
        }
        marker = level;
    } else if (who != 0) {
        // A defeat in a session leaves outcome_level and the marker alone, because the other
        // players go on.
        outcome_entry(sim, who, OUTCOME_DEFEAT, 0);
        player_remove(sim, run.context.minute, who);
    }
}

// Posts the amount to the company's ledger under the scenario line, while a player's cash is added
// directly to the person record.
void company_cash(RuleRun& run, std::int32_t company, std::int64_t amount) {
    Sim& sim = run.context.sim;
    TrainStepView view = TrainStepView::open(sim, run.context.world, run.context.minute);
    company_ledger_add(view, company, LEDGER_SCENARIO, static_cast<double>(amount));
    view.close(sim);
}

// Asset removal of kind k: the removal form (ids 55..59) or the destruction
// form (ids 299..303).
void remove_assets(RuleRun& run, std::int32_t kind, bool destroy, const RuleScope& s) {
    Sim& sim = run.context.sim;
    World& world = run.context.world;
    const std::int32_t c = s.company;
    const std::int32_t t = s.territory;
    if (!destroy) {
        scenario_remove_assets(sim, world, c, t, kind, 0);
        return;
    }
    // Kinds 0 and 3 have their own destruction steps. The rest share the call of the removal form
    // and differ in its last argument, 1 here and 0 there.
    switch (kind) {
        case 0:
            scenario_remove_track_and_trains(sim, world, c, t);
            stations_destroy_effect(sim, world, run.context.minute, c, t);
            scenario_remove_buildings(sim, world, c, t);
            break;
        case 3:
            stations_destroy_effect(sim, world, run.context.minute, c, t);
            break;
        default:
            scenario_remove_assets(sim, world, c, t, kind, 1);
    }
}

// The code's sign is what counts: positive sets the listed flags to 1, negative to 0. Flags that
// the record is too short to hold are skipped.
void buyable_flags(Sim& sim, std::int32_t t, std::initializer_list<std::size_t> rights,
                   std::int8_t code) {
    const auto r = find_record_mut<TerritoryRecord>(sim.map, t);
    if (!r) return;
    for (std::size_t k : rights)
        if (r->has(TerritoryRecord::buyable[k]))
            r->set(TerritoryRecord::buyable[k], code > 0 ? 1 : 0);
}

// Applies one entry; whether it was a cost modifier.
bool apply_entry(RuleRun& run, std::size_t id, std::int8_t b, const RuleScope& s,
                 std::uint8_t& marker) {
    Sim& sim = run.context.sim;
    World& world = run.context.world;
    // The code has three readings: amount is the decoded money value, val the plain code, and w
    // the amount in thousands. Code 20 gives 110000, 20 and 110. AMOUNT_TEST_VALUE swaps the
    // rule's tested value into val and w, but not into amount.
    const std::int64_t amount = effect_amount(b);
    const std::int32_t val = b == AMOUNT_TEST_VALUE ? s.value : b;
    const auto w = static_cast<std::int32_t>(b == AMOUNT_TEST_VALUE ? s.value : amount / 1000);
    const bool has_c = company_ok(sim, s.company);
    const bool has_p = person_ok(sim, s.player);
    const bool has_t = territory_ok(sim, s.territory);
    // Each block of four variable ids starts one past a multiple of 4, so id 249 gives 248 % 4 = 0
    // and id 256 gives 255 % 4 = 3.
    const std::size_t var = (id - 1) % 4;
    switch (id) {
        case 1:
        case 2:
        case 3:
        case 4:
            apply_outcome(run, id, s, marker);
            return false;
        case 5:
            if (has_c) company_cash(run, s.company, amount);
            return false;
        case 6:
            if (has_p)
                if (auto r = find_record_mut<PersonRecord>(sim.map, s.player))
                    r->set(PersonRecord::cash,
                           r->get(PersonRecord::cash) + static_cast<double>(amount));
            return false;
        case 7: {
            const std::int32_t now = state_block(sim.map).get(StateBlock::economy_state);
            // The code is a shift and not a new state: from 3 with code 2 the sum 5 is held at 4.
            set_economy_state(sim, run.context.minute, std::clamp(now + b, 0, 4));
            return false;
        }
        case 50:
        case 51:
        case 52:
        case 53:
        case 54: {
            if (!has_t) return false;
            // Ids 51 to 54 pick one mask each, 2, 1, 8 and 4 in that order, and id 50 goes through
            // all four. Copying an initializer_list does not copy its elements, so both lists are
            // named and outlive the loop.
            static constexpr std::uint8_t single[] = {2, 1, 8, 4};
            const std::initializer_list<std::uint8_t> all{2, 1, 4, 8};
            const std::initializer_list<std::uint8_t> one{single[id == 50 ? 0 : id - 51]};
            for (std::uint8_t mask : id == 50 ? all : one)
                scenario_grant_rights(sim, world, s.territory, mask, b > 0, s.company);
            return false;
        }
        case 55:
        case 56:
        case 57:
        case 58:
        case 59:
            remove_assets(run, static_cast<std::int32_t>(id - 55), false, s);
            return false;
        case 189:
            if (has_c) company_liquidate(sim, world, run.context.minute, s.company, true);
            return false;
        case 190:
            // This effect passes over humans; a defeat outcome is what can remove one.
            if (has_p && !person_is_human(sim, s.player))
                player_remove(sim, run.context.minute, s.player);
            return false;
        case 191:
            if (has_p)
                note_deviation(sim.deviation_notes, "scenario_human_takes_player",
                               "a human takes over a computer player", "scenario effect 191");
            return false;
        case 192:
            if (has_p && b >= 1)
                note_deviation(sim.deviation_notes, "scenario_set_persona",
                               "persona table copy (LNG texts)", "scenario effect 192");
            return false;
        case 233: {
            const std::int32_t g = b == AMOUNT_TEST_VALUE ? s.value : b;
            // scenario_flood needs a strength of at least 1, so a negative code or tested value
            // does nothing.
            if (has_t && g >= 1) scenario_flood(run, s.territory, g);
            return false;
        }
        case 235:
            if (b >= 1) scenario_train_delete(sim, world, b);
            return false;
        case 236:
            // The ids do not follow the flag order: 237 sets flag 1 and 238 sets flag 0, while 239
            // and 240 set flags 2 and 3.
            if (has_t) buyable_flags(sim, s.territory, {0, 1, 2, 3}, b);
            return false;
        case 237:
            if (has_t) buyable_flags(sim, s.territory, {1}, b);
            return false;
        case 238:
            if (has_t) buyable_flags(sim, s.territory, {0}, b);
            return false;
        case 239:
            if (has_t) buyable_flags(sim, s.territory, {2}, b);
            return false;
        case 240:
            if (has_t) buyable_flags(sim, s.territory, {3}, b);
            return false;
        case 297:
        case 298:
            // Id 297 adds to the allowance and 298 replaces it, both in thousands of the decoded
            // amount: code 5 decodes to 5000 and counts as 5.
            if (has_c)
                if (auto r = find_record_mut<CompanyRecord>(sim.map, s.company);
                    r && r->has(CompanyRecord::track_allowance))
                    r->set(CompanyRecord::track_allowance,
                           id == 297 ? wrap_add(r->get(CompanyRecord::track_allowance), w) : w);
            return false;
        default:
            break;
    }
    // The lower four ids set a variable and the upper four add to it, so id 246 adds to variable
    // 1. The plain code is used, not the money amount. The company, player and territory blocks
    // below follow the same pattern.
    if (id >= 241 && id <= 248) {
        variable_write(state_block(sim.map), StateBlock::variables, (id - 241) % 4, val, id >= 245);
        return false;
    }
    if (id >= 249 && id <= 256) {
        if (has_c)
            variable_write(*find_record_mut<CompanyRecord>(sim.map, s.company),
                           CompanyRecord::variables, var, val, id >= 253);
        return false;
    }
    if (id >= 257 && id <= 264) {
        if (has_p)
            variable_write(*find_record_mut<PersonRecord>(sim.map, s.player),
                           PersonRecord::variables, var, val, id >= 261);
        return false;
    }
    if (id >= 265 && id <= 272) {
        if (has_t)
            variable_write(*find_record_mut<TerritoryRecord>(sim.map, s.territory),
                           TerritoryRecord::variables, var, val, id >= 269);
        return false;
    }
    if (id >= 299 && id <= 303) {
        remove_assets(run, static_cast<std::int32_t>(id - 299), true, s);
        return false;
    }
    // What is left, such as id 60 or 304, is a modifier, and the id itself is the slot index. The
    // result is true just when a slot was written.
    if (!apply_modifier(sim, id, b, s)) return false;
    if (engine_availability(id))
        note_deviation(sim.deviation_notes, "scenario_engines_changed",
                       "engine availability changed; its consumer is not traced",
                       "scenario modifier effect");
    return true;
}

// A code point's low 8 bits per character; bytes that are no UTF-8 stay as
// they are.
void log_append(formats::Bytes& log, std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        const std::size_t len = c < 0x80           ? 1
                                : (c >> 5) == 0x6  ? 2
                                : (c >> 4) == 0xE  ? 3
                                : (c >> 3) == 0x1E ? 4
                                                   : 0;
        // The length test comes first, so a sequence cut off at the end of the text is not read
        // past its last byte.
        bool valid = len >= 1 && i + len <= n;
        for (std::size_t k = 1; valid && k < len; ++k)
            valid = (s[i + k] & 0xC0) == 0x80;
        // Skipping a single byte lets the next round pick up again at the following character.
        if (!valid) {
            log.push_back(c);
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte, 0x1F for two bytes, 0x0F for three and
        // 0x07 for four. The bytes C3 A9 give 3, then (3 << 6) | 0x29 = 0xE9. Code points above
        // 255 lose their upper bits.
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (s[i + k] & 0x3F);
        log.push_back(static_cast<std::uint8_t>(cp & 0xFF));
        i += len;
    }
}

Notice message_notice(Sim& sim, const ScenarioMessage& m) {
    using R = RuleMessageNotice;
    Notice n = notice_of_kind(NOTICE_SCENARIO_MESSAGE);
    notice_set(n, R::display, m.kind);
    notice_set(n, R::trigger, m.trigger);
    notice_set(n, R::player, m.player);
    notice_set(n, R::company, m.company);
    notice_set(n, R::territory, m.territory);
    // Counts one extra byte for each of the three texts.
    const std::size_t need = m.text.size() + m.text2.size() + m.text3.size() + 3;
    std::uint32_t entry = NOTICE_MESSAGE_INLINE;
    // Texts that do not fit go into scenario_messages, and entry holds their index, read before
    // the push. Otherwise entry keeps NOTICE_MESSAGE_INLINE, which tells a reader that the texts
    // are in the notice itself.
    if (need > R::texts.len) {
        // The texts stay whole beside the notice list.
        entry = static_cast<std::uint32_t>(sim.scenario_messages.size());
        sim.scenario_messages.push_back(m);
    } else {
        formats::RecordFaults faults;
        const auto texts = formats::RecordSpan<R>(n.bytes, faults).run_mut(R::texts);
        std::size_t at = 0;
        // The texts follow each other with one byte between them. Sizes 4, 0 and 2 start at 0, 5
        // and 6 and use the 9 bytes counted in need.
        for (const std::string* t : {&m.text, &m.text2, &m.text3}) {
            std::copy(t->begin(), t->end(), texts.begin() + static_cast<std::ptrdiff_t>(at));
            at += t->size() + 1;
        }
    }
    notice_set(n, R::entry, entry);
    return n;
}

}  // namespace

// Packs a wide money range into one byte, in bands with growing steps: code 10 is 10000, 11 is
// 20000, 59 is 500000, 60 is 600000, 104 is 5000000 and 105 is 6000000. The code is widened before
// abs, so -128 works too and gives -29000000.
std::int64_t effect_amount(std::int8_t code) {
    const std::int64_t m = std::abs(static_cast<std::int64_t>(code));
    std::int64_t a = 0;
    if (m <= 10)
        a = m * 1000;
    else if (m <= 59)
        a = (m - 9) * 10000;
    else if (m <= 104)
        a = (m - 54) * 100000;
    else
        a = (m - 99) * 1000000;
    return code < 0 ? -a : a;
}

bool table_has_outcome(const EffectTable& table) {
    for (std::size_t i = EFFECT_OUTCOME_FIRST; i <= EFFECT_OUTCOME_LAST; ++i)
        if (table[i] != 0) return true;
    return false;
}

bool scenario_apply_table(RuleRun& run, const EffectTable& table, const RuleScope& scope) {
    // Starts from the level already reached, so a decided scenario takes no further outcome from
    // this table.
    std::uint8_t marker = run.context.state.outcome_level;
    bool modifier = false;
    // The order matters: outcome ids 1 to 4 run before the rest, so later entries see a roster
    // from which a defeated player may be gone. The lowest outcome that sets the marker wins.
    for (std::size_t id = 0; id < table.size(); ++id) {
        if (table[id] == 0) continue;
        if (apply_entry(run, id, table[id], scope, marker)) modifier = true;
    }
    return modifier;
}

// Returns 1 just when a choice was put to the player and ask_choice reported true.
std::uint64_t scenario_message(RuleRun& run, const ScenarioMessage& message) {
    Sim& sim = run.context.sim;
    // While a log is present the main text goes there and nothing else happens: no notice, no
    // random draw, and a choice is not asked.
    if (sim.message_log) {
        // Two line feeds part this message from the previous one; a log of two bytes or fewer
        // counts as not yet started.
        if (sim.message_log->size() > 2) {
            sim.message_log->push_back(10);
            sim.message_log->push_back(10);
        }
        log_append(*sim.message_log, message.text);
        return 0;
    }
    if (message.kind == MESSAGE_KIND_NEWSPAPER) {
        // The result is unused, but the draw moves the generator on, so leaving it out would
        // change the numbers that follow.
        CrtRng::step(run.context.world.crt_rng);
        auto block = state_block(sim.map);
        block.set(StateBlock::message_flag, 1);
        block.set(StateBlock::message_serial, block.get(StateBlock::message_serial) + 1);
    }
    // The notice is raised before the question, so it is in place when ask_choice runs.
    raise_notice(sim, message_notice(sim, message));
    record_step(sim.step_counters, "scenario_message");
    if (message.kind == MESSAGE_KIND_CHOICE) return run.context.world.ask_choice(message) ? 1 : 0;
    return 0;
}

}  // namespace kelbo::sim
