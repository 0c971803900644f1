/*
 * Turns the bytes of a map or saved game into what the front end lists and previews. Both readers
 * cut off the ruleset footer first and then try the whole-map parse. When that parse fails, the
 * list reader falls back to the header alone, while the preview reader gives nothing. The display
 * name needs only a header, so a file whose map does not parse can still be listed under its
 * title.
 */
#include "game/gamedir/map_preview.hpp"

#include "game/gamedir/listing.hpp"
#include "game/saves/read_file.hpp"
#include "game/saves/unicode_text.hpp"
#include "sim/saves/ruleset.hpp"

namespace kelbo::game {
namespace {

formats::ByteView preview_body(formats::ByteView file) {
    auto split = sim::split_ruleset_footer(file);
    return split ? split->body : file;
}

// Code points from 32 up, none of the controls 127 to 159.
bool preview_printable(std::string_view text) {
    for (const char32_t c : utf8_decode(text))
        if (c < 32 || (c >= 127 && c <= 159)) return false;
    return true;
}

std::optional<std::string> preview_name_field(std::string_view field) {
    std::string text = trim_white_space(field);
    // The second trim takes the space that stood before the "@": "Coal Run @@" becomes "Coal Run "
    // and then "Coal Run".
    while (!text.empty() && text.back() == '@')
        text.pop_back();
    text = trim_white_space(text);
    if (text.empty() || !preview_printable(text)) return std::nullopt;
    return text;
}

}  // namespace

std::uint64_t map_file_max_bytes() {
    return formats::MAX_MAP_IMAGE_LEN + sim::RULESET_FOOTER_LEN;
}

std::expected<MapRead, formats::MapError> read_map_preview(formats::ByteView file) {
    const formats::ByteView body = preview_body(file);
    auto map = formats::Map::parse(body);
    if (map) {
        // The header is filled from the map before the next statement moves the map away.
        formats::MapHeader header{map->name,  map->title,  map->tiles,  map->elevation,
                                  map->width, map->height, map->version};
        return MapRead{std::move(header), std::move(map)};
    }
    auto header = formats::Map::parse_header(body);
    if (!header) return std::unexpected(header.error());
    const formats::MapLayout* layout = formats::layout_for_version(header->version);
    // Without a known layout the end of the grids cannot be computed, so game state is assumed. A
    // body that ends exactly at the grids gives false.
    const bool game_state =
        !layout ||
        body.size() > layout->grid_origin() + formats::map_grids_len(header->width, header->height);
    return MapRead{std::move(*header), std::move(map), game_state};
}

std::string map_display_name(const formats::MapHeader& header, const std::filesystem::path& path) {
    if (auto title = preview_name_field(header.title)) return *title;
    if (auto name = preview_name_field(header.name)) return *name;
    return file_stem_text(path);
}

std::optional<MapPreview> read_map_preview_file(const FrontEndListEntry& entry) {
    auto bytes = read_file(entry.path, map_file_max_bytes());
    if (!bytes) return std::nullopt;
    auto map = formats::Map::parse(preview_body(*bytes));
    if (!map) return std::nullopt;
    return MapPreview{scenario_text(*map, entry.name), build_radar_image(*map)};
}

}  // namespace kelbo::game
