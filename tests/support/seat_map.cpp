/*
 * Builds small maps by writing person and company fields at raw byte offsets into zeroed records
 * of the length the map version reads, so every field not set here stays 0.
 */
#include "support/seat_map.hpp"

namespace kelbo::support {

MapImageBuilder seat_map_builder(const std::vector<SeatPerson>& persons,
                                 const std::vector<std::uint32_t>& roster, std::uint32_t width,
                                 std::uint32_t height) {
    MapImageBuilder b(formats::MAP_VERSION_2348, width, height);
    for (const auto& p : persons) {
        Bytes rec(b.read_length(MapPool::Persons), 0);
        formats::store_le<std::int32_t>(rec, 290, p.human ? 1 : 0);
        formats::store_le<std::int32_t>(rec, 294, p.net_id);
        formats::store_le<std::uint32_t>(rec, 1357, p.identity);
        b.record(MapPool::Persons, p.slot, rec);
    }
    std::vector<std::uint32_t> order = roster;
    // An empty roster means the order of the persons, so persons cannot be left entirely unlisted.
    if (order.empty())
        for (const auto& p : persons)
            order.push_back(p.slot);
    // The 32-bit count is followed directly by 16-bit slots: the third listed person is at 657 + 4
    // = 661.
    b.poke_le<std::uint32_t>(MapBlock::state(), 653, static_cast<std::uint32_t>(order.size()));
    for (std::size_t k = 0; k < order.size(); ++k)
        b.poke_le<std::uint16_t>(MapBlock::state(), 657 + 2 * k,
                                 static_cast<std::uint16_t>(order[k]));
    return b;
}

void add_company(MapImageBuilder& builder, std::uint32_t slot, std::int32_t chairman) {
    Bytes rec(builder.read_length(MapPool::Companies), 0);
    formats::store_le<std::int32_t>(rec, 35, chairman);
    builder.record(MapPool::Companies, slot, rec);
}

}  // namespace kelbo::support
