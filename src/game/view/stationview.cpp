/*
 * Picks a station's picture files from its building bits and style and blends them over a
 * background on one fixed-size canvas. station_piece_names settles which pieces appear and in what
 * order; compose_station_view loads and blends them in that order, so later pieces cover earlier
 * ones. A picture that cannot be loaded is passed over by itself and does not stop the rest.
 */
#include "game/view/stationview.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "game/artwork/buywin.hpp"

namespace kelbo::game {

namespace {

constexpr std::size_t BUILDING_COUNT = 29;
// A name's position is its building's bit number, so moving an entry changes which picture a bit
// selects.
constexpr std::array<std::string_view, BUILDING_COUNT> BUILDING_NAMES{
    "STAT1", "STAT2", "STAT3", "PHONE", "GRAPH", "RESTS", "RESTB", "SALOO", "POSTO", "CUSTM",
    "SANDT", "WATER", "TURNT", "TRAK2", "TRAK1", "HOTLB", "HOTLS", "LIQID", "REFRG", "GRAIN",
    "WAREH", "ROUND", "ENGIN", "ELEC1", "ELEC2", "ELEC3", "ROAD_", "ROADB", "trees"};

// Back to front; entries past the last building are skipped.
constexpr std::array<std::uint8_t, 30> DRAWING_ORDER{29, 26, 27, 22, 21, 20, 19, 18, 17, 16,
                                                     15, 25, 12, 0,  1,  28, 2,  11, 23, 14,
                                                     13, 24, 10, 9,  8,  7,  5,  6,  4,  3};

constexpr std::string_view STYLE_LETTERS = "VCMTBK";
constexpr std::int32_t BACKGROUND_COUNT = 13;
constexpr std::size_t LETTER_AT = 2;  // "SD" + letter

// Buildings 0 to 2 follow all six styles, with a style above 5 read as 5. Buildings 5 and 6 have
// an M form for styles 2 and 5; the others ignore the style.
char letter_for(std::uint8_t building, std::uint8_t style) {
    if (building <= 2) return STYLE_LETTERS[std::min<std::size_t>(style, 5)];
    if (building == 5 || building == 6) return style == 2 || style == 5 ? 'M' : 'V';
    return 'V';
}

}  // namespace

std::vector<std::string> station_piece_names(std::uint32_t buildings, std::uint8_t style) {
    std::vector<std::string> names;
    for (const std::uint8_t i : DRAWING_ORDER) {
        // The count is tested first because 29 in the order has no name. Bits 0 and 3 with style 1
        // give SDCSTAT1.imb, then SDVPHONE.imb.
        if (i >= BUILDING_COUNT || (buildings >> i & 1u) == 0) continue;
        names.push_back("SD" + std::string(1, letter_for(i, style)) +
                        std::string(BUILDING_NAMES[i]) + ".imb");
    }
    return names;
}

std::optional<SpriteImage> load_station_picture(const ArchiveSet& archives, std::string_view name) {
    const auto sheet = archives.sprite_sheet(name);
    if (!sheet) return std::nullopt;
    return sheet->frame_rgba(0, 0, 0, 0);
}

void blend_station_view(SpriteImage& canvas, const SpriteImage& picture) {
    blend_onto(canvas, picture, 0, 0);
}

std::optional<SpriteImage> compose_station_view(const ArchiveSet& archives, std::int32_t background,
                                                std::uint8_t style, std::uint32_t buildings) {
    SpriteImage canvas = blank_canvas(STATION_VIEW_WIDTH, STATION_VIEW_HEIGHT);
    bool drawn = false;
    // Files are numbered from 1, and a background out of range takes the nearest end: -3 gives
    // sdmbkg1.imb, 40 gives sdmbkg13.imb.
    const std::int32_t n = std::clamp(background, 0, BACKGROUND_COUNT - 1) + 1;
    if (const auto bg = load_station_picture(archives, "sdmbkg" + std::to_string(n) + ".imb")) {
        blend_station_view(canvas, *bg);
        drawn = true;
    }
    // The name is a copy because the fallback below overwrites its style letter.
    for (std::string name : station_piece_names(buildings, style)) {
        auto picture = load_station_picture(archives, name);
        if (!picture) {
            // A building without a picture in the station's style has its
            // plain one.
            name[LETTER_AT] = 'V';
            picture = load_station_picture(archives, name);
        }
        if (!picture) continue;
        blend_station_view(canvas, *picture);
        drawn = true;
    }
    if (!drawn) return std::nullopt;
    return canvas;
}

}  // namespace kelbo::game
