/*
 * Converts scenario rules between the stored record, a fixed byte block with texts and token
 * lists, and the decoded RuleDef. Decoding takes both block lengths, while encoding writes only
 * the long one. An edit goes through scenario_rule_edit, which encodes the rule afresh and lays
 * the interpreted byte ranges over the previous block, so that bytes RuleDef knows nothing of
 * survive. A rule made from a condition text is tokenized first, and its tokens decide whether it
 * runs for each company, player or territory.
 */
#include "sim/scenario/rules/edit.hpp"

#include <algorithm>

#include "formats/text/latin1.hpp"
#include "sim/scenario/tokens.hpp"

namespace kelbo::sim {

namespace {

using E = EventRecord;
using S = EventRecordShort;

// Rule blocks come whole from the reader or from the editor: a short one is
// a legal older layout, so its missing fields are not counted as faults.
template <typename Layout, typename T>
T read_if(formats::ByteView block, formats::Field<Layout, T> f) {
    formats::RecordFaults faults;
    return formats::RecordView<Layout>(block, faults).get(f);
}

template <typename Layout>
bool flag_if(formats::ByteView block, formats::Field<Layout, std::int32_t> f) {
    return read_if(block, f) != 0;
}

// The fields after the effect tables, from a block of the layout.
template <typename Layout>
void decode_tail(formats::ByteView b, RuleDef& d) {
    // The layout sets the bound: a short block fills entries 0 to 272, and 273 to 349 keep the 0
    // that means unused.
    for (std::size_t e = 0; e < Layout::effect_entries; ++e) {
        // The block holds unsigned bytes but amount codes are signed, so a stored 255 becomes -1.
        d.effects[0][e] = static_cast<std::int8_t>(read_if(b, Layout::effect_table_0[e]));
        d.effects[1][e] = static_cast<std::int8_t>(read_if(b, Layout::effect_table_1[e]));
    }
    d.each_territory = flag_if(b, Layout::each_territory);
    d.territory_filter = read_if(b, Layout::territory_filter);
    d.show_if_false = flag_if(b, Layout::show_if_false);
    d.message_once = flag_if(b, Layout::message_once);
    d.local_company_only = read_if(b, Layout::local_company_only) != 0;
    d.local_player_only = read_if(b, Layout::local_player_only) != 0;
    d.game_mode = read_if(b, Layout::game_mode);
    d.effect_permanent = {flag_if(b, Layout::effect_permanent_0),
                          flag_if(b, Layout::effect_permanent_1)};
    d.effect_months = {read_if(b, Layout::effect_months_0), read_if(b, Layout::effect_months_1)};
}

// The terminating zero belongs to the blob and is added after the conversion to Latin-1.
formats::Bytes raw_blob(std::string_view text) {
    formats::Bytes b = formats::string_to_latin1(text);
    b.push_back(0);
    return b;
}

}  // namespace

std::expected<RuleDef, TokenizeError> RuleDef::from_condition(std::string_view condition,
                                                              std::uint8_t trigger) {
    // Tokenizing comes before anything is built, so a condition that fails returns its error and
    // no half-filled rule.
    auto tokens = scenario_tokenize(condition);
    if (!tokens) return std::unexpected(tokens.error());
    RuleDef d;
    d.set_condition(condition, std::move(*tokens));
    d.effect_permanent = {true, true};
    d.ai_companies = d.human_companies = d.ai_players = d.human_players = true;
    d.trigger = trigger;
    return d;
}

RuleDef RuleDef::new_default() {
    // The result is dereferenced unchecked, which relies on scenario_tokenize accepting this
    // condition.
    RuleDef d = *from_condition("", RULE_TRIGGER_END_OF_MONTH);
    d.only_once = true;
    return d;
}

// Text, token lists and the three each_ flags change together here. Flags set earlier are
// overwritten, so a caller that wants other values has to set them afterwards.
void RuleDef::set_condition(std::string_view text, TokenLists tokens) {
    condition = std::string(text);
    tokens_a = std::move(tokens.ids);
    tokens_b = std::move(tokens.values);
    // Reads the member, because the parameter's list has been moved from by now.
    const TokenScope s = scenario_token_scope(tokens_a);
    each_company = s.company;
    each_player = s.player;
    each_territory = s.territory;
}

// The each_ flags are taken as stored and not derived again from the tokens, so a record whose
// flags differ from what its condition reads keeps them.
RuleDef event_record_decode(const formats::Rule& rule) {
    RuleDef d;
    d.condition = rule.condition;
    d.tokens_a = rule.tokens_a;
    d.tokens_b = rule.tokens_b;
    d.message = rule.message;
    d.text2 = rule.text2;
    d.text3 = rule.text3;
    d.title = rule.title;

    const formats::ByteView b = rule.fixed;
    // These fields lie before byte 100, where the two layouts agree, so E also serves a short
    // block.
    d.scheduled = flag_if(b, E::scheduled);
    d.due_year = read_if(b, E::due_year);
    d.due_month = read_if(b, E::due_month);
    d.player_id = read_if(b, E::player);
    d.company_id = read_if(b, E::company);
    d.each_company = flag_if(b, E::each_company);
    d.each_player = flag_if(b, E::each_player);
    // Only the low byte is kept: a stored 259 would read as trigger 3.
    d.trigger = static_cast<std::uint8_t>(read_if(b, E::trigger));
    d.ai_companies = flag_if(b, E::ai_companies);
    d.human_companies = flag_if(b, E::human_companies);
    d.ai_players = flag_if(b, E::ai_players);
    d.human_players = flag_if(b, E::human_players);
    d.only_once = flag_if(b, E::only_once);
    d.fired = flag_if(b, E::fired);
    const std::int32_t kind = read_if(b, E::message_kind);
    // Any number other than 1 or 2, such as 7 or -1, falls back to the dialog.
    d.message_kind = kind == 1 || kind == 2 ? static_cast<std::uint8_t>(kind) : 0;
    // Whatever is shorter than the long layout is read as the short one, not only blocks of
    // exactly 712 bytes.
    if (b.size() >= E::size)
        decode_tail<E>(b, d);
    else
        decode_tail<S>(b, d);
    return d;
}

std::vector<RuleDef> event_records_decode(const std::vector<formats::Rule>& rules) {
    std::vector<RuleDef> out;
    out.reserve(rules.size());
    for (const formats::Rule& r : rules)
        out.push_back(event_record_decode(r));
    return out;
}

formats::Rule event_record_encode(const RuleDef& d) {
    formats::Rule out;
    // Bytes not set below stay zero, among them 80 to 95 and 818 to 846, which scenario_rule_edit
    // can bring back from the previous block.
    out.fixed.assign(E::size, 0);
    formats::RecordFaults faults;
    const formats::RecordSpan<E> f(out.fixed, faults);
    const auto flag = [](bool v) { return v ? 1 : 0; };
    f.set(E::token_count, static_cast<std::int32_t>(d.tokens_a.size()));
    f.set(E::scheduled, flag(d.scheduled));
    f.set(E::due_year, d.due_year);
    f.set(E::due_month, d.due_month);
    f.set(E::player, d.player_id);
    f.set(E::company, d.company_id);
    f.set(E::each_company, flag(d.each_company));
    f.set(E::each_player, flag(d.each_player));
    f.set(E::trigger, d.trigger);
    f.set(E::ai_companies, flag(d.ai_companies));
    f.set(E::human_companies, flag(d.human_companies));
    f.set(E::ai_players, flag(d.ai_players));
    f.set(E::human_players, flag(d.human_players));
    f.set(E::only_once, flag(d.only_once));
    f.set(E::fired, flag(d.fired));
    f.set(E::message_kind, d.message_kind);
    for (std::size_t e = 0; e < EFFECT_COUNT; ++e) {
        // Stored as the unsigned byte with the same bits, -1 as 255, which decode_tail turns back.
        f.set(E::effect_table_0[e], static_cast<std::uint8_t>(d.effects[0][e]));
        f.set(E::effect_table_1[e], static_cast<std::uint8_t>(d.effects[1][e]));
    }
    f.set(E::each_territory, flag(d.each_territory));
    f.set(E::territory_filter, d.territory_filter);
    f.set(E::show_if_false, flag(d.show_if_false));
    f.set(E::message_once, flag(d.message_once));
    f.set(E::local_company_only, static_cast<std::uint8_t>(flag(d.local_company_only)));
    f.set(E::local_player_only, static_cast<std::uint8_t>(flag(d.local_player_only)));
    f.set(E::game_mode, d.game_mode);
    f.set(E::effect_permanent_0, flag(d.effect_permanent[0]));
    f.set(E::effect_permanent_1, flag(d.effect_permanent[1]));
    f.set(E::effect_months_0, d.effect_months[0]);
    f.set(E::effect_months_1, d.effect_months[1]);

    out.condition = d.condition;
    out.tokens_a = d.tokens_a;
    out.tokens_b = d.tokens_b;
    out.message = d.message;
    out.text2 = d.text2;
    out.text3 = d.text3;
    out.title = d.title;
    // Rebuilt from the texts just copied, so the blobs and the strings cannot drift apart after an
    // edit.
    out.raw_blobs = {raw_blob(d.condition), raw_blob(d.message), raw_blob(d.text2),
                     raw_blob(d.text3), raw_blob(d.title)};
    return out;
}

formats::Rule scenario_rule_edit(const RuleDef& rule, const formats::Rule* previous) {
    formats::Rule out = event_record_encode(rule);
    formats::RecordFaults faults;
    const formats::RecordSpan<E> f(out.fixed, faults);
    // The uses-words are set before the merge because they lie inside edited ranges, at 44, 48 and
    // 800, and reach the kept block through the copy below.
    const TokenScope s = scenario_token_scope(rule.tokens_a);
    f.set(E::uses_company, s.company ? 1 : 0);
    f.set(E::uses_player, s.player ? 1 : 0);
    f.set(E::uses_territory, s.territory ? 1 : 0);
    // Without a previous block, or over a short one, the fresh encoding stands. An edited 712-byte
    // rule thus grows to 866 bytes, and its uninterpreted bytes are not carried over.
    if (!previous || previous->fixed.size() != E::size) return out;
    formats::Bytes kept = previous->fixed;
    // The ranges are inclusive, hence last + 1: {16, 31} copies 16 bytes. Bytes 32 to 35, the
    // company, fall in the gap before {36, 79} and need the copy of their own that follows.
    for (const E::Range r : E::edited)
        std::copy(out.fixed.begin() + static_cast<std::ptrdiff_t>(r.first),
                  out.fixed.begin() + static_cast<std::ptrdiff_t>(r.last + 1),
                  kept.begin() + static_cast<std::ptrdiff_t>(r.first));
    // The company a rule belongs to is edited too.
    std::copy(out.fixed.begin() + static_cast<std::ptrdiff_t>(E::company.at),
              out.fixed.begin() + static_cast<std::ptrdiff_t>(E::company.at + 4),
              kept.begin() + static_cast<std::ptrdiff_t>(E::company.at));
    // Only the fixed block is merged; texts, tokens and blobs stay those of the new encoding.
    out.fixed = std::move(kept);
    return out;
}

RuleDef::RuleDef() noexcept = default;
RuleDef::RuleDef(const RuleDef&) = default;
RuleDef::RuleDef(RuleDef&&) noexcept = default;
RuleDef& RuleDef::operator=(const RuleDef&) = default;
RuleDef& RuleDef::operator=(RuleDef&&) noexcept = default;
RuleDef::~RuleDef() = default;

}  // namespace kelbo::sim
