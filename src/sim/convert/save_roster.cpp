#include "sim/convert/save_roster.hpp"

#include <algorithm>
#include <array>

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
    const std::int32_t n = state.get(StateBlock::person_count);
    // The ids the state block can hold bound the walk, whatever the count says.
    const std::size_t ids_at = StateBlock::person_ids[0].at;
    const std::int64_t room = map.state.size() > ids_at ? (map.state.size() - ids_at) / 2 : 0;
    const std::int64_t walk = std::clamp<std::int64_t>(n, 0, room);
    std::int32_t humans = 0;
    for (std::int64_t i = 0; i < walk; ++i) {
        const std::uint16_t id = state.get(StateBlock::person_ids[static_cast<std::size_t>(i)]);
        const auto p = find_record_mut<PersonRecord>(map, id);
        if (!p || !p->has(P::identity)) continue;
        if (p->get(P::human) != 0) {
            ++humans;
        } else {
            p->set(P::identity, 0);
        }
    }
    if (map.version < formats::MAP_VERSION_2348) return;

    // An empty or negative roster writes its words as they fall (n - 1 = -1).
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
