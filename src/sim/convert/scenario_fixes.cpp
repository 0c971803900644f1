#include "sim/convert/scenario_fixes.hpp"

#include <array>
#include <cstdint>
#include <utility>

#include "sim/convert/rule_condition.hpp"
#include "sim/id_lists.hpp"
#include "sim/pool.hpp"

namespace kelbo::sim {

namespace {

using formats::load_u32;
using formats::load_u8;
using formats::store_le;

constexpr std::size_t PLACE_X = 4;
constexpr std::size_t PLACE_STATION_MARK = 45;

// What the tests of the cases read.
struct Facts {
    const formats::Map& map;
    std::uint32_t w = map.width;
    std::uint32_t h = map.height;
    std::int64_t players = state_person_count(map.state);
    std::int64_t companies = state_company_count(map.state);
    std::uint16_t year = formats::load_u16(map.state, formats::STATE_YEAR_OFFSET).value_or(0);
    std::size_t rules = map.rules.size();

    const formats::Bytes& rule(std::size_t k) const { return map.rules[k].fixed; }
    std::uint32_t word(std::size_t k, std::size_t at) const {
        return load_u32(rule(k), at).value_or(0);
    }
    std::uint8_t byte(std::size_t k, std::size_t at) const {
        return load_u8(rule(k), at).value_or(0);
    }
    // The scope word at 36 and the word at 60 of rule k are both set.
    bool scoped_both(std::size_t k) const { return word(k, 36) != 0 && word(k, 60) != 0; }
};

void set_word(formats::Map& map, std::size_t k, std::size_t at, std::uint32_t v) {
    store_le<std::uint32_t>(map.rules[k].fixed, at, v);
}

// Rule k (from 0) gets the condition read at `va`; an address that holds no
// text leaves the rule as it is.
void condition_from(formats::Map& map, const formats::DataImage& image, std::size_t k,
                    std::uint32_t va) {
    if (auto text = data_image_text(image, va)) rule_set_condition(map.rules, k + 1, *text);
}

}  // namespace

void scenario_fixes_apply(formats::Map& map, const formats::DataImage& image) {
    const Facts f{map};
    const formats::SlotPool& places = map.pool(formats::MapPool::Places);

    if (f.w == 500 && f.h == 500) {
        if (places.records.size() != 203 || f.rules < 4) return;
        const std::vector<std::uint64_t> ids = pool_ids(places);
        const formats::Bytes* first = ids.empty() ? nullptr : pool_get(places, ids.front());
        if (!first || formats::load_u16(*first, PLACE_X).value_or(0) != 237) return;
        if (f.word(3, formats::RULE_TOKEN_COUNT_OFFSET) != 11) return;
        set_word(map, 3, 72, 1);
        set_word(map, 3, 76, 1);
    } else if (f.w == 360 && f.h == 350) {
        if (f.players != 1 || f.year != 1960 || f.rules < 18) return;
        if (!f.scoped_both(1) || f.byte(17, 195) != 20) return;
        condition_from(map, image, 1, 0x559A98);
    } else if (f.w == 400 && f.h == 300) {
        if (f.players != 5 || f.year != 1860 || f.rules < 24 || f.byte(23, 349) != 100) return;
        constexpr std::array<std::pair<std::size_t, std::uint32_t>, 5> fixes{
            {{23, 0x5598BC}, {0, 0x5598E4}, {1, 0x559964}, {2, 0x5599E4}, {13, 0x559A1C}}};
        for (const auto& [k, va] : fixes) {
            condition_from(map, image, k, va);
            set_word(map, k, 52, 0);
        }
    } else if (f.w == 275 && f.h == 275) {
        if (f.players != 4 || f.companies != 4 || f.year != 1957 || f.rules < 23) return;
        if (!f.scoped_both(22) || f.byte(22, 117) != 10 || f.byte(22, 121) != 10) return;
        condition_from(map, image, 1, 0x559B48);
        condition_from(map, image, 2, 0x559B94);
        condition_from(map, image, 2, 0x559BE0);
    } else if (f.w == 350 && f.h == 350) {
        if (f.players != 3 || f.companies != 3 || f.year != 1850 || f.rules < 28) return;
        if (f.word(27, 36) == 0 || f.word(27, 60) != 0 || f.byte(27, 150) == 0) return;
        set_word(map, 27, 72, 0);
    } else if (f.w == 300 && f.h == 300) {
        if (f.players != 1 || f.companies != 1 || f.year != 1847 || f.rules < 14) return;
        formats::Bytes* place = pool_get_mut(map.pool(formats::MapPool::Places), 84);
        if (!place || !f.scoped_both(13) || f.byte(13, 105) != 0xEF) return;
        store_le<std::uint8_t>(map.rules[13].fixed, 105, 17);
        condition_from(map, image, 6, 0x559A2C);
        store_le<std::uint8_t>(*place, PLACE_STATION_MARK, 0);
    }
}

}  // namespace kelbo::sim
