#pragma once
// Reading a map or saved game for the front end: the parts a list or a
// start needs (the header always, the whole map when it parses), the name a
// file is shown under, and the preview of the selected map (its scenario
// summary and minimap).

#include <expected>
#include <filesystem>
#include <optional>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "game/gamedir/front_end_entry.hpp"
#include "game/gamedir/scenario_texts.hpp"
#include "game/view/radar.hpp"

namespace kelbo::game {

// The largest map or save file the front end reads: the biggest classic
// image and a gameplay-fixes footer behind it.
std::uint64_t map_file_max_bytes();

// What a file gives when it is read for a list or a start: its header, and
// the whole map or why that did not parse (only the header and the grids
// read).
struct MapRead {
    formats::MapHeader header;
    std::expected<formats::Map, formats::MapError> map;
    // Whether anything follows the grids: a file that ends with them holds
    // no game state at all, where one cut or damaged after them does.
    bool game_state = true;
};

// The bytes of a .MP2 or .GAM file, a gameplay-fixes footer taken off first
// (a malformed footer leaves the file whole). When the map does not parse,
// the header and grids alone; when neither parses, the header's error.
std::expected<MapRead, formats::MapError> read_map_preview(formats::ByteView file);

// The header's title trimmed of white space and trailing "@" when that
// leaves printable text, else the second name field alike, else the file
// stem.
std::string map_display_name(const formats::MapHeader& header, const std::filesystem::path& path);

// What the setup screen and the campaign chooser show of the selected map.
struct MapPreview {
    ScenarioText summary;
    RadarImage minimap;
    friend bool operator==(const MapPreview&, const MapPreview&) = default;
};

// The preview of a list entry's file; none when it cannot be read or does
// not parse whole. A gameplay-fixes footer is taken off first, so a saved
// game with fixes has its preview too.
std::optional<MapPreview> read_map_preview_file(const FrontEndListEntry& entry);

}  // namespace kelbo::game
