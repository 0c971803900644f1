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
#include "formats/map_blocks.hpp"
#include "formats/record.hpp"
#include "formats/view.hpp"

namespace kelbo::formats {

inline constexpr std::uint32_t MAP_VERSION_233C = 0x233C;
inline constexpr std::uint32_t MAP_VERSION_2348 = 0x2348;

inline constexpr std::size_t POOL_COUNT = 15;
inline constexpr std::size_t TRAILER_LEN = 182;
inline constexpr std::size_t TILE_SIZE = TileFields::size;
inline constexpr std::uint32_t MAX_MAP_SIDE = 4096;

// Offsets of the block fields the map reader decodes straight from a file
// (the fields themselves are named in formats/map_blocks.hpp).
inline constexpr std::size_t HEADER_CHECKSUM_OFFSET = HeaderBlock::checksum.at;
inline constexpr std::size_t HEADER_VERSION_OFFSET = HeaderBlock::version.at;
inline constexpr std::size_t HEADER_NAME_OFFSET = HeaderBlock::name.at;
inline constexpr std::size_t HEADER_NAME_LEN = HeaderBlock::name.len;
inline constexpr std::size_t HEADER_TITLE_OFFSET = HeaderBlock::title.at;
inline constexpr std::size_t HEADER_TITLE_LEN = HeaderBlock::title.len;
inline constexpr std::size_t HEADER_WIDTH_OFFSET = HeaderBlock::width.at;
inline constexpr std::size_t HEADER_HEIGHT_OFFSET = HeaderBlock::height.at;
// The shortest file whose version and size words can be read.
inline constexpr std::size_t HEADER_MIN_LEN = HEADER_HEIGHT_OFFSET + 2;
inline constexpr std::size_t STATE_GAME_MINUTES_OFFSET = StateBlock::game_minutes.at;
inline constexpr std::size_t STATE_YEAR_OFFSET = StateBlock::year.at;
inline constexpr std::size_t STATE_MONTH_OFFSET = StateBlock::month.at;
inline constexpr std::size_t STATE_DAY_OFFSET = StateBlock::day.at;
inline constexpr std::size_t STATE_HOUR_OFFSET = StateBlock::hour.at;
inline constexpr std::size_t STATE_MINUTE_OFFSET = StateBlock::minute.at;
inline constexpr std::size_t STATE_GAME_SPEED_OFFSET = StateBlock::game_speed.at;
inline constexpr std::size_t TRAILER_SEED_OFFSET = TrailerBlock::seed.at;

// A pool section: ten header words (36 bytes) before its bitmap. Sections
// claiming more slots or a longer record than this are refused.
inline constexpr std::size_t POOL_SECTION_HEADER_LEN = 36;
inline constexpr std::uint64_t MAX_POOL_SLOTS = 0x100000;
inline constexpr std::uint64_t MAX_POOL_RECORD_SIZE = 0x100000;

// The train record fields that size a train's extras; a train record must
// reach past all of them.
inline constexpr std::size_t TRAIN_CAR_COUNT_OFFSET = 59;    // u8
inline constexpr std::size_t TRAIN_ROUTE_STEPS_OFFSET = 89;  // i32
inline constexpr std::size_t TRAIN_ROUTE_FLAG_OFFSET = 101;  // i32
inline constexpr std::size_t TRAIN_EXTRAS_MIN_RECORD = 105;

// A rule's fixed block holds its token count as an i32 at this offset.
inline constexpr std::size_t RULE_TOKEN_COUNT_OFFSET = 4;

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
    friend bool operator==(const MapLayout&, const MapLayout&) = default;
    // Offset of the first tile: header, state block and trailer together.
    std::uint64_t grid_origin() const { return header_len() + state_len + TRAILER_LEN; }
    // Header offset of the saved camera, the last 64 header bytes.
    std::uint64_t view_offset() const { return header_base + 134; }
    // The length in which pool `i` stores its records, given its section word.
    std::uint64_t read_length(std::size_t i, std::uint64_t section_word) const {
        return record_sizes[i] != 0 ? record_sizes[i] : section_word;
    }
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
    // A named field of the tile (formats/map_blocks.hpp); every field lies
    // inside the ten bytes, so these never fault.
    template <typename T>
    T get(Field<TileFields, T> f) const {
        return f.fits(TILE_SIZE) ? detail::load_field<T>(bytes, f.at) : T{};
    }
    template <typename T>
    void set(Field<TileFields, T> f, std::type_identity_t<T> v) {
        if (f.fits(TILE_SIZE)) detail::store_field<T>(bytes, f.at, v);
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

    // The display text that callers insert into their own messages.
    std::string message() const;
    // Equal when of the same kind with the same values (`what` compared as text).
    friend bool operator==(const MapError& a, const MapError& b);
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
    // Field accesses past the end of a record or block (formats/record.hpp).
    mutable RecordFaults record_faults;

    // Reads only the header fields and the two grids (map lists, previews).
    static std::expected<MapHeader, MapError> parse_header(ByteView file);
    // Reads a whole image (without a ruleset footer); nothing partial on error.
    static std::expected<Map, MapError> parse(ByteView file);
    // Writes the image byte for byte in the map's own layout, with the clock
    // fields and seed stored and, in layout 0x2348, a fresh checksum.
    Bytes to_bytes() const;
    // Writes the decoded clock fields and the seed into the state block and
    // the trailer.
    void store_date_fields();
    // The terrain height at a point in tile units, bilinear over the corners
    // of the tile under it; points off the map take the nearest edge.
    float elevation_at(float x, float y) const;
    // The saved camera kept in the last 64 header bytes, and its write-back.
    MapView view() const;
    void set_view(const MapView& view);

    SlotPool& pool(MapPool p) { return pools[static_cast<std::size_t>(p)]; }
    const SlotPool& pool(MapPool p) const { return pools[static_cast<std::size_t>(p)]; }

    // Linear search of a pool's record list by id.
    static const PoolRecord* record_by_id(const std::vector<PoolRecord>& records, std::uint64_t id);

    friend bool operator==(const Map&, const Map&) = default;
};

// The 32-bit file checksum of layout 0x2348 over `bytes`.
std::uint32_t map_checksum(ByteView bytes);

}  // namespace kelbo::formats
