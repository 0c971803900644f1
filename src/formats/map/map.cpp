/*
 * Reads a map file image into a Map and writes a Map back as such an image. Map::parse checks the
 * header and grids through parse_header. An ImageReader then moves one cursor over the slot pools,
 * the trains' extras and the rules. That order is fixed, because a part starts where the one
 * before it ended and the extras take their lengths from the train records. Failures travel up as
 * a MapError inside std::expected. PoolRecords finds records by slot id, PoolOrder keeps the list
 * order apart from them, and Map::to_bytes writes the blocks held from reading, with the clock
 * fields and the seed laid over them.
 */
#include "formats/map/map.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "formats/text/latin1.hpp"

namespace kelbo::formats {

// Null means an unknown version. parse_names turns that into an error, which is why later calls
// with an accepted version dereference the result without a check.
const MapLayout* layout_for_version(std::uint32_t version) {
    if (version == MAP_VERSION_233C) return &LAYOUT_233C;
    if (version == MAP_VERSION_2348) return &LAYOUT_2348;
    return nullptr;
}

// Looked up by position, so the order matters. A list shorter than POOL_COUNT would still compile
// and leave null pointers at its end.
const std::array<const char*, POOL_COUNT> POOL_NAMES{
    "structures",   "stations", "persons", "companies",   "pool_70",
    "objects",      "pool_78",  "pool_58", "pool_7c",     "pool_80",
    "track_pieces", "trains",   "places",  "territories", "pool_88",
};

// ---------------------------------------------------------------- MapError

MapError MapError::truncated(std::uint64_t len, const char* what) {
    MapError e;
    e.kind = Kind::Truncated;
    e.len = len;
    // Only the pointer is kept, so the text must outlive the error; the callers here pass string
    // literals.
    e.what = what;
    return e;
}

MapError MapError::bad_magic(std::uint32_t version) {
    MapError e;
    e.kind = Kind::BadMagic;
    e.version = version;
    return e;
}

MapError MapError::bad_size(std::uint32_t width, std::uint32_t height) {
    MapError e;
    e.kind = Kind::BadSize;
    e.width = width;
    e.height = height;
    return e;
}

MapError MapError::trailing(std::uint64_t len, std::uint64_t extra) {
    MapError e;
    e.kind = Kind::Trailing;
    // len is the length of the whole file and extra the part of it left over after the rules.
    e.len = len;
    e.extra = extra;
    return e;
}

MapError MapError::bad_pool(std::uint64_t index, const char* what) {
    MapError e;
    e.kind = Kind::BadPool;
    // The index counts from 0; message() adds one, so index 0 is printed as slot pool 1.
    e.index = index;
    e.what = what;
    return e;
}

// Reads just the fields that the factory for this kind has filled in. A null what prints as empty
// text.
std::string MapError::message() const {
    switch (kind) {
        case Kind::Truncated:
            return fmt::format("file is {} bytes, too short for {}", len, what ? what : "");
        case Kind::BadMagic:
            return fmt::format("unsupported version 0x{:X}, expected 0x233c or 0x2348", version);
        case Kind::BadSize:
            return fmt::format("implausible map size {}x{}", width, height);
        case Kind::Trailing:
            return fmt::format(
                "file is {} bytes, {} more than the map it holds: {} bytes follow "
                "its rules, where the file should end",
                len, extra, extra);
        case Kind::BadPool:
            return fmt::format("slot pool {} of the file: {}", index + 1, what ? what : "");
    }
    // Reached only when kind holds none of the values handled above.
    return "unknown map error";
}

// Compares the kind and then the fields that belong to it. Texts are compared by content, since
// equal literals may lie at different addresses, and a null text equals an empty one.
bool operator==(const MapError& a, const MapError& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case MapError::Kind::Truncated:
            return a.len == b.len && std::strcmp(a.what ? a.what : "", b.what ? b.what : "") == 0;
        case MapError::Kind::BadMagic:
            return a.version == b.version;
        case MapError::Kind::BadSize:
            return a.width == b.width && a.height == b.height;
        case MapError::Kind::Trailing:
            return a.len == b.len && a.extra == b.extra;
        case MapError::Kind::BadPool:
            return a.index == b.index &&
                   std::strcmp(a.what ? a.what : "", b.what ? b.what : "") == 0;
    }
    return false;
}

// ------------------------------------------------------------ PoolRecords

PoolRecords::PoolRecords(std::initializer_list<PoolRecord> records) {
    // Going through insert means that an id given twice keeps the later bytes, and that ids from
    // MAX_POOL_SLOTS up are dropped.
    for (const PoolRecord& r : records)
        insert(r);
}

PoolRecords::PoolRecords(const PoolRecords& other) {
    // The pointers in where_ lead into the other object's store_, so they cannot be copied. The
    // records are placed anew here, which also leaves the other's holes behind.
    where_.reserve(other.where_.size());
    held_.reserve(other.held_.size());
    for (const PoolRecord& r : other)
        place_new(r.id).bytes = r.bytes;
}

PoolRecords& PoolRecords::operator=(const PoolRecords& other) {
    // The copy is complete before the move replaces anything, so an allocation that throws while
    // copying leaves this object as it was.
    if (this != &other) *this = PoolRecords(other);
    return *this;
}

PoolRecord& PoolRecords::operator[](std::size_t i) {
    // Casting const away is sound here because this overload runs on a non-const object.
    return const_cast<PoolRecord&>(std::as_const(*this)[i]);
}

// Counts i records along the iteration, not slot ids, and takes time linear in i. There is no
// range check; at() has one.
const PoolRecord& PoolRecords::operator[](std::size_t i) const {
    auto it = begin();
    for (; i > 0; --i)
        ++it;
    return *it;
}

PoolRecord& PoolRecords::at(std::size_t i) {
    return const_cast<PoolRecord&>(std::as_const(*this).at(i));
}

const PoolRecord& PoolRecords::at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("pool record index");
    return (*this)[i];
}

// Gives an id its place without looking whether it already has one, so callers must have tried
// find first and must keep the id below MAX_POOL_SLOTS. The bytes of a reused place are still the
// old ones, and the caller has to overwrite them.
PoolRecord& PoolRecords::place_new(std::uint64_t id) {
    // where_ has one entry per id and held_ one bit, and they grow together. A first id of 70
    // makes where_ 71 entries and held_ 2 words long, and sets bit 6 of held_[1].
    if (where_.size() <= id) {
        where_.resize(static_cast<std::size_t>(id + 1), nullptr);
        held_.resize(static_cast<std::size_t>(id / 64 + 1), 0);
    }
    PoolRecord* rec = nullptr;
    if (!holes_.empty()) {
        rec = holes_.back();
        holes_.pop_back();
    } else {
        // where_ keeps this address, so store_ has to be a container that leaves its elements in
        // place as it grows.
        rec = &store_.emplace_back();
    }
    where_[id] = rec;
    held_[id / 64] |= std::uint64_t{1} << (id % 64);
    ++size_;
    rec->id = id;
    return *rec;
}

// Adds the record, or replaces the bytes of the one that has its id. Returns null, storing
// nothing, when the id is out of range.
PoolRecord* PoolRecords::insert(PoolRecord record) {
    const std::uint64_t id = record.id;
    if (id >= MAX_POOL_SLOTS) return nullptr;
    PoolRecord* rec = find(id);
    if (rec == nullptr) rec = &place_new(id);
    rec->bytes = std::move(record.bytes);
    return rec;
}

// Stores bytes under the id at exactly the given length, cutting off what is too much and filling
// with zeros what is missing. With 10 bytes and a length of 12, 10 are copied and the last 2
// become zero.
PoolRecord* PoolRecords::insert_general(std::uint64_t id, ByteView bytes, std::size_t length) {
    if (id >= MAX_POOL_SLOTS) return nullptr;
    PoolRecord* rec = find(id);
    if (rec == nullptr) rec = &place_new(id);
    const std::size_t n = std::min(bytes.size(), length);
    if (rec->bytes.size() == length) {
        // A place that last held a record of the pool's length, the usual
        // case: its bytes are overwritten where they are.
        if (n != 0) std::memcpy(rec->bytes.data(), bytes.data(), n);
        // The tail must be cleared, or the end of the earlier record would show through.
        if (n != length) std::memset(rec->bytes.data() + n, 0, length - n);
        return rec;
    }
    // The place held another length: the given bytes replace the old ones first, so the resize
    // adds only zeros.
    rec->bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    rec->bytes.resize(length, 0);
    return rec;
}

// Replaces the index, the storage and the list of holes in one go. Pointers to records must not be
// used afterwards.
void PoolRecords::clear() {
    *this = PoolRecords{};
}

bool operator==(const PoolRecords& a, const PoolRecords& b) {
    // The sizes are compared first because this form of std::equal reads b for as long as a lasts.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// ------------------------------------------------------------ PoolOrder

PoolOrder::PoolOrder(std::initializer_list<std::uint64_t> ids) {
    for (std::uint64_t id : ids)
        push_back(id);
}

PoolOrder::PoolOrder(const std::vector<std::uint64_t>& ids) {
    for (std::uint64_t id : ids)
        push_back(id);
}

// Links id in front of another slot. Links are stored as slot id plus one, with 0 for none, so an
// at of 0 means the end of the list. For the list 3, 5, putting 7 before 5 has at 6, self 8 and
// before 4; next_[3] and prev_[5] both become 8, prev_[7] becomes 4 and next_[7] becomes 6.
void PoolOrder::link_before(std::uint32_t at, std::uint64_t id) {
    if (id >= MAX_POOL_SLOTS) return;
    // A slot stands in the list once, so a second mention moves it: pushing 4, 7, 4 leaves 7, 4.
    // This has to come before prev_ is read below, since unlinking can change the neighbour of at.
    if (contains(id)) erase(id);
    if (prev_.size() <= id) {
        // Slots that the growth adds are marked OUT, which sets them apart from a first element,
        // whose prev_ is 0.
        prev_.resize(static_cast<std::size_t>(id + 1), OUT);
        next_.resize(static_cast<std::size_t>(id + 1), 0);
    }
    const auto self = static_cast<std::uint32_t>(id + 1);
    const std::uint32_t before = at == 0 ? tail_ : prev_[at - 1];
    prev_[id] = before;
    next_[id] = at;
    // With no neighbour on a side, the list's own head_ or tail_ takes the link instead.
    if (before == 0)
        head_ = self;
    else
        next_[before - 1] = self;
    if (at == 0)
        tail_ = self;
    else
        prev_[at - 1] = self;
    ++size_;
}

void PoolOrder::push_back(std::uint64_t id) {
    link_before(0, id);
}

void PoolOrder::insert_before_general(std::uint64_t at, std::uint64_t id) {
    // Without this, id would be unlinked below and then linked in front of itself.
    if (at == id) return;
    // When at is not in the list, id goes to the end.
    link_before(contains(at) ? static_cast<std::uint32_t>(at + 1) : 0, id);
}

void PoolOrder::clear() {
    *this = PoolOrder{};
}

// Rebuilds the list in ascending slot order by walking the slots rather than comparing ids: 5, 2,
// 9 becomes 2, 5, 9. The time depends on the highest slot ever linked, not on the length of the
// list.
void PoolOrder::sort() {
    PoolOrder sorted;
    for (std::uint64_t id = 0; id < prev_.size(); ++id)
        if (prev_[id] != OUT) sorted.push_back(id);
    *this = std::move(sorted);
}

bool operator==(const PoolOrder& a, const PoolOrder& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const PoolOrder& a, const std::vector<std::uint64_t>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// ------------------------------------------------------------ bulk arrays

namespace {

// Tiles are copied in bulk as the bytes they hold.
static_assert(sizeof(Tile) == TILE_SIZE && alignof(Tile) == 1 &&
              std::is_trivially_copyable_v<Tile>);

// Little-endian values in bulk: a plain copy on little-endian hosts, a
// bounds-checked load per value elsewhere.
template <typename T>
std::vector<T> load_le_array(ByteView raw) {
    // The division drops an incomplete value at the end: 7 bytes give three 16-bit values.
    std::vector<T> out(raw.size() / sizeof(T));
    if (out.empty()) return out;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out.data(), raw.data(), out.size() * sizeof(T));
    } else {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = load_le<T>(raw, i * sizeof(T)).value_or(0);
    }
    return out;
}

template <typename T>
void append_le_array(ByteWriter& w, const std::vector<T>& values) {
    // An empty vector may have a null data pointer, so it is kept away from the view below.
    if (values.empty()) return;
    if constexpr (std::endian::native == std::endian::little) {
        w.bytes(ByteView(reinterpret_cast<const std::uint8_t*>(values.data()),
                         values.size() * sizeof(T)));
    } else {
        for (T v : values)
            w.put(v);
    }
}

std::vector<Tile> load_tiles(ByteView raw) {
    std::vector<Tile> tiles(raw.size() / TILE_SIZE);
    // The copy relies on the assertion above that a Tile is exactly its TILE_SIZE bytes.
    if (!tiles.empty()) std::memcpy(tiles.data(), raw.data(), tiles.size() * TILE_SIZE);
    return tiles;
}

// A view into the vector, valid only until the tiles are resized or destroyed.
ByteView tile_bytes(const std::vector<Tile>& tiles) {
    return {reinterpret_cast<const std::uint8_t*>(tiles.data()), tiles.size() * TILE_SIZE};
}

Bytes copy_bytes(ByteView v) {
    return Bytes(v.begin(), v.end());
}

// The text ends at the first NUL, so bytes after it are lost in the result. Code that must write a
// text back unchanged needs the raw bytes as well.
std::string decode_text(ByteView raw) {
    return latin1_to_string(until_nul(raw));
}

// The clock fields and the seed into a state block and trailer.
void store_clock(const Map& m, MutableByteView state, MutableByteView trailer) {
    // Touches these fields and leaves the other bytes of both blocks as they were read. to_bytes
    // passes its output buffer here, store_date_fields the Map's own blocks.
    store_le(state, STATE_GAME_MINUTES_OFFSET, m.game_minutes);
    store_le(state, STATE_YEAR_OFFSET, m.year);
    store_le(state, STATE_MONTH_OFFSET, m.month);
    store_le(state, STATE_DAY_OFFSET, m.day);
    store_le(state, STATE_HOUR_OFFSET, m.hour);
    store_le(state, STATE_MINUTE_OFFSET, m.minute);
    store_le(state, STATE_GAME_SPEED_OFFSET, m.game_speed);
    store_le(trailer, TRAILER_SEED_OFFSET, m.game_seed);
}

// A set bit marks a free slot, lowest bit first: slot 10 is bit 2 of byte 1. The caller keeps the
// slot within the bitmap.
bool slot_is_free(ByteView bitmap, std::uint64_t slot) {
    return (bitmap[slot / 8] >> (slot % 8)) & 1;
}

// ------------------------------------------------------------ pool sections

class ImageReader {
  public:
    // Keeps a view of the file and a reference to the layout, so both must outlive the reader. The
    // calls must follow the file: the pools by rising index, then train_extras, then rules.
    ImageReader(ByteView file, std::size_t pos, const MapLayout& layout)
        : file_(file), r_(file, pos), layout_(layout) {}

    std::expected<SlotPool, MapError> pool(std::size_t index);
    std::expected<std::vector<TrainExtras>, MapError> train_extras(const SlotPool& trains);
    std::expected<std::vector<Rule>, MapError> rules();
    bool at_end() const { return r_.pos() == file_.size(); }
    std::uint64_t remaining() const { return file_.size() - r_.pos(); }

    // Reports the length of the whole file, not the place where reading stopped.
    MapError cut(const char* what) const { return MapError::truncated(file_.size(), what); }

  private:
    // A u32 length followed by that many bytes; none when cut or negative.
    std::optional<ByteView> blob() {
        // Kept so that a failed read puts the cursor back in front of the length.
        const std::size_t start = r_.pos();
        auto len = r_.i32();
        if (len && *len >= 0) {
            if (auto bytes = r_.take(static_cast<std::size_t>(*len))) return bytes;
        }
        r_ = ByteReader(file_, start);
        return std::nullopt;
    }
    std::optional<std::vector<std::int32_t>> tokens(std::uint64_t n) {
        // Dividing what is left, instead of multiplying n, cannot overflow, and it ensures that
        // the take below succeeds. With 10 bytes left, at most 2 tokens pass.
        if (n > r_.remaining() / 4) return std::nullopt;
        return load_le_array<std::int32_t>(*r_.take(static_cast<std::size_t>(n * 4)));
    }

    ByteView file_;
    ByteReader r_;
    const MapLayout& layout_;
};

// Reads one section: the header, the bitmap, the records of the used slots and, for a linked pool,
// the next and prev tables.
std::expected<SlotPool, MapError> ImageReader::pool(std::size_t index) {
    auto section = r_.take(POOL_SECTION_HEADER_LEN);
    if (!section) return std::unexpected(cut("a slot pool"));
    const std::int32_t slots = *load_i32(*section, 0);
    const std::int32_t record_size = *load_i32(*section, 4);
    const std::int32_t count = *load_i32(*section, 24);
    // A header whose numbers no pool has is damaged, however long the file.
    if (slots < 0 || record_size < 0 || count < 0)
        return std::unexpected(MapError::bad_pool(
            index, "its header gives a negative slot count, record size or record count"));
    // This limit and the next also keep the length calculations below from working with wild
    // numbers.
    if (static_cast<std::uint64_t>(slots) > MAX_POOL_SLOTS)
        return std::unexpected(
            MapError::bad_pool(index, "its header gives more slots than any pool holds"));
    if (static_cast<std::uint64_t>(record_size) > MAX_POOL_RECORD_SIZE)
        return std::unexpected(
            MapError::bad_pool(index, "its header gives records longer than any pool's"));

    SlotPool p;
    p.slots = static_cast<std::uint64_t>(slots);
    p.record_size = static_cast<std::uint64_t>(record_size);
    p.count = static_cast<std::uint64_t>(count);
    p.linked = *load_u32(*section, 8) != 0;
    p.field_00 = *load_i32(*section, 12);
    p.last_alloc = *load_i32(*section, 16);
    p.grow_step = *load_i32(*section, 20);
    p.pool_type = *load_u32(*section, 28);
    p.head = *load_u16(*section, 32);
    p.tail = *load_u16(*section, 34);

    // One bit more than there are slots, rounded up to bytes: 7 slots take 1 byte, 8 slots take 2.
    auto bitmap = r_.take(static_cast<std::size_t>((p.slots + 8) / 8));
    if (!bitmap) return std::unexpected(cut("a slot pool"));
    p.bitmap = copy_bytes(*bitmap);

    // All records must be in the file before any is kept, so a section cannot
    // make us allocate more than the file could hold. Records of no bytes
    // hold nothing the bitmap does not already say: their used slots are kept
    // by the bitmap alone, written back as read, and cost no allocation each,
    // so a section of a million of them stays as small as its bitmap. The
    // simulation refuses such a pool where it needs the records.
    const std::uint64_t len = layout_.read_length(index, p.record_size);
    if (len > 0) {
        std::uint64_t used = 0;
        for (std::uint64_t s = 0; s < p.slots; ++s)
            used += slot_is_free(*bitmap, s) ? 0 : 1;
        // A bitmap that marks more slots used than the header counts
        // records is damaged, not a file cut short.
        if (used > r_.remaining() / len)
            return std::unexpected(
                used == p.count
                    ? cut("a slot pool")
                    : MapError::bad_pool(
                          index,
                          "its bitmap and its header disagree on how many records it holds"));
        // Records lie in the file by ascending slot with no ids of their own; the bitmap supplies
        // them. The check above makes the take for each used slot succeed.
        for (std::uint64_t s = 0; s < p.slots; ++s) {
            if (slot_is_free(*bitmap, s)) continue;
            p.records.push_back({copy_bytes(*r_.take(static_cast<std::size_t>(len))), s});
            p.order.push_back(s);
        }
    }

    if (p.linked) {
        // Two bytes per slot, free slots included, in each of the two tables.
        const auto links_len = static_cast<std::size_t>(p.slots * 2);
        auto next = r_.take(links_len);
        auto prev = next ? r_.take(links_len) : std::nullopt;
        if (!prev) return std::unexpected(cut("a slot pool"));
        p.next = load_le_array<std::uint16_t>(*next);
        p.prev = load_le_array<std::uint16_t>(*prev);

        // The list order is used only when the chain from head visits exactly
        // as many slots as there are records; any other chain is broken and
        // the slot order stays.
        std::vector<std::uint64_t> chain;
        chain.reserve(p.records.size());
        std::uint64_t cur = p.head;
        // Slot 0 ends the chain, and a slot past the table would index outside next. The length
        // limit stops loops: with 3 records and the chain 1, 2, 1, 2, the walk ends at 4 entries,
        // which does not equal 3, so the slot order stays.
        while (cur != 0 && cur < p.slots && chain.size() < p.records.size() + 1) {
            chain.push_back(cur);
            cur = p.next[static_cast<std::size_t>(cur)];
        }
        if (chain.size() == p.records.size()) p.order = std::move(chain);
    }
    return p;
}

// The extras carry no ids in the file and follow the list order of the trains, so the train pool
// must be read first, and a wrong order would give cars to the wrong train.
std::expected<std::vector<TrainExtras>, MapError> ImageReader::train_extras(
    const SlotPool& trains) {
    std::vector<TrainExtras> out;
    for (std::uint64_t id : trains.order) {
        const PoolRecord* train = trains.records.find(id);
        // An id in the order without a record has no lengths to read by, so it takes no bytes from
        // the file.
        if (train == nullptr) continue;
        const ByteView rec = train->bytes;
        // The fields read below are dereferenced unchecked, and this minimum length is what covers
        // them.
        if (rec.size() < TRAIN_EXTRAS_MIN_RECORD)
            return std::unexpected(cut("train records long enough for their extras"));
        TrainExtras x;
        x.train_id = id;
        // The count is a single byte, so a train has at most 255 car entries.
        const std::uint64_t cars_len =
            layout_.car_entry_size * *load_u8(rec, TRAIN_CAR_COUNT_OFFSET);
        if (cars_len > r_.remaining()) return std::unexpected(cut("train cars"));
        x.cars = copy_bytes(*r_.take(static_cast<std::size_t>(cars_len)));
        const std::int32_t steps = *load_i32(rec, TRAIN_ROUTE_STEPS_OFFSET);
        // A route is in the file only when the step count is positive and the flag is set.
        // Otherwise nothing is read and route stays empty.
        if (steps > 0 && *load_i32(rec, TRAIN_ROUTE_FLAG_OFFSET) != 0) {
            const std::uint64_t route_len =
                layout_.route_step_size * static_cast<std::uint64_t>(steps);
            if (route_len > r_.remaining()) return std::unexpected(cut("train route"));
            x.route = copy_bytes(*r_.take(static_cast<std::size_t>(route_len)));
        }
        out.push_back(std::move(x));
    }
    return out;
}

// Each rule is a fixed block, the condition, two token lists of equal length and then four texts.
std::expected<std::vector<Rule>, MapError> ImageReader::rules() {
    auto count = r_.i32();
    if (!count || *count < 0) return std::unexpected(cut("the rule count"));
    std::vector<Rule> out;
    // The count is not trusted for the reservation; rules read grow the list.
    out.reserve(static_cast<std::size_t>(std::min<std::int32_t>(*count, 4096)));
    for (std::int32_t i = 0; i < *count; ++i) {
        Rule rule;
        auto fixed = r_.take(static_cast<std::size_t>(layout_.rule_block_len));
        if (!fixed) return std::unexpected(cut("a rule"));
        rule.fixed = copy_bytes(*fixed);
        // The token count sits in the fixed block although the tokens come only after the
        // condition.
        const std::int32_t n = load_i32(*fixed, RULE_TOKEN_COUNT_OFFSET).value_or(0);
        if (n < 0) return std::unexpected(cut("rule tokens"));
        auto condition = blob();
        if (!condition) return std::unexpected(cut("a rule condition"));
        auto tokens_a = tokens(static_cast<std::uint64_t>(n));
        auto tokens_b = tokens_a ? tokens(static_cast<std::uint64_t>(n)) : std::nullopt;
        if (!tokens_b) return std::unexpected(cut("rule tokens"));
        rule.tokens_a = std::move(*tokens_a);
        rule.tokens_b = std::move(*tokens_b);
        static constexpr std::array<const char*, 4> text_errors{"a rule message", "a rule text",
                                                                "a rule text", "a rule title"};
        // Views into the file; the copies are made once the whole rule has been read.
        std::array<ByteView, 5> raw{*condition};
        for (std::size_t t = 0; t < text_errors.size(); ++t) {
            auto text = blob();
            if (!text) return std::unexpected(cut(text_errors[t]));
            raw[t + 1] = *text;
        }
        // The decoded texts are for use in the program, while raw_blobs keeps the exact bytes, and
        // those are what write_rule puts out.
        rule.condition = decode_text(raw[0]);
        rule.message = decode_text(raw[1]);
        rule.text2 = decode_text(raw[2]);
        rule.text3 = decode_text(raw[3]);
        rule.title = decode_text(raw[4]);
        for (std::size_t t = 0; t < raw.size(); ++t)
            rule.raw_blobs[t] = copy_bytes(raw[t]);
        out.push_back(std::move(rule));
    }
    return out;
}

// ------------------------------------------------------------ writing

std::uint64_t pool_section_len(const SlotPool& p) {
    std::uint64_t n = POOL_SECTION_HEADER_LEN + p.bitmap.size();
    for (const PoolRecord& r : p.records)
        n += r.bytes.size();
    if (p.linked) n += 2 * (p.next.size() + p.prev.size());
    return n;
}

// Must match write_rule: 4 bytes per token, and a 4-byte length in front of each blob.
std::uint64_t rule_len(const Rule& r) {
    std::uint64_t n = r.fixed.size() + 4 * (r.tokens_a.size() + r.tokens_b.size());
    for (const Bytes& b : r.raw_blobs)
        n += 4 + b.size();
    return n;
}

// The bitmap, the count and the links go out as held and are not derived from the records, so code
// that adds or removes a record must update them too. The order member is not written; in the file
// the list lives in head, tail, next and prev.
void write_pool(ByteWriter& w, const SlotPool& p) {
    w.u32(static_cast<std::uint32_t>(p.slots));
    w.u32(static_cast<std::uint32_t>(p.record_size));
    // Whatever nonzero value was read comes back as 1.
    w.u32(p.linked ? 1 : 0);
    w.i32(p.field_00);
    w.i32(p.last_alloc);
    w.i32(p.grow_step);
    w.u32(static_cast<std::uint32_t>(p.count));
    w.u32(p.pool_type);
    w.u16(p.head);
    w.u16(p.tail);
    w.bytes(p.bitmap);
    for (const PoolRecord& r : p.records)
        w.bytes(r.bytes);
    if (p.linked) {
        append_le_array(w, p.next);
        append_le_array(w, p.prev);
    }
}

void write_blob(ByteWriter& w, const Bytes& b) {
    w.u32(static_cast<std::uint32_t>(b.size()));
    w.bytes(b);
}

// The token count lies within the fixed block and is not recomputed, so both token lists must keep
// the length it gives.
void write_rule(ByteWriter& w, const Rule& r) {
    w.bytes(r.fixed);
    write_blob(w, r.raw_blobs[0]);
    append_le_array(w, r.tokens_a);
    append_le_array(w, r.tokens_b);
    for (std::size_t t = 1; t < r.raw_blobs.size(); ++t)
        write_blob(w, r.raw_blobs[t]);
}

}  // namespace

// ------------------------------------------------------------ Map

std::expected<MapHeader, MapError> Map::parse_names(ByteView head, std::uint64_t file_size) {
    // The head may be just the beginning of the file, with file_size giving the full length. A
    // caller can thus read the names without loading the grids.
    if (head.size() < HEADER_MIN_LEN)
        return std::unexpected(MapError::truncated(file_size, "the header"));
    const std::uint32_t version = *load_u32(head, HEADER_VERSION_OFFSET);
    const MapLayout* layout = layout_for_version(version);
    if (!layout) return std::unexpected(MapError::bad_magic(version));
    const std::uint16_t width = *load_u16(head, HEADER_WIDTH_OFFSET);
    const std::uint16_t height = *load_u16(head, HEADER_HEIGHT_OFFSET);
    if (width == 0 || height == 0 || width > MAX_MAP_SIDE || height > MAX_MAP_SIDE)
        return std::unexpected(MapError::bad_size(width, height));
    // Checked against the file's length, not that of head, which need not reach the grids.
    if (!in_bounds(file_size, layout->grid_origin(), map_grids_len(width, height)))
        return std::unexpected(MapError::truncated(file_size, "the tile and elevation grids"));
    // The grids lie past the names, so a file that holds them holds these.
    if (head.size() < MAP_NAMES_LEN)
        return std::unexpected(MapError::truncated(head.size(), "the header"));

    MapHeader h;
    h.version = version;
    h.width = width;
    h.height = height;
    h.name = decode_text(head.subspan(HEADER_NAME_OFFSET, HEADER_NAME_LEN));
    h.title = decode_text(head.subspan(HEADER_TITLE_OFFSET, HEADER_TITLE_LEN));
    return h;
}

std::expected<MapHeader, MapError> Map::parse_header(ByteView file) {
    // Passing the whole file as the head means that the grid check in parse_names covers the
    // subspans taken below.
    auto h = parse_names(file, file.size());
    if (!h) return h;
    const std::uint64_t origin = layout_for_version(h->version)->grid_origin();
    const std::uint64_t grids_len = map_grids_len(h->width, h->height);
    // Widened before multiplying, so that the product is worked out in 64 bits.
    const std::uint64_t tiles_len = std::uint64_t{h->width} * h->height * TILE_SIZE;
    h->tiles = load_tiles(file.subspan(origin, tiles_len));
    h->elevation =
        load_le_array<std::int16_t>(file.subspan(origin + tiles_len, grids_len - tiles_len));
    return h;
}

// Builds the Map from front to back and gives up at the first error, so a caller gets a whole Map
// or none.
std::expected<Map, MapError> Map::parse(ByteView file) {
    auto head = parse_header(file);
    if (!head) return std::unexpected(head.error());

    Map m;
    m.name = std::move(head->name);
    m.title = std::move(head->title);
    m.tiles = std::move(head->tiles);
    m.elevation = std::move(head->elevation);
    m.width = head->width;
    m.height = head->height;
    m.version = head->version;
    // A copy, so the Map carries its own layout, and the reader below can refer to it while
    // parsing.
    m.layout = *layout_for_version(m.version);

    // The grid check above covered header, state block and trailer.
    const MapLayout& lay = m.layout;
    m.header = copy_bytes(file.subspan(0, lay.header_len()));
    m.state = copy_bytes(file.subspan(lay.header_len(), lay.state_len));
    m.trailer = copy_bytes(file.subspan(lay.header_len() + lay.state_len, TRAILER_LEN));
    m.checksum = load_u32(m.header, HEADER_CHECKSUM_OFFSET).value_or(0);
    m.game_minutes = load_i32(m.state, STATE_GAME_MINUTES_OFFSET).value_or(0);
    m.year = load_u16(m.state, STATE_YEAR_OFFSET).value_or(0);
    m.month = load_u8(m.state, STATE_MONTH_OFFSET).value_or(0);
    m.day = load_u8(m.state, STATE_DAY_OFFSET).value_or(0);
    m.hour = load_u8(m.state, STATE_HOUR_OFFSET).value_or(0);
    m.minute = load_u8(m.state, STATE_MINUTE_OFFSET).value_or(0);
    m.game_speed = load_u8(m.state, STATE_GAME_SPEED_OFFSET).value_or(0);
    m.game_seed = load_u32(m.trailer, TRAILER_SEED_OFFSET).value_or(0);

    // The pools begin right after the grids.
    ImageReader r(file, lay.grid_origin() + map_grids_len(m.width, m.height), lay);
    for (std::size_t i = 0; i < POOL_COUNT; ++i) {
        auto pool = r.pool(i);
        if (!pool) return std::unexpected(pool.error());
        m.pools[i] = std::move(*pool);
    }
    auto extras = r.train_extras(m.pool(MapPool::Trains));
    if (!extras) return std::unexpected(extras.error());
    m.train_extras = std::move(*extras);
    auto rules = r.rules();
    if (!rules) return std::unexpected(rules.error());
    m.rules = std::move(*rules);
    // The rules are the last part, so leftover bytes mean that the file does not match what was
    // read.
    if (!r.at_end()) return std::unexpected(MapError::trailing(file.size(), r.remaining()));
    return m;
}

Bytes Map::to_bytes() const {
    // The whole length is known up front: one allocation, no regrowth.
    std::uint64_t total = header.size() + state.size() + trailer.size() + tiles.size() * TILE_SIZE +
                          elevation.size() * 2 + 4;
    for (const SlotPool& p : pools)
        total += pool_section_len(p);
    for (const TrainExtras& x : train_extras)
        total += x.cars.size() + x.route.size();
    for (const Rule& r : rules)
        total += rule_len(r);

    // The sum ends with 4 bytes for the rule count, which has no block of its own.
    ByteWriter w(static_cast<std::size_t>(total));
    w.bytes(header);
    w.bytes(state);
    w.bytes(trailer);
    {
        // At this point the buffer holds just the three blocks, so the offsets below are their
        // sizes added up. Writing into the output leaves the const Map untouched. The header block
        // goes out as held: a changed name, title, width or height member does not reach it.
        MutableByteView out = w.buffer();
        store_clock(*this, out.subspan(header.size(), state.size()),
                    out.subspan(header.size() + state.size(), trailer.size()));
    }
    w.bytes(tile_bytes(tiles));
    append_le_array(w, elevation);
    for (const SlotPool& p : pools)
        write_pool(w, p);
    // The reader gets these lengths from the train records, so the extras must stay in the list
    // order of the trains and agree with their car counts and route steps.
    for (const TrainExtras& x : train_extras) {
        w.bytes(x.cars);
        w.bytes(x.route);
    }
    w.u32(static_cast<std::uint32_t>(rules.size()));
    for (const Rule& r : rules)
        write_rule(w, r);

    Bytes out = w.take();
    // Only this version has its checksum computed anew; the other one's header goes out as held.
    if (layout.version == MAP_VERSION_2348 && header.size() >= HEADER_CHECKSUM_OFFSET + 4) {
        // The sum runs over the whole file, this field included, so the field must be zero while
        // it is computed.
        store_le<std::uint32_t>(out, HEADER_CHECKSUM_OFFSET, 0);
        store_le<std::uint32_t>(out, HEADER_CHECKSUM_OFFSET, map_checksum(out));
    }
    return out;
}

// Brings the Map's own blocks up to date for code that reads them directly. to_bytes does not need
// this call, since it stores the same fields into its output.
void Map::store_date_fields() {
    store_clock(*this, state, trailer);
}

// Blends the heights at the four corners of the tile under the point. Corner heights 10 and 20
// above 30 and 40, at fractions 0.5 across and 0.25 down, give 15 and 35, and then 20.
float Map::elevation_at(float x, float y) const {
    // Heights belong to tile corners, so a row has one more of them than it has tiles.
    const std::uint64_t cols = std::uint64_t{width} + 1;
    if (width == 0 || height == 0 || elevation.size() < cols * (std::uint64_t{height} + 1))
        return 0.0f;
    // The tile under the point: negative and NaN give 0, past the edge the last.
    auto cell = [](float v, std::uint32_t n) -> std::uint32_t {
        const float f = std::floor(v);
        // Written as a negation so that NaN, for which comparisons are false, lands here too.
        if (!(f > 0.0f)) return 0;
        // Must come before the cast, which is undefined for a float too large for the integer
        // type.
        if (f >= static_cast<float>(n - 1)) return n - 1;
        return static_cast<std::uint32_t>(f);
    };
    auto fraction = [](float f) { return f >= 0.0f ? std::min(f, 1.0f) : 0.0f; };
    const std::uint32_t tx = cell(x, width);
    const std::uint32_t ty = cell(y, height);
    // Points off the map take the height of its edge. With a width of 4, x = 5.2 gives tile 3 and
    // a fraction of 2.2 cut to 1, which is corner column 4; x = -0.5 gives tile 0 and a fraction
    // of 0.
    const float fx = fraction(x - static_cast<float>(tx));
    const float fy = fraction(y - static_cast<float>(ty));
    auto corner = [&](std::uint64_t cx, std::uint64_t cy) {
        return static_cast<float>(elevation[static_cast<std::size_t>(cy * cols + cx)]);
    };
    const float top = corner(tx, ty) * (1.0f - fx) + corner(tx + 1, ty) * fx;
    const float bottom = corner(tx, ty + 1) * (1.0f - fx) + corner(tx + 1, ty + 1) * fx;
    return top * (1.0f - fy) + bottom * fy;
}

// Searches in order and returns the first match, or null. The pointer leads into the given vector
// and is lost when that reallocates.
const PoolRecord* Map::record_by_id(const std::vector<PoolRecord>& records, std::uint64_t id) {
    for (const PoolRecord& r : records)
        if (r.id == id) return &r;
    return nullptr;
}

// Combines a plain byte sum with a running hash, both wrapping at 32 bits. The single byte 1 gives
// s = 1 and h = 0x20001, so t is 0x30002 and the result 0x30005. Empty input gives 0.
std::uint32_t map_checksum(ByteView bytes) {
    std::uint32_t s = 0;
    for (std::uint8_t b : bytes)
        s += b;
    // h = 2h + 4(h >> 24) + 0x20001 b, arranged so that only the shift and
    // one add lie on the chain from byte to byte (the whole file passes
    // through this loop on every save).
    std::uint32_t h = 0;
    for (std::uint8_t b : bytes) {
        // Taken before the doubling, which pushes the highest bit out of h.
        const std::uint32_t top = h >> 24;
        // The two copies of b share no bits, so the OR equals multiplying b by 0x20001.
        h = h * 2 + (b | (std::uint32_t{b} << 17));
        h += top << 2;
    }
    const std::uint32_t t = h + (s >> 16) + 65537u * s;
    return t + (t >> 16);
}

// Defaulted here and not in the class, so the member-wise copies and moves are generated in this
// one place. A new member is covered without a change here as long as it copies and moves by
// itself.
Map::Map() = default;
Map::Map(const Map&) = default;
Map::Map(Map&&) = default;
Map& Map::operator=(const Map&) = default;
Map& Map::operator=(Map&&) noexcept = default;
Map::~Map() = default;

SlotPool::SlotPool() = default;
// Copying a pool copies its records too, through the PoolRecords copy constructor, so the two
// pools share no storage.
SlotPool::SlotPool(const SlotPool&) = default;
SlotPool::SlotPool(SlotPool&&) = default;
SlotPool& SlotPool::operator=(const SlotPool&) = default;
SlotPool& SlotPool::operator=(SlotPool&&) noexcept = default;
SlotPool::~SlotPool() = default;

Rule::Rule() noexcept = default;
Rule::Rule(const Rule&) = default;
// With noexcept, a growing std::vector of rules moves them; without it, the vector would copy
// their texts and tokens each time it reallocates.
Rule::Rule(Rule&&) noexcept = default;
Rule& Rule::operator=(const Rule&) = default;
Rule& Rule::operator=(Rule&&) noexcept = default;
Rule::~Rule() = default;

}  // namespace kelbo::formats
