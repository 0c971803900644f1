/*
 * Maps building types, tree kinds and sprite kinds to the names of the files that hold their
 * frames. structure_source and tree_sprite_name give the base name, and sprite_file_names later
 * adds the prefix, the rotation digit and the extension. Only the base name is stored in a source,
 * so one source serves all four rotations.
 */
#include "render/scene/sprite_source.hpp"

#include <fmt/format.h>

namespace kelbo::render {

// Indexed by building type. Types that repeat a name yield equal sources, which add_source merges
// into one. In the first 24 entries the third character is a placeholder for the station style
// letter.
const std::array<std::string_view, STRUCTURE_TYPE_COUNT> STRUCTURE_SPRITE_NAMES{
    "sta10", "sta11", "sta12", "sta13", "sta14", "sta15", "sta16", "sta17", "sta20", "sta21",
    "sta22", "sta23", "sta24", "sta25", "sta26", "sta27", "sta30", "sta31", "sta32", "sta33",
    "sta34", "sta35", "sta36", "sta37", "lumbr", "housa", "housb", "housc", "housd", "house",
    "housf", "housg", "housh", "grain", "grain", "grain", "grain", "auto_", "textl", "sheep",
    "paper", "oilrf", "nuker", "fertl", "dproc", "dfarm", "meatp", "gravl", "cottn", "cottn",
    "cottn", "cottn", "cmine", "chem_", "cemnt", "caner", "baker", "steel", "tiref", "toold",
    "alum_", "cattl", "coffe", "coffe", "coffe", "coffe", "elect", "landf", "loggi", "oilwl",
    "prodc", "prodc", "prodc", "prodc", "rubbr", "rubbr", "rubbr", "rubbr", "uran_", "sugar",
    "sugar", "sugar", "sugar", "baux_", "port_", "port_", "port_", "port_", "imine", "geoc_",
    "th1ab", "th1ac", "th2ca", "th2cb", "th3ab", "th3ac", "th4ba", "th4bc", "com1a", "com1b",
    "com2b", "com2c", "com3a", "com3b", "com4a", "com4c", "ret1a", "ret1b", "ret2b", "ret2c",
    "ret3a", "ret3b", "ret4a", "ret4c", "distl", "barrk", "depot", "munit", "weapf", "airpt",
    "airpn", "airps",
};

std::vector<std::string> sprite_file_names(const SpriteSource& source, std::uint8_t rotation) {
    // Files number the rotations from 1: rotation 2 of building "cmine" tries "bn3cmine.imb", then
    // "bl3cmine.imb". The mask wraps larger values, so 5 reads as 1.
    const unsigned d = (rotation & 3u) + 1;
    const std::string& n = source.name;
    switch (source.kind) {
        case SpriteSourceKind::Building:
            return {fmt::format("bn{}{}.imb", d, n), fmt::format("bl{}{}.imb", d, n)};
        case SpriteSourceKind::Station:
            return {fmt::format("bl{}{}.imb", d, n)};
        case SpriteSourceKind::Tree:
            return {fmt::format("{}{}.imb", n, d)};
        case SpriteSourceKind::Car:
            return {fmt::format("cr{}{}.imb", d, n)};
        case SpriteSourceKind::Smoke:
            // Smoke has no digit in its name and looks the same from every side.
            return {fmt::format("{}.imb", n)};
    }
    return {};
}

char station_style_letter(std::uint8_t style) {
    switch (style) {
        case 1:
            return 'C';
        case 2:
            return 'M';
        case 3:
            return 'T';
        case 5:
            return 'K';
        default:
            // Style 4 shows as "V" on the map too.
            return 'V';
    }
}

SpriteSource structure_source(std::uint8_t type, std::uint8_t station_style) {
    SpriteSource s;
    // at() throws std::out_of_range for a type above 121, so callers check the type first.
    s.name = std::string(STRUCTURE_SPRITE_NAMES.at(type));
    s.palette_index = SPRITE_PALETTE_PLAIN;
    if (type <= STATION_TYPE_LAST) {
        // Type 0 with style 1 turns "sta10" into "stC10". Stations of different styles therefore
        // become separate sources.
        s.name[2] = station_style_letter(station_style);
        s.kind = SpriteSourceKind::Station;
    } else {
        s.kind = SpriteSourceKind::Building;
    }
    return s;
}

std::string_view tree_sprite_name(std::uint8_t kind, std::uint32_t tile_hash) {
    switch (kind) {
        case 1:
            return "treoak_";
        case 2:
            return "trepine";
        case 3:
            // Mixes two species by tile: hashes ending in binary 100 to 111 give "trepine", the
            // others "treoak_". A tile has one hash for this, so its trees all share one species.
            return (tile_hash & 4u) != 0 ? "trepine" : "treoak_";
        case 4:
            return "trepalm";
        case 5:
            return "trecact";
        case 6:
            return "scrub__";
        case 7:
            return "tremesq";
        case 8:
            return "trebrus";
        case 9:
            return "trerfor";
        default:
            // collect_trees skips the tile on an empty name, which covers kind 0 and kinds 10 to
            // 15.
            return {};
    }
}

}  // namespace kelbo::render
