/*
 * Fills the placeholder words of scenario texts with names and numbers read from the map. Both
 * fillers first gather the replacements in one Fill, then hand it to fill, which runs
 * replace_every once per word over the result so far. They differ in where the ids and the test
 * value come from: the scope of a firing, or the rule itself, with ids it leaves at 0 looked up in
 * the pools.
 */
#include "sim/scenario/placeholders.hpp"

#include <array>
#include <optional>

#include "formats/text/latin1.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/places.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/scenario/values.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

// A count of 123,456,000 takes eleven characters, one too many, and shows as "123,456K".
constexpr std::size_t NUMBER_WIDTH = 10;

// Gives an empty string for an id that is not in the pool and for a field that starts past the
// record's end.
template <typename Layout>
std::string record_name(const formats::Map& map, std::int32_t id, formats::ByteRun<Layout> run) {
    const auto r = find_record<Layout>(map, id);
    if (!r || run.at >= r->size()) return {};
    const formats::ByteView bytes = r->bytes();
    // Cut to the bytes the record has, as it may end inside the run. The test above keeps the
    // subtraction from wrapping.
    const auto field = bytes.subspan(run.at, std::min(run.len, bytes.size() - run.at));
    return formats::latin1_to_string(formats::until_nul(field));
}

std::string person_name(const formats::Map& map, std::int32_t id) {
    return id == 0 ? "All Players" : record_name(map, id, PersonRecord::name);
}

std::string company_name(const formats::Map& map, std::int32_t id) {
    return id == 0 ? "All Companies" : record_name(map, id, CompanyRecord::name);
}

std::string territory_name(const formats::Map& map, std::int32_t id) {
    // Negative ids count as no territory too, while the person and company names treat only 0 that
    // way.
    if (id < 1) return "All territories";
    const auto r = find_record<TerritoryRecord>(map, id);
    return r ? territory_name_text(r->bytes()) : std::string{};
}

std::string number_text(std::int64_t v) {
    return format_count_abbrev(static_cast<double>(v), NUMBER_WIDTH);
}

// "(COMPANY_LOADS)": empty without a company, 0 for one not in the pool.
std::string company_loads(const formats::Map& map, std::int32_t company) {
    if (company == 0) return {};
    const auto r = find_record<CompanyRecord>(map, company);
    return number_text(r ? r->get(CompanyRecord::loads_lifetime) : 0);
}

struct Fill {
    std::string player, company, territory, loads, carried, stations, number, money, truth;
};

// The closing parenthesis is part of each word, so "(TRIGGER)" does not match inside
// "(TRIGGER_MONEY)" although it is replaced first.
std::string fill(std::string_view text, const Fill& f) {
    const std::array<std::pair<std::string_view, const std::string*>, 10> words{{
        {"(PLAYER)", &f.player},
        {"(COMPANY)", &f.company},
        {"(GESELLSCHAFT)", &f.company},
        {"(TERRITORY)", &f.territory},
        {"(COMPANY_LOADS)", &f.loads},
        {"(COMPANY_T2T_LOADS)", &f.carried},
        {"(NUMBER_OF_STATIONS_VISITED)", &f.stations},
        {"(TRIGGER)", &f.number},
        {"(TRIGGER_MONEY)", &f.money},
        {"(TRIGGER_TF)", &f.truth},
    }};
    std::string out(text);
    for (const auto& [word, with] : words)
        out = replace_every(out, word, *with);
    return out;
}

// One value feeds three words: 1500 gives "1,500", "$1,500" and "True".
void fill_value(Fill& f, std::int32_t v) {
    f.number = number_text(v);
    f.money = format_message_money(v);
    f.truth = v == 0 ? "False" : "True";
}

// The interface's player: the rule's own, else the first human of the pool,
// else its lowest id.
std::int32_t rule_player(const formats::Map& map, const RuleDef& rule) {
    if (rule.player_id != 0) return rule.player_id;
    const std::vector<std::int32_t> ids = pool_ids_i32(map, PersonRecord::pool);
    for (std::int32_t id : ids)
        if (const auto r = find_record<PersonRecord>(map, id);
            r && r->get(PersonRecord::human) != 0)
            return id;
    return ids.empty() ? 0 : ids.front();
}

// Tries the rule's own company, then the one the player chairs, then the first of the pool. An
// empty pool gives 0, which company_name shows as "All Companies".
std::int32_t rule_company(const formats::Map& map, const RuleDef& rule, std::int32_t player) {
    if (rule.company_id != 0) return rule.company_id;
    if (player != 0)
        if (const auto r = find_record<PersonRecord>(map, player)) {
            const std::int32_t c = r->get(PersonRecord::chaired_company);
            if (c > 0) return c;
        }
    const std::vector<std::int32_t> ids = pool_ids_i32(map, CompanyRecord::pool);
    return ids.empty() ? 0 : ids.front();
}

}  // namespace

std::string replace_every(std::string_view text, std::string_view word, std::string_view with) {
    // An empty word would match without moving `from` on, and the loop would not end.
    if (word.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, from)) {
        out.append(text.substr(from, at - from));
        out.append(with);
        // The search goes on in the source text behind the match, so inserted text is not searched
        // again: "a" replaced by "aa" turns "aba" into "aabaa".
        from = at + word.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string scenario_fill_placeholders(const Sim& sim, std::string_view text,
                                       const PlaceholderScope& scope, std::int32_t carried) {
    const formats::Map& map = sim.map;
    Fill f;
    f.player = person_name(map, scope.player);
    f.company = company_name(map, scope.company);
    f.territory = territory_name(map, scope.territory);
    f.loads = company_loads(map, scope.company);
    f.carried = number_text(carried);
    f.stations = number_text(stations_visited(map));
    fill_value(f, scope.value);
    return fill(text, f);
}

std::string rule_text_fill_placeholders(const formats::Map& map, const RuleDef& rule,
                                        std::string_view text) {
    // The player comes first, because rule_company may need the company this player chairs.
    const std::int32_t player = rule_player(map, rule);
    const std::int32_t company = rule_company(map, rule, player);
    // The last non-zero value wins: 0, 5, 0, 12 gives 12. Without one the number stays 0 and the
    // truth word reads "False".
    std::int32_t number = 0;
    for (std::int32_t v : rule.tokens_b)
        if (v != 0) number = v;
    Fill f;
    f.player = person_name(map, player);
    f.company = company_name(map, company);
    f.territory = territory_name(map, rule.territory_filter);
    f.loads = company_loads(map, company);
    f.carried = number_text(0);  // a rule counts no cargo of its own
    f.stations = number_text(stations_visited(map));
    fill_value(f, number);
    return fill(text, f);
}

}  // namespace kelbo::sim
