#include "sim/convert/upgrade.hpp"

namespace kelbo::sim {

formats::Map convert_233c(const formats::Map& map, std::uint32_t&) {
    // TODO: convert a 0x233C map (record growth, rule blocks, texture choices
    // that advance the seed, new-game normalisation); maps of 0x2348 and
    // above are returned unchanged, which is all this does so far.
    return map;
}

}  // namespace kelbo::sim
