// Ground blending: where tiles of different terrain types meet, choose each
// cell's ground slot and the class-0 transition words drawn over it.
#include <algorithm>
#include <array>
#include <optional>

#include "formats/terrain/terrain.hpp"
#include "formats/terrain/terrain_detail.hpp"

namespace kelbo::formats {

namespace {

using namespace terrain_detail;

// A corner-blend piece: the neighbour type, its piece row Q and column P.
struct CornerPart {
    std::uint8_t l, q, p;
};

// Per corner mask o (bit 0 north, 1 north-west, 2 west): Q, P and the pair
// piece (offset, orientation) when the neighbour type is lower / higher.
struct CornerShape {
    std::uint8_t q, p;
    std::uint8_t lower_offset, lower_orient;
    std::uint8_t higher_offset, higher_orient;
};
constexpr std::array<CornerShape, 8> CORNER_SHAPES{{
    {0, 0, 0, 0, 0, 0},  // 0: nothing
    {0, 0, 2, 0, 0, 0},  // north
    {0, 1, 2, 1, 0, 1},  // north-west
    {1, 0, 1, 2, 1, 0},  // north and north-west
    {0, 2, 2, 2, 0, 2},  // west
    {0, 0, 0, 0, 0, 0},  // north and west: two parts, as 1 then as 4
    {1, 1, 1, 3, 1, 1},  // north-west and west
    {2, 0, 0, 3, 2, 3},  // all three
}};

class CellBlender {
  public:
    CellBlender(TerrainGrid& grid, std::int32_t col, std::int32_t row, std::uint32_t& rng)
        : grid_(grid), t_(terrain_types()), col_(col), row_(row), rng_(rng) {}

    void run() {
        TerrainCell& c = cell();
        const std::size_t before = c.layers.size();
        std::erase_if(c.layers, [](std::uint32_t w) { return layer_class(w) == 0; });
        g_ = grid_.type_at(col_, row_);
        const std::int32_t slot = slot_of(c.texture);
        if (slot < t_.r0(g_) || slot >= t_.r4(g_)) {
            // Mixed and pair slots are results of blending; start over from
            // a base variant.
            const std::int32_t base =
                t_.r0(g_) + static_cast<std::int32_t>(rng_next(rng_) % TERRAIN_TYPE_COUNTS[g_].a0);
            c.texture = with_slot(c.texture, base, 0x3F);
        } else if (c.layers.size() != before) {
            grid_.refresh_cell(col_, row_);
        }
        if (terrain_is_blend_dominant(g_)) return;
        for (std::uint32_t d = 0; d < 8; ++d) {
            const std::int32_t nc = col_ + DIR_DX[d];
            const std::int32_t nr = row_ + DIR_DY[d];
            neighbour_type_[d] = grid_.contains(nc, nr) ? grid_.type_at(nc, nr) : OUTSIDE;
        }

        const bool water = g_ == TERRAIN_WATER;
        for (std::uint8_t l = 0; l < TERRAIN_TYPE_COUNT; ++l) {
            if (l == g_ || l == TERRAIN_WATER || (l == 0 && !water)) continue;
            if (terrain_is_blend_dominant(l) || g_ == 0 || (water && l == 0)) {
                eight_neighbour_blend(l);
            } else {
                corner_blend(l);
            }
        }
    }

  private:
    TerrainCell& cell() { return *grid_.cell(col_, row_); }

    // Neighbour types never change during blending (only slots within a
    // type do), so they are read once per cell.
    bool neighbour_is(std::uint32_t dir, std::uint8_t l) const { return neighbour_type_[dir] == l; }

    void set_slot(std::int32_t slot) { cell().texture = with_slot(cell().texture, slot, 0x3F); }

    void draw(std::int32_t slot, std::uint32_t rotation) {
        grid_.push_overlay(col_, row_,
                           layer_word(LAYER_BLEND, t_.layer_of_slot(slot), rotation & 3));
    }

    void eight_neighbour_blend(std::uint8_t l) {
        std::uint32_t mask = 0;
        for (std::uint32_t d = 0; d < 8; ++d)
            if (neighbour_is(d, l)) mask |= 1u << d;
        while (mask != 0) {
            const BlendShape b = blend_shape_from_mask(static_cast<std::uint8_t>(mask));
            mask = b.mask;
            if (terrain_is_blend_dominant(l)) {
                // Their pieces come pre-rotated, three shapes per quarter turn.
                if (b.shape <= 2) draw(t_.r3(l) + b.rotation * 3 + b.shape, 0);
            } else if (g_ == TERRAIN_WATER) {
                std::int32_t slot = t_.r3(0) + b.shape;
                if (b.shape <= 2 && ((row_ * 109 + col_ * 23) & 0x80) == 0) slot += 5;
                draw(slot, b.rotation);
            } else if (b.shape == 2) {
                set_slot(t_.r4(0) + l);
                draw(t_.r2(0), b.rotation + 1u);
            } else {
                draw(t_.r2(l) + b.shape, b.rotation + (b.shape == 1 ? 3u : 0u));
            }
        }
    }

    void draw_part(const CornerPart& part) {
        if (part.q == 2) {
            set_slot(t_.r4(g_) + part.l);
            draw(t_.r2(g_), part.p + 3u);  // (P - 1) mod 4
        } else {
            draw(t_.r2(part.l) + part.q, part.p);
        }
    }

    void corner_part(std::uint8_t l, std::uint32_t o) {
        const CornerShape& s = CORNER_SHAPES[o];
        const CornerPart part{l, s.q, s.p};
        if (cell().layers.empty() && terrain_is_pair(g_, l) && !pending_) {
            // Alone on a bare cell, the transition is the ground piece itself.
            const bool lower = l < g_;
            const std::int32_t offset = lower ? s.lower_offset : s.higher_offset;
            const std::uint16_t orient = lower ? s.lower_orient : s.higher_orient;
            TerrainCell& c = cell();
            c.texture = static_cast<std::uint16_t>(
                with_slot(c.texture, t_.pair_starts[g_][l] + offset, 0x0F) | (orient << 4));
            pending_ = part;
            return;
        }
        draw_part(part);
        if (pending_) {
            draw_part(*pending_);
            pending_.reset();
        }
    }

    void corner_blend(std::uint8_t l) {
        std::uint32_t o = 0;
        if (neighbour_is(0, l)) o |= 1;
        if (neighbour_is(7, l)) o |= 2;
        if (neighbour_is(6, l)) o |= 4;
        if (o == 5) {
            corner_part(l, 1);
            corner_part(l, 4);
        } else if (o != 0) {
            corner_part(l, o);
        }
    }

    TerrainGrid& grid_;
    const TerrainTypes& t_;
    std::int32_t col_;
    std::int32_t row_;
    std::uint32_t& rng_;
    std::uint8_t g_ = 0;
    std::optional<CornerPart> pending_;
    static constexpr std::uint8_t OUTSIDE = 255;
    std::array<std::uint8_t, 8> neighbour_type_{};
};

}  // namespace

void TerrainGrid::recompute_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                                 std::uint32_t& rng) {
    if (w <= 0 || h <= 0 || width == 0 || height == 0 || !consistent()) return;
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + w - 1, col1());
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + h - 1, row1());
    for (std::int64_t row = std::max(y, row0); row <= y1; ++row)
        for (std::int64_t col = std::max(x, col0); col <= x1; ++col)
            CellBlender(*this, static_cast<std::int32_t>(col), static_cast<std::int32_t>(row), rng)
                .run();
}

}  // namespace kelbo::formats
