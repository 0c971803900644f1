/*
 * Fills one TrackTables record straight from the executable: terrain factors, a footprint grid per
 * building type, three short word tables and two sets of track piece flags. The first failed read
 * ends the load with its error, and nothing partial is returned.
 */
#include "formats/exe/track_tables.hpp"

#include <bit>

#include "formats/exe/image_addresses.hpp"

namespace kelbo::formats {

ExeResult<TrackTables> load_track_tables(const ExeImage& exe) {
    TrackTables t;
    for (std::uint32_t k = 0; k < t.factors_540aa0.size(); ++k) {
        auto word = exe.read_u32(TERRAIN_FACTORS_VA + TERRAIN_FACTORS_STRIDE * k);
        if (!word) return std::unexpected(word.error());
        // The word holds a float's bit pattern; a plain conversion would turn the bits into a
        // number.
        t.factors_540aa0[k] = std::bit_cast<float>(*word);
    }

    // Each cell byte is read alone, so a building row may straddle sections.
    t.footprint_grids.reserve(BUILDING_TYPE_COUNT);
    for (std::uint32_t type = 0; type < BUILDING_TYPE_COUNT; ++type) {
        FootprintGrid grid{};
        for (std::uint32_t r = 0; r < FOOTPRINT_SIDE; ++r) {
            for (std::uint32_t c = 0; c < FOOTPRINT_SIDE; ++c) {
                // The address is that of the cell's 16-bit little-endian word, so the one byte
                // read there is the low byte the grid keeps.
                auto cell = exe.read_bytes(footprint_cell_va(type, r, c), 1);
                if (!cell) return std::unexpected(cell.error());
                grid[FOOTPRINT_SIDE * r + c] = (*cell)[0];
            }
        }
        t.footprint_grids.push_back(grid);
    }

    auto w1 = exe.read_array<12>(TRACK_PIECE_COSTS_VA);
    if (!w1) return std::unexpected(w1.error());
    t.words_53ce60 = *w1;
    auto w2 = exe.read_array<5>(COST_FACTORS_VA);
    if (!w2) return std::unexpected(w2.error());
    // These are float factors kept as raw bit patterns, so they need a bit cast before use in
    // arithmetic.
    t.words_5504a8 = *w2;
    auto w3 = exe.read_array<3>(STATION_REACH_VA);
    if (!w3) return std::unexpected(w3.error());
    t.words_54fd9c = *w3;

    auto m1 = exe.read_marker_flags(TRACK_SHAPE_BY_DIRS_VA);
    if (!m1) return std::unexpected(m1.error());
    t.mask_piece_flags = *m1;
    auto m2 = exe.read_marker_flags(TRACK_SHAPE_BY_DIRS_B_VA);
    if (!m2) return std::unexpected(m2.error());
    t.mask_piece_flags_2 = *m2;
    return t;
}

}  // namespace kelbo::formats
