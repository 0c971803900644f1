#pragma once
// The person record (pool Person), owned by the finance code: its fields,
// named once. Adding a field: one `static constexpr Field<PersonRecord, T>
// name{offset};` line below with the width and sign the person record gives
// it (formats/record.hpp describes the views and their bounds).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"
#include "sim/core/id_lists.hpp"

namespace kelbo::sim {

struct PersonRecord {
    using I32 = formats::Field<PersonRecord, std::int32_t>;
    static constexpr formats::MapPool pool = formats::MapPool::Persons;
    static constexpr std::size_t size = 1398;

    static constexpr formats::Field<PersonRecord, std::uint32_t> person_id{0};
    static constexpr formats::Field<PersonRecord, std::uint32_t> exists{4};
    static constexpr formats::ByteRun<PersonRecord> biography{39, 250};
    // The NUL after a biography of the whole 250 bytes.
    static constexpr formats::Field<PersonRecord, std::uint8_t> biography_end{289};
    static constexpr I32 human{290};
    // Net id of the controlling peer; -1 when none.
    static constexpr I32 net_id{294};
    static constexpr formats::Field<PersonRecord, double> cash{298};
    // Shares held in the company of roster slot s (0..35); negative = short.
    static constexpr formats::FieldRow<PersonRecord, std::int32_t> holdings{467};
    // One i32 per roster slot.
    static constexpr std::size_t holding_slots = ROSTER_LIMIT;
    static constexpr formats::ByteRun<PersonRecord> holdings_bytes{467, 4 * holding_slots};
    static constexpr I32 chaired_company{611};
    static constexpr I32 next_found{615};
    // Cost-modifier percentages by cost category.
    static constexpr formats::FieldRow<PersonRecord, std::int16_t> modifiers{619};
    static constexpr formats::Field<PersonRecord, std::uint8_t> persona{1327};
    static constexpr formats::Field<PersonRecord, std::uint8_t> persona_copy{306};
    // The scenario's player slot: 0 mandatory / 1 optional, who may play it,
    // and whether the user may change that.
    static constexpr formats::Field<PersonRecord, std::uint8_t> optional{1328};
    static constexpr formats::Field<PersonRecord, std::uint8_t> computer_allowed{1329};
    static constexpr formats::Field<PersonRecord, std::uint8_t> human_allowed{1330};
    static constexpr formats::Field<PersonRecord, std::uint8_t> override_allowed{1331};
    static constexpr formats::FieldRow<PersonRecord, std::int32_t> variables{1332};
    static constexpr I32 random{1352};
    // Seat identity of the network player who holds or last held the
    // person; 0 = never held. Left out of the state digest.
    static constexpr formats::Field<PersonRecord, std::uint32_t> identity{1357};
    static constexpr formats::ByteRun<PersonRecord> identity_bytes{1357, 4};

    // The finance fields (taking part is `exists`): name, the company
    // chaired, standing, the margin call and the foundings.
    static constexpr formats::ByteRun<PersonRecord> name{8, 31};
    // The game minute of the person's last failed election as challenger;
    // 0: none.
    static constexpr I32 job_attempt_time{1319};
    static constexpr I32 standing{1323};
    // Game minute after which a human's margin call is enforced; 0: none.
    static constexpr I32 margin_deadline{1348};
    static constexpr I32 last_found_time{1361};
    static constexpr I32 found_count{1365};
    // The computer person's turn: the flag
    // set when the person gives up founding and trades shares instead.
    static constexpr formats::Field<PersonRecord, std::uint8_t> ai_trader{1356};

    // Ten yearly pairs (personal cash, stock wealth), newest first; the year
    // end pushes one pair.
    static constexpr formats::FieldRow<PersonRecord, double> wealth_cash{307, 16};
    static constexpr formats::FieldRow<PersonRecord, double> wealth_stock{315, 16};
    static constexpr formats::ByteRun<PersonRecord> wealth_history{307, 160};
    static constexpr std::size_t wealth_years = 10;
};

}  // namespace kelbo::sim
