#pragma once
// The cargo lot record (pool Lot, saved as pool_7c), owned by the cargo code.
// Adding a field: one `static constexpr Field<LotRecord, T> name{offset};`
// line below (formats/record.hpp).

#include <cstddef>
#include <cstdint>

#include "formats/map/map.hpp"
#include "formats/record.hpp"

namespace kelbo::sim {

struct LotRecord {
    using U16 = formats::Field<LotRecord, std::uint16_t>;
    static constexpr formats::MapPool pool = formats::MapPool::Pool7c;
    static constexpr std::size_t size = 21;

    static constexpr formats::Field<LotRecord, std::uint8_t> cargo{0};
    static constexpr U16 origin{1};
    static constexpr U16 pickup_station{3};
    static constexpr U16 carrier_car{5};
    static constexpr formats::Field<LotRecord, std::int32_t> created{7};
    static constexpr formats::Field<LotRecord, std::int32_t> loaded_at{11};
    static constexpr U16 next_of_origin{15};
    static constexpr U16 station_link{17};
    static constexpr U16 next_dropped{19};
};

}  // namespace kelbo::sim
