#pragma once
// The classic map and save image: header, state block and trailer kept as
// byte arrays at their classic offsets, the tile and corner grids, the 15
// slot pool sections, the per-train extras and the scenario rules.

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <expected>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/map/map_options.hpp"
#include "formats/map/view.hpp"
#include "formats/record.hpp"

namespace kelbo::formats {

inline constexpr std::uint32_t MAP_VERSION_233C = 0x233C;
inline constexpr std::uint32_t MAP_VERSION_2348 = 0x2348;

inline constexpr std::size_t POOL_COUNT = 15;
inline constexpr std::size_t TRAILER_LEN = 182;
inline constexpr std::size_t TILE_SIZE = TileFields::size;
inline constexpr std::uint32_t MAX_MAP_SIDE = 4096;

// Offsets of the block fields the map reader decodes straight from a file
// (the fields themselves are named in formats/map/map_blocks.hpp).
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
// The first bytes of a file that hold its version, size and names: all a map
// list reads of each file.
inline constexpr std::size_t MAP_NAMES_LEN = std::max(
    {HEADER_MIN_LEN, HEADER_NAME_OFFSET + HEADER_NAME_LEN, HEADER_TITLE_OFFSET + HEADER_TITLE_LEN});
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

    constexpr std::uint64_t header_len() const { return header_base + 198; }
    friend bool operator==(const MapLayout&, const MapLayout&) = default;
    // Offset of the first tile: header, state block and trailer together.
    constexpr std::uint64_t grid_origin() const { return header_len() + state_len + TRAILER_LEN; }
    // Header offset of the saved camera, the last 64 header bytes.
    std::uint64_t view_offset() const { return header_base + 134; }
    // The length in which pool `i` stores its records, given its section word.
    std::uint64_t read_length(std::size_t i, std::uint64_t section_word) const {
        return record_sizes[i] != 0 ? record_sizes[i] : section_word;
    }
};

inline constexpr MapLayout LAYOUT_233C{
    .header_base = 34707,
    .state_len = 10696,
    .record_sizes = {0, 923, 1244, 6508, 0, 0, 0, 0, 17, 0, 0, 323, 150, 634, 0},
    .car_entry_size = 10,
    .route_step_size = 7,
    .rule_block_len = 712,
    .version = MAP_VERSION_233C,
};

inline constexpr MapLayout LAYOUT_2348{
    .header_base = 35214,
    .state_len = 14964,
    .record_sizes = {},
    .car_entry_size = 14,
    .route_step_size = 8,
    .rule_block_len = 866,
    .version = MAP_VERSION_2348,
};

// The bytes of a width x height map's tile grid and corner elevation grid.
constexpr std::uint64_t map_grids_len(std::uint64_t width, std::uint64_t height) {
    return width * height * TILE_SIZE + (width + 1) * (height + 1) * 2;
}

// The longest image of a MAX_MAP_SIDE x MAX_MAP_SIDE map that is read.
//
// The strict bound from the format's own limits is of no use: 15 pools of
// MAX_POOL_SLOTS records of MAX_POOL_RECORD_SIZE bytes alone come to 16 TiB,
// and the train extras and rules those records announce add more. What the
// image of the largest map must hold is bounded, though: the longer layout's
// header, state block and trailer, the two grids, each pool's section header,
// bitmap and links at MAX_POOL_SLOTS slots, and the rule count. The records,
// train extras and rules of a game are a small part of its grids (megabytes
// beside the 192 MiB of the largest grids), and they are given as many bytes
// again as those grids. That comes to 467,617,713 bytes (446 MiB): the
// largest map with a large game on it reads, while a file that is no map
// image costs no more than that before it is refused.
inline constexpr std::uint64_t MAX_MAP_IMAGE_LEN = [] {
    constexpr std::uint64_t grids = map_grids_len(MAX_MAP_SIDE, MAX_MAP_SIDE);
    constexpr std::uint64_t pool_frame =
        POOL_SECTION_HEADER_LEN + (MAX_POOL_SLOTS + 8) / 8 + 2 * 2 * MAX_POOL_SLOTS;
    const std::uint64_t blocks = LAYOUT_233C.grid_origin() > LAYOUT_2348.grid_origin()
                                     ? LAYOUT_233C.grid_origin()
                                     : LAYOUT_2348.grid_origin();
    return blocks + grids + POOL_COUNT * pool_frame + 4 + grids;
}();
static_assert(MAX_MAP_IMAGE_LEN < (std::uint64_t{1} << 29), "a bound a reader can hold");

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
    // A named field of the tile (formats/map/map_blocks.hpp); every field lies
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

// The live records of a pool, visited in ascending id. Lookup, insertion and
// removal by id take constant time and never move another record, so a
// reference to one record stays valid while others come and go. Ids lie below
// MAX_POOL_SLOTS (no pool holds more slots); the index costs a pointer per id
// up to the highest one held and a bit per id for the ordered walk.
class PoolRecords {
  public:
    template <bool Const>
    class Iter {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PoolRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const PoolRecord*, PoolRecord*>;
        using reference = std::conditional_t<Const, const PoolRecord&, PoolRecord&>;
        using Owner = std::conditional_t<Const, const PoolRecords, PoolRecords>;

        Iter() = default;
        Iter(Owner* owner, std::uint64_t id) : owner_(owner), id_(id) {}
        operator Iter<true>() const requires(!Const) { return {owner_, id_}; }
        reference operator*() const { return *owner_->find(id_); }
        pointer operator->() const { return owner_->find(id_); }
        Iter& operator++() {
            id_ = owner_->next_id(id_ + 1);
            return *this;
        }
        Iter operator++(int) {
            Iter before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iter& a, const Iter& b) { return a.id_ == b.id_; }

      private:
        Owner* owner_ = nullptr;
        std::uint64_t id_ = 0;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;
    using value_type = PoolRecord;
    using size_type = std::size_t;

    PoolRecords() = default;
    PoolRecords(std::initializer_list<PoolRecord> records);
    // A copy indexes its own records. A move keeps the index: the store's
    // records stay where they are when the store changes hands.
    PoolRecords(const PoolRecords& other);
    PoolRecords& operator=(const PoolRecords& other);
    PoolRecords(PoolRecords&&) = default;
    PoolRecords& operator=(PoolRecords&&) = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    iterator begin() { return {this, next_id(0)}; }
    iterator end() { return {this, END}; }
    const_iterator begin() const { return {this, next_id(0)}; }
    const_iterator end() const { return {this, END}; }
    PoolRecord& front() { return *begin(); }
    const PoolRecord& front() const { return *begin(); }
    // The i-th record in id order, reached by walking from the first: for
    // tests and small pools, never for a walk over a whole pool.
    PoolRecord& operator[](std::size_t i);
    const PoolRecord& operator[](std::size_t i) const;
    PoolRecord& at(std::size_t i);
    const PoolRecord& at(std::size_t i) const;

    // The record with that id, or none.
    // Inline: the train step looks records up by id on every step of every
    // train, and the call itself was a large share of its time.
    PoolRecord* find(std::uint64_t id) {
        return const_cast<PoolRecord*>(std::as_const(*this).find(id));
    }
    // The index points at the record itself: one load, with no step through
    // the store's blocks.
    const PoolRecord* find(std::uint64_t id) const {
        return id < where_.size() ? where_[id] : nullptr;
    }
    // Whether a record with that id is held, from the bits of the ordered
    // walk alone.
    bool contains(std::uint64_t id) const {
        return id / 64 < held_.size() && ((held_[id / 64] >> (id % 64)) & 1) != 0;
    }
    // The record with the smallest id above `id`, or none.
    const PoolRecord* after(std::uint64_t id) const {
        return id == END ? nullptr : find(next_id(id + 1));
    }
    // Adds a record under its id, or replaces the bytes of the one there;
    // none for an id no pool can hold.
    PoolRecord* insert(PoolRecord record);
    // The same for `bytes` cut or zero-filled to `length`, copied into the
    // buffer that a dropped record left in its place: a pool whose records
    // come and go, as the objects under moving trains do, allocates nothing
    // once it is warm.
    // Inline for the usual case of a pool whose records come and go: a new
    // id within the index, placed where a record of the same length was
    // dropped, its bytes copied without a library call.
    PoolRecord* insert(std::uint64_t id, ByteView bytes, std::size_t length) {
        if (id >= where_.size() || where_[id] != nullptr || holes_.empty() ||
            holes_.back()->bytes.size() != length || bytes.size() < length || length > 16)
            return insert_general(id, bytes, length);
        PoolRecord* rec = holes_.back();
        holes_.pop_back();
        where_[id] = rec;
        held_[id / 64] |= std::uint64_t{1} << (id % 64);
        ++size_;
        rec->id = id;
        copy_short(rec->bytes.data(), bytes.data(), length);
        return rec;
    }
    void push_back(PoolRecord record) { insert(std::move(record)); }
    // Drops the record with that id; false when there is none.
    bool erase(std::uint64_t id) {
        PoolRecord* rec = find(id);
        if (rec == nullptr) return false;
        // The place keeps its bytes for the next record placed here, which
        // overwrites them all; no id reaches them meanwhile.
        rec->id = 0;
        holes_.push_back(rec);
        where_[id] = nullptr;
        held_[id / 64] &= ~(std::uint64_t{1} << (id % 64));
        --size_;
        return true;
    }
    void clear();

    friend bool operator==(const PoolRecords& a, const PoolRecords& b);

  private:
    static constexpr std::uint64_t END = ~std::uint64_t{0};
    // The smallest held id at or above `from`, or END. Inline: every walk
    // over a pool steps with it, and the month's share trades walk the
    // persons thousands of times.
    std::uint64_t next_id(std::uint64_t from) const {
        std::uint64_t word = from / 64;
        if (word >= held_.size()) return END;
        std::uint64_t bits = held_[word] & (~std::uint64_t{0} << (from % 64));
        while (bits == 0) {
            if (++word == held_.size()) return END;
            bits = held_[word];
        }
        return word * 64 + static_cast<std::uint64_t>(std::countr_zero(bits));
    }
    // `insert` of bytes for every case the inline one leaves out.
    PoolRecord* insert_general(std::uint64_t id, ByteView bytes, std::size_t length);
    // Copies `n` bytes, at most 16, with at most two pairs of fixed loads.
    static void copy_short(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
        if (n >= 8) {
            std::uint64_t a = 0, b = 0;
            std::memcpy(&a, from, 8);
            std::memcpy(&b, from + n - 8, 8);
            std::memcpy(to, &a, 8);
            std::memcpy(to + n - 8, &b, 8);
        } else if (n >= 4) {
            std::uint32_t a = 0, b = 0;
            std::memcpy(&a, from, 4);
            std::memcpy(&b, from + n - 4, 4);
            std::memcpy(to, &a, 4);
            std::memcpy(to + n - 4, &b, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                to[i] = from[i];
        }
    }

    // Takes a place in store_ for a new id and marks it held.
    PoolRecord& place_new(std::uint64_t id);

    std::deque<PoolRecord> store_;     // never moved; holes keep their buffers
    std::vector<PoolRecord*> holes_;   // free places in store_
    std::vector<PoolRecord*> where_;   // per id: its record in store_, null = none
    std::vector<std::uint64_t> held_;  // per id: one bit, set when held
    std::size_t size_ = 0;
};

// The ids of a pool in visiting order, each at most once. Appending, removing
// and placing an id before another take constant time, so the order is kept
// up to date by every allocation and free instead of being walked again.
class PoolOrder {
  public:
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::uint64_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::uint64_t*;
        using reference = std::uint64_t;

        const_iterator() = default;
        const_iterator(const PoolOrder* owner, std::uint32_t at) : owner_(owner), at_(at) {}
        std::uint64_t operator*() const { return at_ - 1; }
        const_iterator& operator++() {
            at_ = owner_->next_[at_ - 1];
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.at_ == b.at_;
        }

      private:
        const PoolOrder* owner_ = nullptr;
        std::uint32_t at_ = 0;  // id + 1, 0 = the end
    };
    using iterator = const_iterator;
    using value_type = std::uint64_t;
    using size_type = std::size_t;

    PoolOrder() = default;
    PoolOrder(std::initializer_list<std::uint64_t> ids);
    PoolOrder(const std::vector<std::uint64_t>& ids);  // NOLINT: lists convert

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return {this, head_}; }
    const_iterator end() const { return {this, 0}; }
    bool contains(std::uint64_t id) const { return id < prev_.size() && prev_[id] != OUT; }
    // Puts `id` last; an id already held moves there. Ids no pool can hold
    // are left out.
    void push_back(std::uint64_t id);
    // Puts `id` right before `at`, or last when `at` is not held.
    // Inline for a new id before a held one, the usual case of an
    // allocation; moving an id or appending takes the general way.
    void insert_before(std::uint64_t at, std::uint64_t id) {
        if (at != id && id < prev_.size() && prev_[id] == OUT && contains(at)) {
            const auto self = static_cast<std::uint32_t>(id + 1);
            const std::uint32_t before = prev_[at];
            prev_[id] = before;
            next_[id] = static_cast<std::uint32_t>(at + 1);
            if (before == 0)
                head_ = self;
            else
                next_[before - 1] = self;
            prev_[at] = self;
            ++size_;
            return;
        }
        insert_before_general(at, id);
    }
    void erase(std::uint64_t id) {
        if (!contains(id)) return;
        const std::uint32_t before = prev_[id];
        const std::uint32_t after = next_[id];
        if (before == 0)
            head_ = after;
        else
            next_[before - 1] = after;
        if (after == 0)
            tail_ = before;
        else
            prev_[after - 1] = before;
        prev_[id] = OUT;
        next_[id] = 0;
        --size_;
    }
    void clear();
    // Reorders the held ids ascending.
    void sort();

    friend bool operator==(const PoolOrder& a, const PoolOrder& b);
    friend bool operator==(const PoolOrder& a, const std::vector<std::uint64_t>& b);

  private:
    static constexpr std::uint32_t OUT = ~std::uint32_t{0};
    void link_before(std::uint32_t at, std::uint64_t id);
    void insert_before_general(std::uint64_t at, std::uint64_t id);

    // Per id: the neighbours' ids + 1 (0 = none); prev_ is OUT for an id not held.
    std::vector<std::uint32_t> next_;
    std::vector<std::uint32_t> prev_;
    std::uint32_t head_ = 0;  // id + 1
    std::uint32_t tail_ = 0;
    std::size_t size_ = 0;
};

// A pool of fixed-size classic records, addressed by slot id (slot 0 unused).
// This is the form the file gives; the simulation's operations on it (alloc,
// free, visiting order) live with the simulation.
// A pool whose records have no bytes keeps its used slots in the bitmap
// alone: it holds no records and an empty order.
struct SlotPool {
    // Defined in the source: a file that copies, moves or drops one calls
    // them instead of compiling them again.
    SlotPool();
    SlotPool(const SlotPool&);
    SlotPool(SlotPool&&);
    SlotPool& operator=(const SlotPool&);
    SlotPool& operator=(SlotPool&&) noexcept;
    ~SlotPool();

    PoolRecords records;              // ascending id
    PoolOrder order;                  // ids in visiting order
    Bytes bitmap;                     // bit set = slot free; (slots + 8) / 8 bytes
    std::vector<std::uint16_t> next;  // per slot, only when linked
    std::vector<std::uint16_t> prev;  // per slot, only when linked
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
    // Defined in the source: a file that copies, moves or drops one calls
    // them instead of compiling them again.
    Rule() noexcept;
    Rule(const Rule&);
    Rule(Rule&&) noexcept;
    Rule& operator=(const Rule&);
    Rule& operator=(Rule&&) noexcept;
    ~Rule();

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
    enum class Kind : std::uint8_t { Truncated, BadMagic, BadSize, Trailing, BadPool };
    Kind kind = Kind::Truncated;
    std::uint64_t len = 0;      // Truncated, Trailing: the whole file's length
    const char* what = "";      // Truncated: the part that was cut off; BadPool: what is wrong
    std::uint32_t version = 0;  // BadMagic
    std::uint32_t width = 0;    // BadSize
    std::uint32_t height = 0;   // BadSize
    std::uint64_t extra = 0;    // Trailing: the bytes past the end of the map
    std::uint64_t index = 0;    // BadPool: the pool's place in the file (0 first)

    static MapError truncated(std::uint64_t len, const char* what);
    static MapError bad_magic(std::uint32_t version);
    static MapError bad_size(std::uint32_t width, std::uint32_t height);
    static MapError trailing(std::uint64_t len, std::uint64_t extra);
    static MapError bad_pool(std::uint64_t index, const char* what);

    // The display text that callers insert into their own messages.
    std::string message() const;
    // Equal when of the same kind with the same values (`what` compared as text).
    friend bool operator==(const MapError& a, const MapError& b);
};

class DataImage;
struct LngTable;

struct MapHeader {
    std::string name;
    std::string title;
    std::vector<Tile> tiles;
    std::vector<std::int16_t> elevation;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t version = 0;
};

// A count of the changes made to what the train step's path search reads
// of a map: its track pieces and their tiles, the ground and territory of
// tiles, and the companies' rights. Code that changes any of them calls
// `bump`; a search result remembered under one value stays right for as
// long as the map holds that value. An assignment gives the map a value it
// never held before, since its whole content may change with it. Not part
// of the map's image: it is neither saved, sent nor compared.
class ChangeMark {
  public:
    ChangeMark() = default;
    ChangeMark(const ChangeMark& o) : value_(o.value_) {}
    ChangeMark& operator=(const ChangeMark& o) {
        value_ = std::max(value_, o.value_) + 1;
        return *this;
    }
    void bump() { ++value_; }
    std::uint64_t value() const { return value_; }
    friend bool operator==(const ChangeMark&, const ChangeMark&) { return true; }

  private:
    std::uint64_t value_ = 0;
};

struct Map {
    // Defined in the source: a file that copies, moves or drops one calls
    // them instead of compiling them again.
    Map();
    Map(const Map&);
    Map(Map&&);
    Map& operator=(const Map&);
    Map& operator=(Map&&) noexcept;
    ~Map();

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
    // Changes to the track and rights the path search reads (see ChangeMark).
    ChangeMark track_mark;

    // Reads only the header fields and the two grids (previews).
    static std::expected<MapHeader, MapError> parse_header(ByteView file);
    // The version, size and names from the first bytes of a file of
    // `file_size` bytes (at least MAP_NAMES_LEN of them, or all), with the
    // checks of parse_header, the grids' presence judged by the file's size;
    // the grids stay empty (map lists).
    static std::expected<MapHeader, MapError> parse_names(ByteView head, std::uint64_t file_size);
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

    // Linear search of a record list by id; a pool's own records are found
    // through their index.
    static const PoolRecord* record_by_id(const std::vector<PoolRecord>& records, std::uint64_t id);
    template <std::same_as<PoolRecords> Records>
    static const PoolRecord* record_by_id(const Records& records, std::uint64_t id) {
        return records.find(id);
    }

    friend bool operator==(const Map&, const Map&) = default;

    // Scenario options (map_options.cpp). Texts are Latin-1 in the header
    // and cut to their field; values are clamped to what the classic game
    // allows; reads beyond a block give the default named, writes beyond it
    // do nothing.
    // The name (also kept decoded in `name`) and the briefing: up to 300
    // bytes, the rest of the 301-byte field zeroed.
    void set_name(std::string_view text);
    std::string briefing() const;
    void set_briefing(std::string_view text);
    // 1 January of the year (at most START_YEAR_MAX) at midnight, also as the
    // trailer's start year.
    void set_start_year(std::int64_t year);
    std::uint32_t start_offset_days() const;
    void set_start_offset_days(std::uint32_t days);
    // Basic 0, Advanced 1, Expert 2; the other bits of the byte are kept.
    void set_financial_model(std::uint32_t model);
    void set_industrial_model(std::uint32_t model);
    // Passenger traffic, and running costs of steam, diesel and electric
    // engines (i = 0..2): 0 High, 1 Normal, 2 Low.
    std::uint8_t economy_setting_a() const;
    std::uint8_t economy_setting_b(std::size_t i) const;
    std::uint8_t track_expansion() const;
    std::uint8_t dividend_policy() const;
    std::uint32_t allowed_persona_count() const;
    void set_persona_allowed(std::uint32_t persona, std::uint8_t allowed);
    void set_personas_for_region(const DataImage& image, std::uint8_t region);
    // The name text id of persona n.
    static std::optional<std::uint16_t> persona_row(const DataImage& image, std::uint32_t persona);
    std::uint32_t allowed_manager_count() const;
    std::uint32_t allowed_engine_count() const;
    void set_engines_for_region(const DataImage& image, std::uint32_t region);
    static std::optional<std::uint16_t> engine_name_id(const DataImage& image,
                                                       std::uint32_t engine);
    std::uint32_t allowed_industry_count() const;
    void toggle_industry_allowed(std::uint32_t type);
    IndustryWeightEntry industry_weight_entry(const DataImage& image, std::uint32_t type) const;
    static std::optional<std::uint16_t> industry_name_id(const DataImage& image,
                                                         std::uint32_t type);
    // The four port entries.
    void set_opt_entry_enabled(std::uint32_t i, bool on);
    void set_opt_entry_kind(std::uint32_t i, std::uint8_t kind);
    void set_opt_entry_mode(std::uint32_t i, std::uint8_t mode);
    void set_opt_entry_level(std::uint32_t i, std::int32_t level);
    std::uint32_t robbery_level() const;
    void set_robbery_level(std::uint32_t level);
    std::optional<RobberEntry> robber_entry(std::uint32_t i) const;
    void set_robber_name(std::uint32_t i, std::string_view text);
    void set_robber_year(std::uint32_t i, std::uint32_t year);
};

// Persona n's name and second text: the texts of its two text ids, or for
// persona 0 text 20, a blank and the person id.
struct PersonaTexts {
    std::string name;
    std::string second;
    friend bool operator==(const PersonaTexts&, const PersonaTexts&) = default;
};
PersonaTexts persona_name(const DataImage& image, const LngTable& texts, std::uint32_t persona,
                          std::uint32_t person);

// The 32-bit file checksum of layout 0x2348 over `bytes`.
std::uint32_t map_checksum(ByteView bytes);

}  // namespace kelbo::formats
