#include "sim/convert/save_roster.hpp"

#include <array>

#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

void World::to_save_roster(formats::Map& map) {
    using formats::HeaderBlock;
    using formats::StateBlock;
    using P = PersonRecord;
    const auto state = state_block(map);
    // The count as every reader of the roster takes it: 0 for a negative
    // word, at most the 32 ids of the person list. The summary words below
    // are then small and cannot overflow.
    const auto n = static_cast<std::int32_t>(state_person_count(map.state));
    std::int32_t humans = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint16_t id = state.get(StateBlock::person_ids[static_cast<std::size_t>(i)]);
        const auto p = find_record_mut<PersonRecord>(map, id);
        if (!p || !p->has(P::identity)) continue;
        if (p->get(P::human) != 0) {
            ++humans;
        } else if (p->get(P::net_id) <= 0) {
            p->set(P::identity, 0);
        }
        // A person the computer plays for a network player who left keeps
        // the identity of that player (its controlling net id stays that
        // player's): the seat stays free for it in every copy of the game,
        // the snapshot of a later joiner and the save a game goes on from.
    }
    if (map.version < formats::MAP_VERSION_2348) return;

    // An empty roster writes its words as they fall (n - 1 = -1).
    const std::array<std::int32_t, 6> words{n, n, 1, humans, n - humans, n - 1};
    const auto header = header_block(map);
    for (std::size_t k = 0; k < words.size(); ++k)
        header.set(HeaderBlock::roster_words[k], words[k]);
    header.set(HeaderBlock::width, static_cast<std::uint16_t>(map.width));
    header.set(HeaderBlock::height, static_cast<std::uint16_t>(map.height));
    header.set(HeaderBlock::byte_34557, 0);
    // Only the checksum's low byte; the writer fills in the whole word.
    header.set(HeaderBlock::checksum, header.get(HeaderBlock::checksum) & 0xFFFFFF00u);
    const std::uint8_t source = header.get(HeaderBlock::session_source);
    header.set(HeaderBlock::session_flag, source != 0 ? 1 : 0);
}

}  // namespace kelbo::sim
