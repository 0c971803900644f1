#pragma once
// Writes synthetic classic map images (layouts 0x233C and 0x2348) for tests.
//
// The builder is an encoder of its own, written beside the map reader and
// writer but not through them, so that tests of the reader check it against
// an independent description of the file. It always produces exact block
// sizes; everything a test does not set is zero.
//
//   MapImageBuilder b(MAP_VERSION_2348, 2, 2);
//   b.name("Test").tile(1, 0, some_tile).elevation(2, 2, -7);
//   b.record(MapPool::Stations, 3, station_bytes);       // slot 3 used
//   b.link(MapPool::Stations, {3});                       // linked, order 3
//   b.train(1, /*cars=*/2, /*route_steps=*/4);            // extras follow
//   b.rule({.condition = "x", .tokens_a = {1}, .tokens_b = {2}});
//   b.poke_le<std::uint32_t>(MapBlock::pool(MapPool::Trains), 24, 99);  // count
//   Bytes file = b.build();
//
// Pools: every one of the 15 sections is written. A section starts with one
// free slot (slot 0, which the game never uses); `record` adds used slots and
// raises the slot count as needed, `slots` sets the count outright (0 is
// allowed). Records shorter than the pool's read length are padded with
// zeros; longer ones are refused.
//
// Visiting order: `link` makes a pool linked with next/prev arrays that chain
// the given slots in the given order. For broken chains set `next`, `prev`,
// `head` and `tail` of the `PoolSection` directly (see `section`).
//
// Train extras are written for every train record in the trains pool's
// visiting order as the builder made it (its `link` chain, else ascending
// slots; chain entries without a record are skipped), sized from the record's
// car count (byte 59) and route fields (i32 at 89 and 101). Their contents are
// a fixed pattern unless `train_extras` gives them.
//
// Checksum: a 0x2348 image gets the checksum of its final bytes (after the
// pokes) unless `stored_checksum` fixes the stored word; a 0x233C image keeps
// its header bytes as they are.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"

namespace kelbo::support {

using formats::Bytes;
using formats::ByteView;
using formats::MapPool;
using formats::Tile;

// A block of the image, addressed by `poke` and `MapImage::range`.
struct MapBlock {
    enum class Kind : std::uint8_t {
        File,       // the whole image
        Header,     // header_len() bytes from 0
        State,      // the state block
        Trailer,    // the 182-byte trailer
        Tiles,      // width * height tiles
        Elevation,  // the corner elevations
        Pool,       // one whole pool section (index = pool), from its slots word
        Extras,     // all train extras
        Rules,      // the rule count and every rule
        Rule,       // one rule (index = rule number), from its fixed block
    };
    Kind kind = Kind::File;
    std::size_t index = 0;

    static MapBlock file() { return {Kind::File, 0}; }
    static MapBlock header() { return {Kind::Header, 0}; }
    static MapBlock state() { return {Kind::State, 0}; }
    static MapBlock trailer() { return {Kind::Trailer, 0}; }
    static MapBlock tiles() { return {Kind::Tiles, 0}; }
    static MapBlock elevation() { return {Kind::Elevation, 0}; }
    static MapBlock pool(MapPool p) { return {Kind::Pool, static_cast<std::size_t>(p)}; }
    static MapBlock extras() { return {Kind::Extras, 0}; }
    static MapBlock rules() { return {Kind::Rules, 0}; }
    static MapBlock rule(std::size_t i) { return {Kind::Rule, i}; }
    friend bool operator==(const MapBlock&, const MapBlock&) = default;
};

// Where a block lies in a built image: [begin, end).
struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
};

// A built image and where each of its blocks lies.
struct MapImage {
    Bytes bytes;
    std::vector<std::pair<MapBlock, ByteRange>> blocks;

    // The range of a block; throws std::out_of_range for a block the image
    // does not have (a rule number past the last rule).
    ByteRange range(MapBlock block) const;
    std::size_t offset(MapBlock block) const { return range(block).begin; }
};

// How one pool section is written. Fields left unset take the values the
// builder derives from the records.
struct PoolSection {
    std::uint32_t slots = 1;
    // The section's record_size word; none = the builder's default for the
    // pool (the layout's fixed length in 0x233C where it has one).
    std::optional<std::uint32_t> record_size;
    std::map<std::uint32_t, Bytes> records;  // used slot -> record bytes
    std::uint32_t linked = 0;                // the section's word; non-zero = links follow
    // With `linked`: the slots chained in order; next, prev, head and tail
    // are derived from it. Without a chain, next and prev are written as
    // given (cut or padded with zeros to `slots`) with head and tail.
    std::optional<std::vector<std::uint16_t>> chain;
    std::vector<std::uint16_t> next;
    std::vector<std::uint16_t> prev;
    std::optional<std::uint16_t> head;
    std::optional<std::uint16_t> tail;
    std::int32_t field_00 = 0;
    std::int32_t last_alloc = 0;        // the file's field_04
    std::int32_t grow_step = 0;         // the file's field_0c
    std::optional<std::int32_t> count;  // none = the number of records
    std::uint32_t pool_type = 0;
};

// One rule as the builder writes it; texts are raw Latin-1 bytes.
struct RuleSpec {
    Bytes fixed{};  // padded with zeros to the layout's fixed length
    std::string condition{};
    std::vector<std::int32_t> tokens_a{};
    std::vector<std::int32_t> tokens_b{};  // must be as long as tokens_a
    std::string message{};
    std::string text2{};
    std::string text3{};
    std::string title{};
    // The token count stored at byte 4 of the fixed block; none = the
    // length of tokens_a.
    std::optional<std::int32_t> token_count{};
};

class MapImageBuilder {
  public:
    explicit MapImageBuilder(std::uint32_t version = formats::MAP_VERSION_2348,
                             std::uint32_t width = 2, std::uint32_t height = 2);

    const formats::MapLayout& layout() const { return layout_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    // Header fields. Name and title are raw bytes, cut to their field width
    // (301 and 31); a text as long as its field has no NUL.
    MapImageBuilder& name(std::string_view raw);
    MapImageBuilder& title(std::string_view raw);
    MapImageBuilder& view(const formats::MapView& view);
    MapImageBuilder& stored_checksum(std::optional<std::uint32_t> word);

    // Clock fields of the state block and the seed of the trailer.
    MapImageBuilder& game_minutes(std::int32_t minutes);
    MapImageBuilder& date(std::uint16_t year, std::uint8_t month, std::uint8_t day,
                          std::uint8_t hour = 0, std::uint8_t minute = 0);
    MapImageBuilder& game_speed(std::uint8_t speed);
    MapImageBuilder& game_seed(std::uint32_t seed);

    // Grids. Coordinates must lie on the map.
    MapImageBuilder& tile(std::uint32_t x, std::uint32_t y, const Tile& tile);
    MapImageBuilder& elevation(std::uint32_t x, std::uint32_t y, std::int16_t height);
    MapImageBuilder& tiles(std::vector<Tile> tiles);             // width * height
    MapImageBuilder& elevations(std::vector<std::int16_t> all);  // (width+1) * (height+1)

    // Pools.
    PoolSection& section(MapPool pool) { return pools_[static_cast<std::size_t>(pool)]; }
    MapImageBuilder& slots(MapPool pool, std::uint32_t slots);
    MapImageBuilder& record_size(MapPool pool, std::uint32_t word);
    MapImageBuilder& record(MapPool pool, std::uint32_t slot, Bytes bytes = {});
    MapImageBuilder& link(MapPool pool, std::vector<std::uint16_t> chain);
    // The section word as written and the length records are stored in.
    std::uint32_t record_size_word(MapPool pool) const;
    std::uint64_t read_length(MapPool pool) const;

    // A train record in `slot` with its car count and route fields set
    // (route_flag is the i32 at 101 that enables the route); the rest of
    // `bytes` (zero-padded to the record length) is kept.
    MapImageBuilder& train(std::uint32_t slot, std::uint8_t cars, std::int32_t route_steps,
                           std::int32_t route_flag = 1, Bytes bytes = {});
    // The extras of the train in `slot`; their lengths must match the record.
    MapImageBuilder& train_extras(std::uint32_t slot, Bytes cars, Bytes route);

    MapImageBuilder& rule(RuleSpec rule);

    // Overwrites bytes of a block after the image is assembled; the bytes
    // must lie inside the block (checked when building).
    MapImageBuilder& poke(MapBlock block, std::size_t offset, ByteView bytes);
    template <typename T>
    MapImageBuilder& poke_le(MapBlock block, std::size_t offset, T value) {
        Bytes b(sizeof(T));
        formats::store_le(b, 0, value);
        return poke(block, offset, b);
    }

    // The image; throws std::logic_error when the description is not
    // writable (a record or poke that does not fit, mismatched extras).
    MapImage build_image() const;
    Bytes build() const { return build_image().bytes; }

  private:
    struct Poke {
        MapBlock block;
        std::size_t offset;
        Bytes bytes;
    };
    struct Extras {
        Bytes cars;
        Bytes route;
    };

    std::vector<std::uint32_t> train_order() const;

    formats::MapLayout layout_;
    std::uint32_t width_;
    std::uint32_t height_;
    Bytes header_;
    Bytes state_;
    Bytes trailer_;
    std::vector<Tile> tiles_;
    std::vector<std::int16_t> elevation_;
    std::array<PoolSection, formats::POOL_COUNT> pools_;
    std::map<std::uint32_t, Extras> extras_;
    std::vector<RuleSpec> rules_;
    std::vector<Poke> pokes_;
    std::optional<std::uint32_t> checksum_;
};

// The builder's default record_size word of each pool (the record lengths
// of layout 0x2348 where the game's tables give them).
extern const std::array<std::uint32_t, formats::POOL_COUNT> DEFAULT_RECORD_SIZES;

}  // namespace kelbo::support
