/*
 * Recognises a few known scenarios and patches their rules or places in place. The map size picks
 * one case, whose further tests compare state counts, the year and rule fields; the first failed
 * test leaves the map untouched. Replacement conditions are read from the data image by address
 * and handed to the rule code, which rebuilds the tokens.
 */
#include "sim/convert/scenario_fixes.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "sim/convert/rule_condition.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/scenario/rules/event_record.hpp"
#include "sim/towns/place_record.hpp"

namespace kelbo::sim {

namespace {

using E = EventRecord;
using Word = formats::Field<EventRecord, std::int32_t>;
// The bytes of the first effect table that identify and mend the scenarios.
constexpr std::size_t EFFECT_BYTE_5 = 5;
constexpr std::size_t EFFECT_BYTE_17 = 17;
constexpr std::size_t EFFECT_BYTE_21 = 21;
constexpr std::size_t EFFECT_BYTE_50 = 50;
constexpr std::size_t EFFECT_BYTE_95 = 95;
constexpr std::size_t EFFECT_BYTE_249 = 249;

// What the tests of the cases read.
struct Facts {
    // The map must stay the first member, because the initialisers below read it and members are
    // initialised in declaration order. The plain values are copies taken at the start, while the
    // methods read the rules as they are at the time of the call.
    const formats::Map& map;
    std::uint32_t w = map.width;
    std::uint32_t h = map.height;
    std::int64_t players = state_person_count(map.state);
    std::int64_t companies = state_company_count(map.state);
    std::uint16_t year = state_block(map).get(formats::StateBlock::year);
    std::size_t rules = map.rules.size();

    // Here k counts from 0 and is not checked, so a case must compare the rule count first:
    // reading rule 17 needs at least 18 rules.
    RecordView<EventRecord> rule(std::size_t k) const {
        return record_view<EventRecord>(map, map.rules[k].fixed);
    }
    std::int32_t word(std::size_t k, Word f) const { return rule(k).get(f); }
    // Byte `at` of rule k's first effect table.
    std::uint8_t effect(std::size_t k, std::size_t at) const {
        return rule(k).get(E::effect_table_0[at]);
    }
    // The each-company and human-companies words of rule k are both set.
    bool scoped_both(std::size_t k) const {
        return word(k, E::each_company) != 0 && word(k, E::human_companies) != 0;
    }
};

void set_word(formats::Map& map, std::size_t k, Word f, std::int32_t v) {
    record_span<EventRecord>(map, map.rules[k].fixed).set(f, v);
}

// Rule k (from 0) gets the condition read at `va`; an address that holds no
// text leaves the rule as it is.
void condition_from(formats::Map& map, const formats::DataImage& image, std::size_t k,
                    std::uint32_t va) {
    // The rule setter counts from 1, so index 23 is passed on as rule 24.
    if (auto text = data_image_text(image, va)) rule_set_condition(map.rules, k + 1, *text);
}

}  // namespace

void scenario_fixes_apply(formats::Map& map, const formats::DataImage& image) {
    const Facts f{map};
    const formats::SlotPool& places = map.pool(PlaceRecord::pool);

    if (f.w == 500 && f.h == 500) {
        // The rule count is tested here because index 3 is read and written below. The place count
        // and the x of the first place tell this scenario from others of the same size.
        if (places.records.size() != 203 || f.rules < 4) return;
        const std::vector<std::uint64_t> ids = pool_ids(places);
        const auto first = ids.empty() ? std::nullopt : find_record<PlaceRecord>(map, ids.front());
        if (!first || first->get(PlaceRecord::x) != 237) return;
        if (f.word(3, E::token_count) != 11) return;
        set_word(map, 3, E::only_once, 1);
        set_word(map, 3, E::fired, 1);
    } else if (f.w == 360 && f.h == 350) {
        if (f.players != 1 || f.year != 1960 || f.rules < 18) return;
        if (!f.scoped_both(1) || f.effect(17, EFFECT_BYTE_95) != 20) return;
        condition_from(map, image, 1, 0x559A98);
    } else if (f.w == 400 && f.h == 300) {
        if (f.players != 5 || f.year != 1860 || f.rules < 24 ||
            f.effect(23, EFFECT_BYTE_249) != 100)
            return;
        // Pairs of a rule index, counted from 0, and the address of its new condition.
        constexpr std::array<std::pair<std::size_t, std::uint32_t>, 5> fixes{
            {{23, 0x5598BC}, {0, 0x5598E4}, {1, 0x559964}, {2, 0x5599E4}, {13, 0x559A1C}}};
        for (const auto& [k, va] : fixes) {
            condition_from(map, image, k, va);
            // The trigger word is cleared even when the address gave no text and the condition
            // stayed as it was.
            set_word(map, k, E::trigger, 0);
        }
    } else if (f.w == 275 && f.h == 275) {
        if (f.players != 4 || f.companies != 4 || f.year != 1957 || f.rules < 23) return;
        if (!f.scoped_both(22) || f.effect(22, EFFECT_BYTE_17) != 10 ||
            f.effect(22, EFFECT_BYTE_21) != 10)
            return;
        condition_from(map, image, 1, 0x559B48);
        condition_from(map, image, 2, 0x559B94);
        condition_from(map, image, 2, 0x559BE0);
    } else if (f.w == 350 && f.h == 350) {
        if (f.players != 3 || f.companies != 3 || f.year != 1850 || f.rules < 28) return;
        // Unlike the cases that use scoped_both, this one wants the each-company word set and the
        // human-companies word clear.
        if (f.word(27, E::each_company) == 0 || f.word(27, E::human_companies) != 0 ||
            f.effect(27, EFFECT_BYTE_50) == 0)
            return;
        set_word(map, 27, E::only_once, 0);
    } else if (f.w == 300 && f.h == 300) {
        if (f.players != 1 || f.companies != 1 || f.year != 1847 || f.rules < 14) return;
        // The place is looked up before anything is written, so a map without place 84 keeps its
        // rules unchanged too.
        const auto place = find_record_mut<PlaceRecord>(map, 84);
        if (!place || !f.scoped_both(13) || f.effect(13, EFFECT_BYTE_5) != 0xEF) return;
        // Once the byte is 17 the test for 0xEF fails, so a second run over the same map changes
        // nothing in this case.
        record_span<EventRecord>(map, map.rules[13].fixed)
            .set(E::effect_table_0[EFFECT_BYTE_5], 17);
        condition_from(map, image, 6, 0x559A2C);
        place->set(PlaceRecord::station_mark, 0);
    }
}

}  // namespace kelbo::sim
