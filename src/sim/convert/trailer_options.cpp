#include "sim/convert/trailer_options.hpp"

#include <array>

namespace kelbo::sim {

namespace {
constexpr std::size_t TRAILER_OPTIONS = 50;
constexpr std::size_t HEADER_NO_LOT_EXPIRY = 34543;
constexpr std::size_t STATE_OPTION_BYTES = 14474;
}  // namespace

void sim_apply_trailer_options(formats::Map& map) {
    const std::uint8_t o = formats::load_u8(map.trailer, TRAILER_OPTIONS).value_or(0);
    const std::uint8_t level = o & 7;
    if (o & 0x40) formats::store_le<std::uint8_t>(map.header, HEADER_NO_LOT_EXPIRY, 1);
    const std::uint8_t p = (o & 0x30) != 0 ? 1 : 0;
    const std::uint8_t q = (o & 0x38) != 0 ? 1 : 0;
    const std::array<std::uint8_t, 7> bytes{p,
                                            p,
                                            q,
                                            q,
                                            static_cast<std::uint8_t>(level > 1 ? 1 : 0),
                                            static_cast<std::uint8_t>(level == 0 ? 1 : 0),
                                            level};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        formats::store_le<std::uint8_t>(map.state, STATE_OPTION_BYTES + i, bytes[i]);
}

}  // namespace kelbo::sim
