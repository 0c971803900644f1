/*
 * Generates small pictures and palettes whose colours can be computed from their position, and
 * gathers them as named files. The index functions choose a fill colour for each layer or frame,
 * filled_frame paints it, and kit_sheet and kit_sprite_file pack the frames into sprite banks.
 * kit_colour is the one source of palette colours, used both for the palette files and for the
 * RGBA values of kit_rgba, so the two agree. classic_art_kit puts the standard set together
 * through add, which replaces a file of the same name.
 */
#include "support/classic_art_kit.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "formats/images/lad.hpp"
#include "support/imb_writer.hpp"
#include "support/palette_writer.hpp"

namespace kelbo::support {

namespace {

// Scales 0..31 to 0..255 and rounds down: 31 gives 255 and 16 gives 131.
std::uint8_t widen(std::uint16_t level) {
    return static_cast<std::uint8_t>(level * 255u / 31u);
}

// A raw frame of one colour index with, when `border`, a ring of index 0.
ImbFrame filled_frame(std::int32_t w, std::int32_t h, std::uint8_t index, bool border,
                      std::int32_t ox, std::int32_t oy, bool flagged) {
    ImbFrame f;
    f.flags = flagged ? formats::SPRITE_FLAG_RECORD_PALETTE : 0;
    f.encoding = formats::SPRITE_ENCODING_RAW;
    f.offset_x = ox;
    f.offset_y = oy;
    f.width = w;
    f.height = h;
    f.pixels.assign(static_cast<std::size_t>(w) * h, index);
    // A frame of two pixels or less in either direction gets no ring, as the ring would cover it
    // completely.
    if (border && w > 2 && h > 2)
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    f.pixels[static_cast<std::size_t>(y) * w + x] = 0;
    return f;
}

}  // namespace

// The result runs from 1 to 255 and leaves 0 for transparency. Layer 255 wraps to 1, so layers are
// distinct only within a run of 255.
std::uint8_t kit_layer_index(std::size_t g) {
    return static_cast<std::uint8_t>(1 + g % 255);
}

// Steps of 7 spread neighbouring frames apart: frame 1 gives 8 and frame 37 gives 1 + 259 % 255 =
// 5. As 7 and 255 share no factor, 255 frames in a row all differ.
std::uint8_t kit_frame_index(std::size_t k) {
    return static_cast<std::uint8_t>(1 + (k * 7) % 255);
}

// The low five and high three bits of i go to separate channels, so all 256 indices differ within
// a palette. The third channel tells palettes apart, but only by number + p modulo 32: palette 22
// of file 0 equals palette 0 of file 22.
std::uint16_t kit_colour(std::int32_t number, std::size_t p, std::uint8_t i) {
    return rgb555(static_cast<std::uint8_t>(i & 31), static_cast<std::uint8_t>(i >> 5),
                  static_cast<std::uint8_t>((static_cast<std::size_t>(number) + p) & 31));
}

std::array<std::uint8_t, 4> kit_rgba(std::int32_t number, std::size_t p, std::uint8_t i) {
    const std::uint16_t c = kit_colour(number, p, i);
    // Unpacks the levels in the order kit_colour packed them. Index 200 in palette 12 of file 22
    // has levels 8, 6 and 2, which widen to 65, 49 and 16.
    return {widen((c >> 10) & 31), widen((c >> 5) & 31), widen(c & 31), 255};
}

formats::Bytes kit_palette_file(std::int32_t number, std::size_t count) {
    std::vector<PaletteColours> palettes(count);
    for (std::size_t p = 0; p < count; ++p)
        for (std::size_t i = 0; i < 256; ++i)
            palettes[p][i] = kit_colour(number, p, static_cast<std::uint8_t>(i));
    return write_palette_file(palettes);
}

formats::Bytes kit_sprite_file(const KitSprite& s) {
    std::vector<ImbRecord> records(s.groups);
    // Runs on across the groups and is not reset, so each frame of the file has its own number.
    // With 16 frames per group, the second group starts at frame 16, colour index 113.
    std::size_t k = 0;
    for (ImbRecord& r : records) {
        // A negative palette is stored as 0; the missing flag on the frames is what marks them as
        // having no palette of their own.
        r.header[1] = std::max(s.palette, 0);
        ImbGroup entry;
        for (std::size_t f = 0; f < s.frames; ++f)
            entry.frames.push_back(filled_frame(s.width, s.height, kit_frame_index(k++), true,
                                                s.offset_x, s.offset_y, s.palette >= 0));
        r.groups.push_back(std::move(entry));
    }
    return write_imb(records);
}

formats::Bytes kit_sheet(std::size_t groups, std::int32_t size) {
    std::vector<ImbRecord> records(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        records[g].header[1] = 22;
        ImbGroup entry;
        // No border here, so a layer fills its square to the edge.
        entry.frames.push_back(filled_frame(size, size, kit_layer_index(g), false, 0, 0, true));
        records[g].groups.push_back(std::move(entry));
    }
    return write_imb(records);
}

ClassicArtKit& ClassicArtKit::add(std::string name, formats::Bytes data) {
    // Has to run before the move below, which leaves the name unspecified. A replaced file moves
    // to the end of the list.
    remove(name);
    files.push_back({std::move(name), std::move(data)});
    return *this;
}

ClassicArtKit& ClassicArtKit::remove(std::string_view name) {
    // Names must match exactly, including case. A name that is not there changes nothing.
    std::erase_if(files, [&](const Pk2FileSpec& f) { return f.name == name; });
    return *this;
}

bool ClassicArtKit::has(std::string_view name) const {
    return std::any_of(files.begin(), files.end(),
                       [&](const Pk2FileSpec& f) { return f.name == name; });
}

ClassicArtKit classic_art_kit() {
    ClassicArtKit kit;
    kit.add("ground.imb", kit_sheet(KIT_GROUND_LAYERS));
    kit.add("groceana.imb", kit_sheet(KIT_OCEAN_LAYERS));
    kit.add("tracks.imb", kit_sheet(KIT_TRACKS_LAYERS));
    kit.add("trackd.imb", kit_sheet(KIT_TRACKD_LAYERS));
    kit.add("riveran.imb", kit_sheet(KIT_RIVER_LAYERS));
    kit.add("road.imb", kit_sheet(KIT_ROAD_LAYERS));
    kit.add("grbeacha.imb", kit_sheet(KIT_BEACH_LAYERS));
    kit.add("PALT0000.PAL", kit_palette_file(0));
    kit.add("PALT0022.PAL", kit_palette_file(22));
    // In this and the other sprites, offset_x is minus half the width, here -20 for 40.
    const KitSprite building{
        .groups = 1, .width = 40, .height = 30, .offset_x = -20, .offset_y = -26, .palette = 0};
    const KitSprite station{
        .groups = 1, .width = 36, .height = 20, .offset_x = -18, .offset_y = -14, .palette = 0};
    const KitSprite tree{.groups = KIT_TREE_GROUPS,
                         .width = 12,
                         .height = 22,
                         .offset_x = -6,
                         .offset_y = -20,
                         .palette = 22};
    const KitSprite car8{
        .groups = 8, .width = 18, .height = 12, .offset_x = -9, .offset_y = -8, .palette = 0};
    const KitSprite car4{
        .groups = 4, .width = 16, .height = 10, .offset_x = -8, .offset_y = -7, .palette = 0};
    // Each of the eight names is written once per rotation digit. The four files hold identical
    // pictures, so a test can tell them apart by name only.
    for (int d = 1; d <= 4; ++d) {
        kit.add(fmt::format("bn{}cemnt.imb", d), kit_sprite_file(building));
        kit.add(fmt::format("bl{}grain.imb", d), kit_sprite_file(building));
        kit.add(fmt::format("bl{}stV10.imb", d), kit_sprite_file(station));
        kit.add(fmt::format("bl{}stT10.imb", d), kit_sprite_file(station));
        kit.add(fmt::format("treoak_{}.imb", d), kit_sprite_file(tree));
        kit.add(fmt::format("trepine{}.imb", d), kit_sprite_file(tree));
        kit.add(fmt::format("cr{}BOXCR.imb", d), kit_sprite_file(car8));
        kit.add(fmt::format("cr{}COALC.imb", d), kit_sprite_file(car4));
    }
    // Two groups of 16 frames use frame numbers 0 to 31, which all get different colour indices.
    kit.add("SMOKE.imb", kit_sprite_file({.groups = KIT_SMOKE_GROUPS,
                                          .frames = 16,
                                          .width = 10,
                                          .height = 10,
                                          .offset_x = -5,
                                          .offset_y = -9,
                                          .palette = 22}));
    return kit;
}

}  // namespace kelbo::support
