#pragma once
// The link record (pool Link, saved as pool_58): one building and one station
// within its reach, in both of their link lists. Owned by the cargo code.
// Adding a field: one `static constexpr Field<LinkRecord, T> name{offset};`
// line below (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct LinkRecord {
    static constexpr formats::MapPool pool = formats::MapPool::Pool58;
    // Records come from the file; a link needs at least these bytes.
    static constexpr std::size_t size = 14;

    static constexpr formats::Field<LinkRecord, std::uint16_t> industry{0};
    static constexpr formats::Field<LinkRecord, std::uint16_t> other_end{2};
    static constexpr formats::Field<LinkRecord, std::uint16_t> distance{4};
    static constexpr formats::Field<LinkRecord, std::int32_t> next{6};
    static constexpr formats::Field<LinkRecord, std::int32_t> next_of_station{10};
};

}  // namespace kelbo::sim
