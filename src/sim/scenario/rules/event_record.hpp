#pragma once
// The fixed block of a scenario rule (`Rule::fixed`), owned by the scenario
// rule code: its fields, named once, at their positions in the 866-byte
// layout, and, for the older 712-byte layout, the fields that lie elsewhere
// there. Adding a field: one `static constexpr Field<EventRecord, T>
// name{offset};` line below (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

inline constexpr std::size_t EFFECT_COUNT = 350;

struct EventRecord {
    using I32 = formats::Field<EventRecord, std::int32_t>;
    using U8 = formats::Field<EventRecord, std::uint8_t>;
    static constexpr std::size_t size = 866;  // 712 in the older layout
    static constexpr std::size_t effect_entries = EFFECT_COUNT;

    // The map reader reads the token count too and names it with the file
    // layout.
    static constexpr I32 token_count{formats::RULE_TOKEN_COUNT_OFFSET};
    // Bytes 0..99 lie alike in both layouts.
    static constexpr I32 scheduled{16};
    static constexpr I32 due_year{20};
    static constexpr I32 due_month{24};
    static constexpr I32 player{28};
    static constexpr I32 company{32};
    static constexpr I32 each_company{36};
    static constexpr I32 each_player{40};
    static constexpr I32 uses_company{44};
    static constexpr I32 uses_player{48};
    static constexpr I32 trigger{52};
    static constexpr I32 ai_companies{56};
    static constexpr I32 human_companies{60};
    static constexpr I32 ai_players{64};
    static constexpr I32 human_players{68};
    static constexpr I32 only_once{72};
    static constexpr I32 fired{76};
    static constexpr I32 message_kind{96};
    static constexpr formats::FieldRow<EventRecord, std::uint8_t> effect_table_0{100};
    static constexpr formats::FieldRow<EventRecord, std::uint8_t> effect_table_1{450};
    static constexpr I32 uses_territory{800};
    static constexpr I32 each_territory{804};
    static constexpr formats::Field<EventRecord, std::int16_t> territory_filter{808};
    static constexpr I32 show_if_false{810};
    static constexpr I32 message_once{814};
    static constexpr U8 local_company_only{847};
    static constexpr U8 local_player_only{848};
    static constexpr U8 game_mode{849};
    static constexpr I32 effect_permanent_0{850};
    static constexpr I32 effect_permanent_1{854};
    static constexpr I32 effect_months_0{858};
    static constexpr I32 effect_months_1{862};

    // The byte ranges an edit takes from the new encoding (inclusive); the
    // rest is classic data this program does not interpret and keeps.
    struct Range {
        std::size_t first;
        std::size_t last;
    };
    static constexpr Range edited[] = {{4, 7}, {16, 31}, {36, 79}, {96, 817}, {847, 865}};
};

// The older 712-byte block: shorter effect tables, and everything after them
// 154 bytes earlier. The fields before byte 100 are those of EventRecord.
struct EventRecordShort {
    using I32 = formats::Field<EventRecordShort, std::int32_t>;
    using U8 = formats::Field<EventRecordShort, std::uint8_t>;
    static constexpr std::size_t size = 712;
    static constexpr std::size_t effect_entries = 273;

    static constexpr formats::FieldRow<EventRecordShort, std::uint8_t> effect_table_0{100};
    static constexpr formats::FieldRow<EventRecordShort, std::uint8_t> effect_table_1{373};
    static constexpr I32 each_territory{650};
    static constexpr formats::Field<EventRecordShort, std::int16_t> territory_filter{654};
    static constexpr I32 show_if_false{656};
    static constexpr I32 message_once{660};
    static constexpr U8 local_company_only{693};
    static constexpr U8 local_player_only{694};
    static constexpr U8 game_mode{695};
    static constexpr I32 effect_permanent_0{696};
    static constexpr I32 effect_permanent_1{700};
    static constexpr I32 effect_months_0{704};
    static constexpr I32 effect_months_1{708};
};

}  // namespace kelbo::sim
