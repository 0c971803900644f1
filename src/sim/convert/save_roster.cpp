#include "sim/convert/save_roster.hpp"

#include <algorithm>
#include <array>

#include "sim/pool.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

namespace {

constexpr std::size_t STATE_PERSON_COUNT = 653;
constexpr std::size_t STATE_PERSON_IDS = 657;
constexpr std::size_t PERSON_HUMAN = 290;
constexpr std::size_t PERSON_WORD_CLEARED = 1357;
constexpr std::size_t PERSON_MIN_LEN = 1361;

constexpr std::size_t HEADER_ROSTER_WORDS = 336;
constexpr std::size_t HEADER_SESSION_FLAG = 34555;
constexpr std::size_t HEADER_SESSION_SOURCE = 34556;
constexpr std::size_t HEADER_BYTE_CLEARED = 34557;

}  // namespace

void World::to_save_roster(formats::Map& map) {
    using formats::store_le;
    const std::int32_t n = formats::load_i32(map.state, STATE_PERSON_COUNT).value_or(0);
    // The ids the state block can hold bound the walk, whatever the count says.
    const std::int64_t room =
        map.state.size() > STATE_PERSON_IDS ? (map.state.size() - STATE_PERSON_IDS) / 2 : 0;
    const std::int64_t walk = std::clamp<std::int64_t>(n, 0, room);
    std::int32_t humans = 0;
    formats::SlotPool& persons = map.pool(formats::MapPool::Persons);
    for (std::int64_t i = 0; i < walk; ++i) {
        const std::uint16_t id =
            *formats::load_u16(map.state, STATE_PERSON_IDS + 2 * static_cast<std::size_t>(i));
        formats::Bytes* p = pool_get_mut(persons, id);
        if (!p || p->size() < PERSON_MIN_LEN) continue;
        if (formats::load_u32(*p, PERSON_HUMAN).value_or(0) != 0) {
            ++humans;
        } else {
            store_le<std::uint32_t>(*p, PERSON_WORD_CLEARED, 0);
        }
    }
    if (map.version < formats::MAP_VERSION_2348) return;

    // An empty or negative roster writes its words as they fall (n - 1 = -1).
    const std::array<std::int32_t, 6> words{n, n, 1, humans, n - humans, n - 1};
    for (std::size_t k = 0; k < words.size(); ++k)
        store_le<std::int32_t>(map.header, HEADER_ROSTER_WORDS + 4 * k, words[k]);
    store_le<std::uint16_t>(map.header, formats::HEADER_WIDTH_OFFSET,
                            static_cast<std::uint16_t>(map.width));
    store_le<std::uint16_t>(map.header, formats::HEADER_HEIGHT_OFFSET,
                            static_cast<std::uint16_t>(map.height));
    store_le<std::uint8_t>(map.header, HEADER_BYTE_CLEARED, 0);
    store_le<std::uint8_t>(map.header, formats::HEADER_CHECKSUM_OFFSET, 0);
    const std::uint8_t source = formats::load_u8(map.header, HEADER_SESSION_SOURCE).value_or(0);
    store_le<std::uint8_t>(map.header, HEADER_SESSION_FLAG, source != 0 ? 1 : 0);
}

}  // namespace kelbo::sim
