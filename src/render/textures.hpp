#pragma once
// The ground textures of the map: five lists of 64 x 64 layers read from
// the classic terrain sheets, each layer premultiplied with its full mip
// chain, ready to be uploaded as texture arrays.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/bytes.hpp"
#include "render/assets.hpp"

namespace kelbo::render {

inline constexpr std::size_t MIP_LEVELS = 7;
inline constexpr std::uint64_t TERRAIN_LAYER_SIZE = 64;

// Level k holds (64 >> k)^2 RGBA pixels. A blank layer holds 4 zero bytes in
// every level, which the uploader leaves transparent black.
struct TextureLayer {
    std::array<formats::Bytes, MIP_LEVELS> levels;
    friend bool operator==(const TextureLayer&, const TextureLayer&) = default;
};

// Where the second part of the two combined lists begins.
inline constexpr std::size_t TRACK_SECOND_STYLE_LAYER = 65;
inline constexpr std::size_t ROAD_FIRST_LAYER = 90;
// Palette of the terrain sheets' frames.
inline constexpr std::uint64_t TERRAIN_PALETTE_INDEX = 22;

struct TerrainSheets {
    std::vector<TextureLayer> ground;
    std::vector<TextureLayer> ocean;
    std::vector<TextureLayer> track;           // tracks.imb, padded to 65, then trackd.imb
    std::vector<TextureLayer> river_and_road;  // riveran.imb, padded to 90, then road.imb
    std::vector<TextureLayer> beach;

    // Never fails: a missing sheet gives an empty list.
    static TerrainSheets load(const ArchiveSet& archives);
};

using SharedSheets = std::shared_ptr<const TerrainSheets>;

TextureLayer blank_layer();
// One layer per group of the sheet, or none when the sheet does not load.
std::vector<TextureLayer> load_layer_sheet(const ArchiveSet& archives, std::string_view name);
// Appends blank layers up to n; a longer list is left as it is.
void pad_layers(std::vector<TextureLayer>& layers, std::size_t n);
// Frame 0 of entry 0 of the group when it is 64 x 64, else a transparent layer.
TextureLayer sheet_layer(const SpriteSheet& sheet, std::size_t group);
// Level 0 is the image (64 x 64 RGBA; short input reads as transparent).
std::array<formats::Bytes, MIP_LEVELS> mip_chain(ByteView rgba);

}  // namespace kelbo::render
