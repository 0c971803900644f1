#pragma once
// Places (cities, regions, labels) and territories as the editor creates and
// edits them: new records with their defaults, the dialog forms read from a
// record, and the place that stands on a tile. Names are Latin-1 in the
// records and UTF-8 in the forms.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

struct PlaceForm {
    std::string name;
    std::vector<std::uint16_t> weights;  // per building type, 0..200
    std::uint16_t id = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t type = 0;  // 0 city, 1 region, 2 label
    std::uint8_t size = 0;  // 0 Village .. 4 Megalopolis
    std::uint8_t architecture = 0;
    std::uint8_t trend = 0;
    friend bool operator==(const PlaceForm&, const PlaceForm&) = default;
};

// Trains, track, buildings, stations.
using TerritoryFlags = std::array<bool, 4>;

struct TerritoryForm {
    std::string name;
    TerritoryFlags access{};
    TerritoryFlags buyable{};
    std::uint16_t goodwill = 0;  // hundredths
    bool border_visible = false;
    bool remap_right_click = false;
    bool separate_rights = false;
    std::uint8_t id = 0;
    std::uint8_t remap_id = 0;
    friend bool operator==(const TerritoryForm&, const TerritoryForm&) = default;
};

// The id of the place shown on the tile (its first kind-5 object), 0 when
// none or off the map. The walk stops after 64 objects.
std::uint16_t place_at_tile(const formats::Map& map, std::int32_t x, std::int32_t y);

// A new place record of max(180, record_size) bytes: bounding box the whole
// map, size City, Colonial, growth index 100, every building weight 100 and
// a random value 80..120 from one draw.
formats::Bytes place_record_new(std::size_t record_size, std::uint16_t id, std::uint16_t x,
                                std::uint16_t y, std::uint32_t map_width, std::uint32_t map_height,
                                std::uint32_t& rng, std::string_view name);

std::string place_name_text(formats::ByteView record);
PlaceForm place_edit_form(formats::ByteView record, std::uint16_t id);

// A new territory record of max(788, record_size) bytes with the editor's
// defaults: border shown, remapped to itself, every access and buyable flag
// set, the four values 50.
formats::Bytes territory_record_new(std::size_t record_size, std::uint8_t id,
                                    std::string_view name);

std::string territory_name_text(formats::ByteView record);
TerritoryFlags territory_access_flags(formats::ByteView record);
TerritoryFlags territory_buyable_flags(formats::ByteView record);
TerritoryForm territory_edit_form(formats::ByteView record);

// Writes a UTF-8 name as at most `max` Latin-1 bytes into a zeroed field.
void store_name(formats::MutableByteView field, std::string_view name, std::size_t max);

}  // namespace kelbo::sim
