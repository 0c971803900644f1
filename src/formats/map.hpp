#pragma once
// The classic map and save image: header, state block and trailer kept as
// byte arrays at their classic offsets, the tile and corner grids, the 15
// slot pool sections, the per-train extras and the scenario rules.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "formats/bytes.hpp"

namespace kelbo::formats {

inline constexpr std::uint32_t MAP_VERSION_233C = 0x233C;
inline constexpr std::uint32_t MAP_VERSION_2348 = 0x2348;

inline constexpr std::size_t POOL_COUNT = 15;
inline constexpr std::size_t TRAILER_LEN = 182;
inline constexpr std::size_t TILE_SIZE = 10;
inline constexpr std::uint32_t MAX_MAP_SIDE = 4096;

// Header offset of the file checksum (layout 0x2348 rewrites it on writing).
inline constexpr std::size_t HEADER_CHECKSUM_OFFSET = 34551;

// The lengths that differ between the two classic layouts.
struct MapLayout {
    std::uint64_t header_base;  // header length minus 198
    std::uint64_t state_len;
    // Record length per pool in pool order; 0 = the section's record_size.
    std::array<std::uint64_t, POOL_COUNT> record_sizes;
    std::uint64_t car_entry_size;   // bytes per car in a train's car block
    std::uint64_t route_step_size;  // bytes per step in a train's route block
    std::uint64_t rule_block_len;   // length of a rule's fixed block
    std::uint64_t version;

    std::uint64_t header_len() const { return header_base + 198; }
    // Offset of the first tile: header, state block and trailer together.
    std::uint64_t grid_origin() const { return header_len() + state_len + TRAILER_LEN; }
};

extern const MapLayout LAYOUT_233C;
extern const MapLayout LAYOUT_2348;

// The layout of a version word, or none for any other word.
const MapLayout* layout_for_version(std::uint32_t version);

// The pools in file order.
enum class MapPool : std::uint8_t {
    Structures = 0,
    Stations,
    Persons,
    Companies,
    Pool70,   // cars
    Objects,  // industries
    Pool78,   // animated objects
    Pool58,   // links
    Pool7c,   // cargo lots
    Pool80,
    TrackPieces,
    Trains,
    Places,
    Territories,
    Pool88,
};

// The save names of the pools, in pool order.
extern const std::array<const char*, POOL_COUNT> POOL_NAMES;

// One 10-byte map tile, kept raw; the Parts that use the bits read them.
struct Tile {
    std::array<std::uint8_t, TILE_SIZE> bytes{};

    std::uint16_t terrain() const { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }
    void set_terrain(std::uint16_t v) {
        bytes[0] = static_cast<std::uint8_t>(v);
        bytes[1] = static_cast<std::uint8_t>(v >> 8);
    }
    friend bool operator==(const Tile&, const Tile&) = default;
};

// One live record of a pool: its bytes and its slot number.
struct PoolRecord {
    Bytes bytes;
    std::uint64_t id = 0;
    friend bool operator==(const PoolRecord&, const PoolRecord&) = default;
};

// A pool of fixed-size classic records, addressed by slot id (slot 0 unused).
// This is the form the file gives; the simulation's operations on it (alloc,
// free, visiting order) live with the simulation.
struct SlotPool {
    std::vector<PoolRecord> records;   // ascending id
    std::vector<std::uint64_t> order;  // ids in visiting order
    Bytes bitmap;                      // bit set = slot free; (slots + 8) / 8 bytes
    std::vector<std::uint16_t> next;   // per slot, only when linked
    std::vector<std::uint16_t> prev;   // per slot, only when linked
    std::uint64_t slots = 0;
    std::uint64_t record_size = 0;  // the section's word as read
    std::uint64_t count = 0;
    std::int32_t field_00 = 0;
    std::int32_t last_alloc = 0;  // the file's field_04
    std::int32_t grow_step = 0;   // the file's field_0c
    std::uint32_t pool_type = 0;
    std::uint16_t head = 0;
    std::uint16_t tail = 0;
    bool linked = false;
    friend bool operator==(const SlotPool&, const SlotPool&) = default;
};

// A train's car and route blocks, kept beside the train records.
struct TrainExtras {
    Bytes cars;
    Bytes route;
    std::uint64_t train_id = 0;
    friend bool operator==(const TrainExtras&, const TrainExtras&) = default;
};

// One scenario rule as stored in the map.
struct Rule {
    Bytes fixed;  // rule_block_len bytes; i32 at 4 = token count
    std::string condition;
    std::vector<std::int32_t> tokens_a;
    std::vector<std::int32_t> tokens_b;
    std::string message;
    std::string text2;
    std::string text3;
    std::string title;
    // condition, message, text2, text3, title exactly as read
    std::array<Bytes, 5> raw_blobs;
    friend bool operator==(const Rule&, const Rule&) = default;
};

struct MapError {
    enum class Kind : std::uint8_t { Truncated, BadMagic, BadSize };
    Kind kind = Kind::Truncated;
    std::uint64_t len = 0;      // Truncated: the whole file's length
    const char* what = "";      // Truncated: the part that was cut off
    std::uint32_t version = 0;  // BadMagic
    std::uint32_t width = 0;    // BadSize
    std::uint32_t height = 0;   // BadSize

    static MapError truncated(std::uint64_t len, const char* what);
    static MapError bad_magic(std::uint32_t version);
    static MapError bad_size(std::uint32_t width, std::uint32_t height);

    std::string message() const;
    friend bool operator==(const MapError& a, const MapError& b);
};

// The saved camera: the last 64 header bytes, as 16 words.
struct MapView {
    std::array<std::uint32_t, 16> words{};

    std::int32_t level() const { return static_cast<std::int32_t>(words[1]); }
    std::int32_t x_offset() const { return static_cast<std::int32_t>(words[2]); }
    std::int32_t y_offset() const { return static_cast<std::int32_t>(words[3]); }
    std::int32_t view_width() const { return static_cast<std::int32_t>(words[4]); }
    std::int32_t view_height() const { return static_cast<std::int32_t>(words[5]); }
    std::uint32_t rotation() const { return words[6]; }
    std::uint32_t map_width() const { return words[7]; }
    std::uint32_t map_height() const { return words[8]; }

    bool is_valid() const;
    struct Centre {
        float x;
        float y;
    };
    Centre to_camera(std::uint32_t map_width, std::uint32_t map_height) const;
    void from_camera(float x, float y, std::int32_t level, std::uint32_t rotation,
                     std::uint32_t map_width, std::uint32_t map_height);
    friend bool operator==(const MapView&, const MapView&) = default;
};

struct MapHeader {
    std::string name;
    std::string title;
    std::vector<Tile> tiles;
    std::vector<std::int16_t> elevation;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t version = 0;
};

struct Map {
    std::string name;
    std::string title;
    std::vector<Tile> tiles;              // width * height
    std::vector<std::int16_t> elevation;  // (width + 1) * (height + 1)
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t version = 0;
    Bytes header;   // layout.header_len() bytes
    Bytes trailer;  // 182 bytes
    Bytes state;    // layout.state_len bytes
    std::array<SlotPool, POOL_COUNT> pools;
    std::vector<TrainExtras> train_extras;
    std::vector<Rule> rules;
    MapLayout layout{};
    std::uint32_t checksum = 0;
    std::int32_t game_minutes = 0;
    std::uint16_t year = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint32_t game_seed = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t game_speed = 0;

    static std::expected<MapHeader, MapError> parse_header(ByteView file);
    static std::expected<Map, MapError> parse(ByteView file);
    Bytes to_bytes() const;
    void store_date_fields();
    float elevation_at(float x, float y) const;
    MapView view() const;
    void set_view(const MapView& view);

    SlotPool& pool(MapPool p) { return pools[static_cast<std::size_t>(p)]; }
    const SlotPool& pool(MapPool p) const { return pools[static_cast<std::size_t>(p)]; }

    // Linear search of a pool's record list by id.
    static const PoolRecord* record_by_id(const std::vector<PoolRecord>& records, std::uint64_t id);
};

// The 32-bit file checksum of layout 0x2348 over `bytes`.
std::uint32_t map_checksum(ByteView bytes);

}  // namespace kelbo::formats
