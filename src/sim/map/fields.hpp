#pragma once
// Farm fields and the ground redraw. Some building types own fields: the
// footprint cells with bit 0x40 around the building, whose tiles take a
// ground cover or a ground texture of a terrain type. The ground a field
// replaces is saved in a chain of records of pool_88 (a stack, last saved
// tile first) that lives as long as the building and is restored when it
// goes. The ground redraw recomputes the ground textures and overlay words of
// a rectangle from the terrain layers.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "formats/exe/data_image.hpp"
#include "formats/map/map.hpp"
#include "formats/terrain/terrain.hpp"
#include "sim/core/rng.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/towns/growth.hpp"

namespace kelbo::sim {

// What a building's fields do with their tiles.
enum class FieldMode : std::uint8_t {
    Cover = 0,    // give the tile a ground cover
    Texture = 1,  // give the tile a ground texture of a terrain type
    SaveOnly = 2,
};

struct FieldSpec {
    FieldMode mode = FieldMode::SaveOnly;
    std::uint8_t cover_kind = 0;    // Cover
    std::uint8_t terrain_type = 0;  // Texture
    friend bool operator==(const FieldSpec&, const FieldSpec&) = default;
};

// The field behaviour of a building type (types other than 10, 11, 16, 29,
// 30 and 33 only save their field tiles).
FieldSpec field_spec(std::uint32_t type);

// Chance (0..100) a tile refuses a ground-cover kind: it takes the cover when
// a draw mod 101 is at least this. None for kinds above 13.
std::optional<std::uint8_t> cover_refusal_chance(std::uint8_t kind);

// Everything the ground redraw keeps beside the map.
struct RedrawContext {
    // Tiles whose shading the renderer must redo; widened by the redraw.
    std::optional<TileRect>& shade_dirty;
    // The whole-map ground flags (one byte per tile, 1 when the tile's cell
    // holds a class-0 layer word); rewritten over the redrawn rectangle.
    std::vector<std::uint8_t>& ground_flags;
    // Tiles whose byte is 1 get a field mark (layer entry 4); none = no marks.
    const JunctionGrid* junctions = nullptr;
};

// Saves the ground of tile (x + dx, y + dy) (zeros for a tile outside the map)
// in a new pool_88 record whose next is `next`; the new id, or `next` when
// the pool could not take the record.
std::uint16_t saved_tile_push(formats::Map& map, std::uint16_t next, std::int32_t x, std::int32_t y,
                              std::int32_t dx, std::int32_t dy);

// Puts back the saved ground of every tile of the chain (relative to (x, y))
// and frees its records. The walk ends at an id without a record, and after
// as many steps as pool_88 has records, so a damaged chain ends.
void saved_tiles_restore(formats::Map& map, std::uint16_t head, std::int32_t x, std::int32_t y);

// Gives the tile ground-cover `kind` when its terrain, road and a draw allow,
// with a fresh cover detail; then refreshes the marks around it.
void field_tile_set_cover(formats::Map& map, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                          std::uint8_t kind);

// Re-picks the tile's ground texture inside the variants of terrain type
// `terrain` when it is not among them, and clears the pair orientation bits.
// Whether the texture slot changed.
bool field_tile_set_texture(formats::Map& map, std::optional<TileRect>& shade_dirty,
                            std::uint32_t& rng, std::int32_t x, std::int32_t y,
                            std::uint8_t terrain);
// The same on a tile of the map at (x, y) found already, without the
// shading rectangle.
bool field_tile_set_texture(formats::Tile& tile, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                            std::uint8_t terrain);

namespace fields_detail {
// The repaint of field_tile_set_texture with the slot range of the tile's
// place and the draw `pick` that gives a slot of it.
template <typename Pick>
bool set_texture_slot(formats::Tile& tile, const std::pair<std::int32_t, std::int32_t>& range,
                      Pick&& pick) {
    std::uint16_t word = tile.terrain();
    const std::int32_t old_slot = word >> 6;
    std::int32_t slot = old_slot;
    if (slot < range.first || slot > range.second) {
        slot = pick();
        word = static_cast<std::uint16_t>((word & 0x3F) | (static_cast<std::uint32_t>(slot) << 6));
    }
    word = static_cast<std::uint16_t>(word & ~formats::TEXTURE_PAIR_ORIENTATION_MASK);
    tile.set_terrain(word);
    return slot != old_slot;
}
}  // namespace fields_detail

// field_tile_set_texture for one terrain type over many tiles, with its
// ranges and draws prepared once: the same words and the same draws.
class TexturePainter {
  public:
    explicit TexturePainter(std::uint8_t terrain);

    bool paint(formats::Tile& tile, std::uint32_t& rng, std::int32_t x, std::int32_t y) const {
        const bool alternate = ranges_.has_alternate && formats::terrain_alternate_place(x, y);
        const RngSpan& span = alternate ? alternate_ : base_;
        return fields_detail::set_texture_slot(tile, alternate ? ranges_.alternate : ranges_.base,
                                               [&] { return span.draw(rng); });
    }

  private:
    formats::TerrainTextureRanges ranges_;
    RngSpan base_;
    RngSpan alternate_;
};

// Lays out the fields of a new building whose footprint is counted from
// (x, y), pushing every field tile onto the chain `head`; the new head. The
// field cells come from the footprint of building row `row`, what the fields
// do with their tiles from `field_kind` (an industry type, see field_spec).
std::uint16_t farm_fields_for_building(formats::Map& map, RedrawContext& ctx,
                                       const formats::DataImage& image, std::uint32_t& rng,
                                       std::uint8_t row, std::uint8_t field_kind, std::int32_t x,
                                       std::int32_t y, std::uint16_t head);

// The same with the field kind the building row names itself (its byte 0).
std::uint16_t farm_fields_for_building(formats::Map& map, RedrawContext& ctx,
                                       const formats::DataImage& image, std::uint32_t& rng,
                                       std::uint8_t row, std::int32_t x, std::int32_t y,
                                       std::uint16_t head);

// The tiles the ground redraw copies into its terrain grid. Both give the
// same map, flags and draws; the window costs the rectangle, not the map.
enum class RedrawGrid : std::uint8_t {
    Window,    // the work rectangle and the ring of tiles its passes read
    WholeMap,  // every tile of the map
};

// The tiles whose ground flags the redraw of the w x h tiles from (x0, y0)
// reads and rewrites: the asked rectangle grown by one tile, its far side
// counted from the clamped start, clipped to the map; none when it misses.
std::optional<TileRect> ground_redraw_reach(const formats::Map& map, std::int32_t x0,
                                            std::int32_t y0, std::int32_t w, std::int32_t h);

// Recomputes the ground of the w x h tiles from (x0, y0). With `field_mask`
// (a byte per tile of the map) the tiles of nonzero bytes get territory-border
// entries instead of the territory border pass.
void ground_redraw_rect(formats::Map& map, RedrawContext& ctx, std::uint32_t& rng, std::int32_t x0,
                        std::int32_t y0, std::int32_t w, std::int32_t h,
                        const std::vector<std::uint8_t>* field_mask = nullptr,
                        RedrawGrid reach = RedrawGrid::Window);

// The whole-map ground flags after a full recompute with field marks from the
// window, drawn from a local generator that starts at `rng_start`.
std::vector<std::uint8_t> ground_base_flags(const formats::Map& map, const JunctionGrid& junctions,
                                            std::uint32_t rng_start);

// The same flags for the tiles r.x0..r.x1, r.y0..r.y1 only (row-major over
// the rectangle, which must lie on the map). A tile's flag depends on its own
// cell and the types of its eight neighbours, never on the draws, so the
// recompute runs on a window one tile wider (clipped to the map) and gives
// the values the whole-map recompute gives.
std::vector<std::uint8_t> ground_base_flags_rect(const formats::Map& map,
                                                 const JunctionGrid& junctions,
                                                 std::uint32_t rng_start, const TileRect& r);

// Per tile, 1 when the territory border pass gives its cell a border word.
std::vector<std::uint8_t> territory_border_flags(const formats::Map& map);

}  // namespace kelbo::sim
