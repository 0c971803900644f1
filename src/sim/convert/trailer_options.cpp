/*
 * Unpacks one trailer byte into a header switch and a run of seven state bytes.
 */
#include "sim/convert/trailer_options.hpp"

#include <array>

#include "sim/core/records.hpp"

namespace kelbo::sim {

void sim_apply_trailer_options(formats::Map& map) {
    const std::uint8_t o = trailer_block(map).get(formats::TrailerBlock::options);
    const std::uint8_t level = o & 7;
    // The switch is only turned on here; a clear bit leaves the header value alone.
    if (o & 0x40) header_block(map).set(formats::HeaderBlock::no_lot_expiry, 1);
    // The 0x38 mask contains 0x30, so p implies q. Options 0x48 give level 0, p = 0 and q = 1,
    // hence the bytes 0, 0, 1, 1, 0, 1, 0.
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
        state_block(map).set(formats::StateBlock::option_bytes[i], bytes[i]);
}

}  // namespace kelbo::sim
