#include "sim/convert/upgrade/upgrade.hpp"

#include <array>

#include "formats/terrain/terrain.hpp"
#include "sim/convert/upgrade/fill.hpp"
#include "sim/convert/normalize.hpp"
#include "sim/convert/upgrade/upgrade_records.hpp"
#include "sim/core/records.hpp"

namespace kelbo::sim {

namespace {

using formats::Bytes;
using formats::ByteView;

using formats::HeaderBlock;
using formats::StateBlock;

// The building-type weight rows: 38 rows of 9 bytes at 34197 in the old
// header, all 53 at the new table's place in the new one.
constexpr std::size_t WEIGHT_ROW_LEN = HeaderBlock::weight_row_flag.stride;
constexpr std::size_t OLD_WEIGHT_ROWS = 38;
constexpr std::size_t OLD_WEIGHT_TABLE = 34197;
constexpr std::size_t NEW_WEIGHT_TABLE = HeaderBlock::weight_row_flag[0].at;

// The session flag of the state block: non-zero marks a network game. An old
// file has no such word (its last word lands there), so a converted game
// always starts as a single-player game.
constexpr std::size_t STATE_SESSION_FLAG = StateBlock::session_flag.at;

constexpr std::array HEADER_MOVES{
    move_old(0, 34706, 0),
    move_old(NEW_WEIGHT_TABLE, NEW_WEIGHT_TABLE + OLD_WEIGHT_ROWS * WEIGHT_ROW_LEN - 1,
             OLD_WEIGHT_TABLE),
    // The new-game setup bytes and the saved camera move with the header end.
    move_old(35214, 35411, 34707),
};

constexpr std::array STATE_MOVES{
    move_old(0, 220, 0), move_zero(221, 225), move_old(226, 268, 178), move_zero(269, 280),
    move_old(281, 282, 233), move_old(283, 320, 223), move_zero(321, 335), move_old(336, 504, 261),
    move_old(505, 536, 442), move_zero(537, 548), move_old(549, 1279, 462), move_zero(1280, 1437),
    move_old(1438, 10800, 1197), move_old(10801, 10912, 10584),
    // 10913..14364 keep the fill.
    move_old(14365, 14899, 10025), move_zero(STATE_SESSION_FLAG, STATE_SESSION_FLAG + 3),
    // 14904..14963 keep the fill.
};

}  // namespace

Bytes upgrade_header(ByteView old_header) {
    Bytes out(HeaderBlock::size, 0);
    apply_moves(out, old_header, HEADER_MOVES);
    // A fresh header holds every field: nothing to count.
    formats::RecordFaults faults;
    const formats::RecordSpan<HeaderBlock> h(out, faults);
    h.set(HeaderBlock::version, formats::MAP_VERSION_2348);
    // Options that do not carry over; a saved game's trailer may set the
    // lot expiry switch again when the Sim is built.
    h.set(HeaderBlock::no_lot_expiry, 0);
    h.set(HeaderBlock::byte_34544, 0);
    h.set(HeaderBlock::option_34545, 0);
    for (std::size_t j = OLD_WEIGHT_ROWS; j < HeaderBlock::weight_rows; ++j) {
        h.set(HeaderBlock::weight_row_flag[j], 1);
        h.set(HeaderBlock::weight_row_weight[j], 100);
        h.set(HeaderBlock::weight_row_second[j], 2);
    }
    return out;
}

Bytes upgrade_state(ByteView old_state) {
    Bytes out(StateBlock::size);
    for (std::size_t o = 0; o < out.size(); ++o)
        out[o] = FILL_PATTERN[(o + 3) % 4];
    apply_moves(out, old_state, STATE_MOVES);
    // Old byte 10549 lands here without its bit 0x08.
    formats::RecordFaults faults;
    const formats::RecordSpan<StateBlock> s(out, faults);
    s.set(StateBlock::byte_14889,
          s.get(StateBlock::byte_14889) & static_cast<std::uint8_t>(~0x08u));
    return out;
}

void upgrade_terrain(formats::Map& map, std::uint32_t& seed) {
    auto grid = formats::TerrainGrid::from_tiles(map);
    // A tile list that does not match the map size cannot come from the
    // reader; such a map keeps its tiles.
    if (!grid) return;
    const formats::TerrainTypes& types = formats::terrain_types();
    for (formats::TerrainCell& c : grid->cells) {
        const std::uint8_t t = formats::terrain_class_of_code(c.texture >> 6);
        c.texture = static_cast<std::uint16_t>((static_cast<std::uint32_t>(types.r0(t)) << 6) |
                                               (c.texture & 0x3F));
    }
    const auto w = static_cast<std::int32_t>(grid->width);
    const auto h = static_cast<std::int32_t>(grid->height);
    for (std::int32_t row = 0; row < h; ++row)
        for (std::int32_t col = 0; col < w; ++col)
            grid->pick_variant(col, row, seed);
    (void)grid->write_tiles(map);
}

formats::Map convert_233c(const formats::Map& map, std::uint32_t& seed) {
    formats::Map m = map;
    // Only the two classic layouts are ever parsed; anything but the older
    // one is already in the layout the simulation runs on.
    if (map.version != formats::MAP_VERSION_233C) return m;

    m.header = upgrade_header(map.header);
    m.state = upgrade_state(map.state);
    m.version = formats::MAP_VERSION_2348;
    m.layout = formats::LAYOUT_2348;
    m.checksum = header_block(m).get(HeaderBlock::checksum);
    upgrade_terrain(m, seed);
    upgrade_pool_records(m);
    upgrade_train_extras(m);
    upgrade_rules(m);
    map_normalize_new_game(m);
    return m;
}

}  // namespace kelbo::sim
