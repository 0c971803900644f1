#pragma once
// The fixed block of a scenario rule (`Rule::fixed`), owned by the scenario
// rule code: its fields, named once, at their positions in the 866-byte
// layout. Adding a field: one `static constexpr Field<EventRecord, T>
// name{offset};` line below (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct EventRecord {
    using I32 = formats::Field<EventRecord, std::int32_t>;
    static constexpr std::size_t size = 866;  // 712 in the older layout

    // The map reader reads the token count too and names it with the file
    // layout.
    static constexpr I32 token_count{formats::RULE_TOKEN_COUNT_OFFSET};
    static constexpr I32 each_company{36};
    static constexpr I32 each_player{40};
    static constexpr I32 uses_company{44};
    static constexpr I32 uses_player{48};
    static constexpr I32 trigger{52};
    static constexpr I32 human_companies{60};
    static constexpr I32 only_once{72};
    static constexpr I32 fired{76};
    static constexpr I32 message_kind{96};
    static constexpr formats::FieldRow<EventRecord, std::uint8_t> effect_table_0{100};
    static constexpr I32 uses_territory{800};
    static constexpr I32 each_territory{804};
    static constexpr I32 message_once{814};
};

}  // namespace kelbo::sim
