/*
 * Builds the ground texture layers from sprite sheets in the archives. TerrainSheets::load asks
 * for each sheet by name, load_layer_sheet turns each group of a sheet into one layer, and
 * sheet_layer decodes the frame, premultiplies it and hands it to mip_chain for the smaller
 * levels. The two combined lists are padded with blank layers between their sheets.
 */
#include "render/textures.hpp"

namespace kelbo::render {

TextureLayer blank_layer() {
    TextureLayer layer;
    for (formats::Bytes& level : layer.levels)
        level.assign(4, 0);
    return layer;
}

void pad_layers(std::vector<TextureLayer>& layers, std::size_t n) {
    while (layers.size() < n)
        layers.push_back(blank_layer());
}

std::array<formats::Bytes, MIP_LEVELS> mip_chain(ByteView rgba) {
    std::array<formats::Bytes, MIP_LEVELS> levels;
    const std::uint64_t full = TERRAIN_LAYER_SIZE * TERRAIN_LAYER_SIZE * 4;
    // Longer input is cut to the 16384 bytes of a 64 x 64 RGBA image, then the resize fills up
    // shorter input, so level 0 has its full size whatever came in.
    levels[0].assign(rgba.begin(), rgba.begin() + std::min<std::uint64_t>(rgba.size(), full));
    levels[0].resize(full, 0);
    std::uint64_t size = TERRAIN_LAYER_SIZE;
    // Each level is made from the one before, with sides of 32, 16, 8, 4, 2 and 1, so the seventh
    // level is a single pixel.
    for (std::size_t k = 1; k < MIP_LEVELS; ++k) {
        levels[k] = downsample_half(levels[k - 1], size, size).pixels;
        size /= 2;
    }
    return levels;
}

TextureLayer sheet_layer(const SpriteSheet& sheet, std::size_t group) {
    auto frame = sheet.frame_rgba(group, 0, 0, TERRAIN_PALETTE_INDEX);
    formats::Bytes pixels;
    if (frame && frame->width == TERRAIN_LAYER_SIZE && frame->height == TERRAIN_LAYER_SIZE)
        pixels = std::move(frame->pixels);
    else
        pixels.assign(TERRAIN_LAYER_SIZE * TERRAIN_LAYER_SIZE * 4, 0);
    premultiply(pixels);
    TextureLayer layer;
    layer.levels = mip_chain(pixels);
    return layer;
}

std::vector<TextureLayer> load_layer_sheet(const ArchiveSet& archives, std::string_view name) {
    std::vector<TextureLayer> layers;
    const auto sheet = archives.sprite_sheet(name);
    if (!sheet) return layers;
    layers.reserve(sheet->file.records.size());
    for (std::size_t g = 0; g < sheet->file.records.size(); ++g)
        layers.push_back(sheet_layer(*sheet, g));
    return layers;
}

TerrainSheets TerrainSheets::load(const ArchiveSet& archives) {
    const auto append = [](std::vector<TextureLayer>& to, std::vector<TextureLayer> more) {
        to.insert(to.end(), std::make_move_iterator(more.begin()),
                  std::make_move_iterator(more.end()));
    };
    TerrainSheets s;
    s.track = load_layer_sheet(archives, "tracks.imb");
    // The padding has to come before the append: a first sheet of 60 groups gets 5 blank layers,
    // and trackd.imb then starts at layer 65.
    pad_layers(s.track, TRACK_SECOND_STYLE_LAYER);
    append(s.track, load_layer_sheet(archives, "trackd.imb"));
    s.river_and_road = load_layer_sheet(archives, "riveran.imb");
    pad_layers(s.river_and_road, ROAD_FIRST_LAYER);
    append(s.river_and_road, load_layer_sheet(archives, "road.imb"));
    s.ground = load_layer_sheet(archives, "ground.imb");
    s.ocean = load_layer_sheet(archives, "groceana.imb");
    s.beach = load_layer_sheet(archives, "grbeacha.imb");
    return s;
}

}  // namespace kelbo::render
