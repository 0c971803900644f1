#pragma once
// A synthetic set of the classic map artwork, written with the project's
// own PK2, sprite bank and palette writers: the seven terrain sheets, the
// building, station, tree, car and smoke files under the names the map
// renderer asks for (one per view rotation digit), and the palette files
// PALT0000.PAL and PALT0022.PAL.
//
// Every picture is readable: a terrain layer g is a 64 x 64 square of colour
// index `kit_layer_index(g)`; a sprite frame k of a file is a rectangle of
// colour index `kit_frame_index(k)` with a transparent (index 0) border, so
// tests can tell which frame and which layer they got.
//
//   ClassicArtKit kit = classic_art_kit();
//   kit.remove("tracks.imb");
//   Bytes archive = kit.archive();            // one KB3.PK2 with every file

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bytes.hpp"
#include "support/pk2_writer.hpp"

namespace kelbo::support {

// Colour index of terrain layer g and of sprite frame k (never 0).
std::uint8_t kit_layer_index(std::size_t g);
std::uint8_t kit_frame_index(std::size_t k);

// Palette p of the kit's palette file `number` maps colour index i to the
// 5-bit levels (i & 31, i >> 5, (number + p) & 31).
std::uint16_t kit_colour(std::int32_t number, std::size_t p, std::uint8_t i);
// That colour widened to 8 bits, opaque.
std::array<std::uint8_t, 4> kit_rgba(std::int32_t number, std::size_t p, std::uint8_t i);
inline constexpr std::size_t KIT_PALETTES_PER_FILE = 24;

// A palette file of the kit's colours with `count` palettes.
formats::Bytes kit_palette_file(std::int32_t number, std::size_t count = KIT_PALETTES_PER_FILE);

// One sprite file: `groups` groups of one entry with `frames` frames each,
// every frame w x h pixels at offset (ox, oy), frame k (counted over the
// whole file) filled as described above. Frames take their colours from
// palette file `palette` (the flag is set) unless `palette` is negative.
struct KitSprite {
    std::size_t groups = 1;
    std::size_t frames = 1;
    std::int32_t width = 8;
    std::int32_t height = 8;
    std::int32_t offset_x = 0;
    std::int32_t offset_y = 0;
    std::int32_t palette = 0;
};
formats::Bytes kit_sprite_file(const KitSprite& sprite);

// A terrain sheet: `groups` 64 x 64 layers with palette 22 (or frames of
// `size` x `size` where given).
formats::Bytes kit_sheet(std::size_t groups, std::int32_t size = 64);

// Group counts of the kit's terrain sheets.
inline constexpr std::size_t KIT_GROUND_LAYERS = 12;
inline constexpr std::size_t KIT_OCEAN_LAYERS = 8;
inline constexpr std::size_t KIT_TRACKS_LAYERS = 65;
inline constexpr std::size_t KIT_TRACKD_LAYERS = 6;
inline constexpr std::size_t KIT_RIVER_LAYERS = 90;
inline constexpr std::size_t KIT_ROAD_LAYERS = 5;
inline constexpr std::size_t KIT_BEACH_LAYERS = 16;

// Map sprites of the kit, per rotation digit 1..4: buildings "cemnt" (bn)
// and "grain" (bl only), stations "stV10" and "stT10", trees "treoak_" and
// "trepine" (3 groups), cars "BOXCR" (8 groups) and "COALC" (4 groups),
// and "SMOKE" (2 groups of 16 frames).
inline constexpr std::size_t KIT_TREE_GROUPS = 3;
inline constexpr std::size_t KIT_SMOKE_GROUPS = 2;

struct ClassicArtKit {
    std::vector<Pk2FileSpec> files;

    ClassicArtKit& add(std::string name, formats::Bytes data);
    ClassicArtKit& remove(std::string_view name);
    bool has(std::string_view name) const;
    formats::Bytes archive() const { return write_pk2(files); }
};

ClassicArtKit classic_art_kit();

}  // namespace kelbo::support
