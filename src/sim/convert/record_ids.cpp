#include "sim/convert/record_ids.hpp"

namespace kelbo::sim {

std::vector<std::uint32_t> record_ids_u32(const formats::PoolRecords& records) {
    std::vector<std::uint32_t> out;
    out.reserve(records.size());
    for (const formats::PoolRecord& r : records)
        out.push_back(formats::load_u32(r.bytes, 0).value_or(0));
    return out;
}

}  // namespace kelbo::sim
