/*
 * Walks the scenario's rule list in order for one trigger and tests a matching rule for its
 * combinations of player, company and territory, either by due month or by evaluating its tokens.
 * A passing combination posts its message before anything is applied, because the answer to a
 * choice picks the effect table. Temporary changes leave scheduled reversal rules at the end of
 * the same list, where later start-of-month runs find them. The state is edited inside the context
 * taken by value and moved out at the end.
 */
#include "sim/scenario/rules/rule_run.hpp"

#include <limits>

#include "formats/map/map_blocks.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/scenario/eval.hpp"
#include "sim/scenario/rules/rule_effects.hpp"
#include "sim/scenario/rules/sim_host.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using formats::StateBlock;

// Other values of `game_mode`, such as the 0 of a reversal rule, run in both kinds of session.
constexpr std::uint8_t MODE_SINGLE = 1;
constexpr std::uint8_t MODE_MULTI = 2;

std::int32_t year_of(std::int32_t minute) {
    return minute / MINUTES_PER_YEAR;
}
// One-based, unlike the plain year count above; `reversal_rule` takes the 1 off again for its
// month arithmetic.
std::int32_t month_of(std::int32_t minute) {
    return (minute % MINUTES_PER_YEAR) / MINUTES_PER_MONTH + 1;
}

std::vector<std::int32_t> ids_of(const std::vector<std::uint64_t>& ids) {
    std::vector<std::int32_t> out;
    out.reserve(ids.size());
    for (std::uint64_t id : ids)
        out.push_back(static_cast<std::int32_t>(id));
    return out;
}

// The default single id 0 lets a loop go round once for a dimension the rule does not ask for. A
// requested roster that is empty gives no rounds, so the rule is then not tested.
struct Scopes {
    std::vector<std::int32_t> players{0};
    std::vector<std::int32_t> companies{0};
    std::vector<std::int32_t> territories{0};
};

// The lists are taken once per rule, so records that its own effects add or remove do not change
// which ids are visited.
Scopes scopes_of(const Sim& sim, const RuleDef& rule) {
    Scopes s;
    if (rule.each_player)
        s.players = ids_of(state_roster_persons(
            sim.map.state, 0, state_person_count(sim.map.state, PLAYER_LIST_LIMIT)));
    if (rule.each_company) s.companies = ids_of(company_roster(sim));
    if (rule.each_territory) s.territories = pool_ids_i32(sim.map, TerritoryRecord::pool);
    return s;
}

bool player_passes(const Sim& sim, const RuleDef& rule, std::int32_t player,
                   const HumanPerson& first) {
    if (!rule.each_player) return true;
    if (rule.local_player_only) return player == first.person;
    return person_is_human(sim, player) ? rule.human_players : rule.ai_players;
}

bool company_passes(const Sim& sim, const RuleDef& rule, std::int32_t company, std::int32_t player,
                    const HumanPerson& first) {
    if (!rule.each_company) return true;
    if (rule.local_company_only) return company == first.company;
    const auto r = find_record<CompanyRecord>(sim.map, company);
    // An id whose record is gone counts as having chairman 0 instead of being read.
    const std::int32_t chairman = r ? r->get(CompanyRecord::chairman) : 0;
    const bool pass = person_is_human(sim, chairman) ? rule.human_companies : rule.ai_companies;
    if (!pass) return false;
    // With players looped as well, a company passes only beside its own chairman, so it does not
    // fire once per player.
    return !rule.each_player || chairman == player;
}

// Later months count too, so a missed month is caught up. A rule due in 1950/11 also passes in
// 1951/1, by the year alone although 1 is below 11.
bool schedule_due(const RuleDef& rule, std::int32_t minute) {
    const std::int32_t y = year_of(minute);
    return y > rule.due_year || (y == rule.due_year && month_of(minute) >= rule.due_month);
}

// What one rule's run carries from scope to scope.
struct RuleRunning {
    // Shared by the scopes of one rule: given to the evaluation and then to the placeholder
    // filling.
    std::int32_t carried = 0;
    bool message_shown = false;
    std::vector<RuleDef> reversals;
};

// Failed skips one scope, while Error ends the rule's remaining scopes.
enum class Test : std::uint8_t { Passed, Failed, Error };

ScenarioMessage message_for(const Sim& sim, const RuleDef& rule, const RuleScope& scope,
                            std::int32_t carried, std::uint8_t trigger) {
    ScenarioMessage m;
    m.text = scenario_fill_placeholders(sim, rule.message, scope, carried);
    m.text2 = scenario_fill_placeholders(sim, rule.text2, scope, carried);
    m.text3 = scenario_fill_placeholders(sim, rule.text3, scope, carried);
    m.player = scope.player;
    m.company = scope.company;
    m.territory = scope.territory;
    m.kind = rule.message_kind;
    m.trigger = trigger;
    return m;
}

// The message of a firing and the table it selects.
std::size_t post_message(RuleRun& run, const RuleDef& rule, const RuleScope& scope,
                         std::int32_t carried, std::uint8_t trigger) {
    Sim& sim = run.context.sim;
    ScenarioState& st = run.context.state;
    const ScenarioMessage m = message_for(sim, rule, scope, carried, trigger);
    // An open log comes before the other cases, so a choice is not asked there and table 0
    // applies.
    if (sim.message_log) {
        scenario_message(run, m);
        return 0;
    }
    if (table_has_outcome(rule.effects[0])) {
        // The level is still unchanged by this firing, since its table is applied after the
        // message. Once an outcome is set, later outcome texts do not replace the first.
        if (st.outcome_level == 0) st.outcome_text.assign(m.text.begin(), m.text.end());
        return 0;
    }
    if (m.kind == MESSAGE_KIND_CHOICE) {
        // In a multiplayer session the choice is not posted and table 0 is taken.
        if (state_block(sim.map).get(StateBlock::session_flag) != 0) return 0;
        return scenario_message(run, m) != 0 ? 1 : 0;
    }
    scenario_message(run, m);
    return 0;
}

}  // namespace

std::int8_t reversed_code(std::int8_t code) {
    if (code == std::numeric_limits<std::int8_t>::min())
        return std::numeric_limits<std::int8_t>::max();
    return static_cast<std::int8_t>(-code);
}

RuleDef reversal_rule(const RuleDef& fired, std::size_t table, const PlaceholderScope& scope,
                      std::int32_t minute, const std::vector<EffectDescriptor>& descriptors) {
    // Months are counted from year 0 so that the year carries over. Three months from 1950/11 give
    // 3 + 23400 + 11 - 1 = 23413, which splits into 1951 and 1 + 1, February. The 64-bit sum
    // cannot overflow on the way.
    const std::int64_t index = std::int64_t{fired.effect_months[table]} +
                               std::int64_t{year_of(minute)} * 12 + month_of(minute) - 1;
    RuleDef r;
    r.trigger = static_cast<std::uint8_t>(TriggerKind::StartOfMonth);
    r.game_mode = 0;
    r.scheduled = true;
    r.due_year = static_cast<std::int32_t>(index / 12);
    r.due_month = static_cast<std::int32_t>(index % 12 + 1);
    r.player_id = scope.player;
    r.company_id = scope.company;
    // An id of 0 leaves its loop at the default 0, which still equals the stored id when the
    // schedule is tested.
    r.each_player = scope.player != 0;
    r.each_company = scope.company != 0;
    r.each_territory = false;
    r.territory_filter = 0;
    r.ai_companies = r.human_companies = r.ai_players = r.human_players = true;
    // The due test stays true in later months, so without this the change would be undone again
    // each month.
    r.only_once = true;
    const EffectTable& from = fired.effects[table];
    // Instant effects get code 0, which `scenario_apply_table` passes over.
    for (std::size_t i = 0; i < from.size() && i < descriptors.size(); ++i)
        r.effects[0][i] = descriptors[i].instant ? 0 : reversed_code(from[i]);
    // Permanent, or the reversal would schedule a reversal of its own.
    r.effect_permanent = {true, true};
    r.effect_months = {1, 1};
    return r;
}

std::optional<ScenarioState> scenario_rules_run(std::uint8_t trigger, ScenarioContext context,
                                                std::uint32_t& seed_word) {
    RuleRun run{context, seed_word};
    Sim& sim = context.sim;
    ScenarioState& st = context.state;
    const std::int32_t minute = context.minute;
    const bool campaign = header_block(sim.map).get(formats::HeaderBlock::session_source) != 0;
    const bool multiplayer = state_block(sim.map).get(StateBlock::session_flag) != 0;
    const bool status_or_briefing = trigger == 6 || trigger == 7;
    SimScenarioHost host(sim, context.world.crt_rng, minute);

    // The size is read again on each pass, so rules appended during this run are reached as well.
    for (std::size_t k = 0; k < st.events.size(); ++k) {
        if (st.events[k].trigger != trigger) continue;
        // A copy: reversal rules appended below move the list.
        const RuleDef rule = st.events[k];
        const std::uint8_t outcome_before = st.outcome_level;
        if (!campaign && ((rule.game_mode == MODE_SINGLE && multiplayer) ||
                          (rule.game_mode == MODE_MULTI && !multiplayer)))
            continue;
        // A quiet rule is tested and may show its message, but its tables are not applied.
        const bool quiet = status_or_briefing || rule.local_company_only || rule.local_player_only;
        const Scopes scopes = scopes_of(sim, rule);
        RuleRunning running;
        bool error = false;
        for (std::int32_t p : scopes.players) {
            const HumanPerson first = first_human_person(sim);
            if (!player_passes(sim, rule, p, first)) continue;
            for (std::int32_t c : scopes.companies) {
                if (!company_passes(sim, rule, c, p, first)) continue;
                for (std::int32_t t : scopes.territories) {
                    if (rule.each_territory && rule.territory_filter >= 1 &&
                        t != rule.territory_filter)
                        continue;
                    std::int32_t value = 0;
                    Test test = Test::Failed;
                    if (rule.scheduled) {
                        // A scheduled rule does not evaluate its tokens, and its test value stays
                        // 0.
                        if (p == rule.player_id && c == rule.company_id &&
                            schedule_due(rule, minute))
                            test = Test::Passed;
                    } else {
                        EvalContext ec{
                            host, seed_word, running.carried, static_cast<std::uint32_t>(c), p,
                            t,    quiet};
                        const auto v = scenario_eval(ec, rule.tokens_a, rule.tokens_b);
                        if (!v) {
                            test = Test::Error;
                        } else {
                            value = *v;
                            test = value != 0 ? Test::Passed : Test::Failed;
                        }
                    }
                    // Scopes that fired earlier keep their effects, and the run goes on with the
                    // next rule.
                    if (test == Test::Error) {
                        error = true;
                        break;
                    }
                    if (test == Test::Failed) {
                        if (!(rule.show_if_false && trigger == 7)) continue;
                        value = 0;
                    }
                    // Read from the list and not from the copy, because an earlier scope of this
                    // loop may have set it: once means one scope, not once per scope.
                    if (rule.only_once && st.events[k].fired && !status_or_briefing) continue;

                    const RuleScope scope{p, c, t, value};
                    std::size_t table = 0;
                    // The message concerns the first human only. A rule firing for company 5 alone
                    // while that human has company 2 shows nothing, yet still applies table 0.
                    const bool show = rule.message.size() >= 2 &&
                                      (!rule.message_once || !running.message_shown) &&
                                      (trigger == 7 || p == first.person || (p == 0 && c == 0) ||
                                       c == first.company);
                    if (show) {
                        running.message_shown = true;
                        table = post_message(run, rule, scope, running.carried, trigger);
                    }
                    st.events[k].fired = true;
                    if (quiet) continue;
                    // The call must stay on the left: it does the applying, and behind the
                    // permanent test it would be skipped for permanent tables.
                    if (scenario_apply_table(run, rule.effects[table], scope) &&
                        !rule.effect_permanent[table])
                        running.reversals.push_back(
                            reversal_rule(rule, table, scope, minute, st.effects));
                }
                if (error) break;
            }
            if (error) break;
        }
        // Applied effects are always undone, also after an evaluation error.
        for (auto it = running.reversals.rbegin(); it != running.reversals.rend(); ++it)
            st.events.push_back(std::move(*it));
        // Checked after the reversals are appended, so a rule that decides the game still leaves
        // them in the returned state.
        if (st.outcome_level != outcome_before) break;
    }
    return std::move(context.state);
}

}  // namespace kelbo::sim
