/*
 * Assembles a complete map image in memory from a description that starts as zeros. Header, state,
 * trailer and grid setters write into ready-sized buffers at once, while pools, train extras,
 * rules and pokes are kept as descriptions until `build_image` encodes them. That method writes
 * the blocks in file order and notes the range of each, then applies the pokes and last the
 * checksum, so each stage can rely on the one before. Fit checks that depend on several settings
 * wait until then, which leaves most setters free of a call order; `train` is an exception, as it
 * uses the record size set so far.
 */
#include "support/map_image_builder.hpp"

#include <algorithm>
#include <stdexcept>

#include "formats/bytes.hpp"

namespace kelbo::support {

using formats::ByteWriter;
using formats::MapLayout;

// Indexed by the numeric value of `MapPool`, so the order must follow that enum. A value here is
// used only when neither the test nor the layout fixes a size.
const std::array<std::uint32_t, formats::POOL_COUNT> DEFAULT_RECORD_SIZES{
    7,      // structures
    1223,   // stations
    1398,   // persons
    20102,  // companies
    80,     // pool_70 (cars)
    159,    // objects (industries)
    35,     // pool_78 (animated objects)
    14,     // pool_58 (links)
    21,     // pool_7c (cargo lots)
    5,      // pool_80
    36,     // track_pieces
    333,    // trains
    180,    // places
    788,    // territories
    7,      // pool_88
};

namespace {

// Turns an unknown version into an exception while `layout_` is being initialised, before the
// other buffers are sized from it.
const MapLayout& layout_of(std::uint32_t version) {
    const MapLayout* l = formats::layout_for_version(version);
    if (!l) throw std::invalid_argument("MapImageBuilder: version must be 0x233C or 0x2348");
    return *l;
}

// Clears the whole field first, so setting a shorter text after a longer one leaves no old tail. A
// 4-byte text in a 31-byte field is followed by 27 zeros.
void put_field(Bytes& block, std::size_t offset, std::size_t width, std::string_view raw) {
    std::fill_n(block.begin() + static_cast<std::ptrdiff_t>(offset), width, std::uint8_t{0});
    const std::size_t n = std::min(width, raw.size());
    std::copy_n(raw.begin(), n, block.begin() + static_cast<std::ptrdiff_t>(offset));
}

// A view of the string's own storage, without a terminator; the string must outlive it.
ByteView text_bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Extras contents when the test gives none: recognisable, differing per train.
Bytes pattern(std::size_t len, std::uint32_t slot, std::uint8_t salt) {
    // Values wrap at 256. Slot 3 with salt 0x11 starts at 3 * 31 + 0 + 17 = 110, then 111; slot 4
    // starts at 141.
    Bytes b(len);
    for (std::size_t i = 0; i < len; ++i)
        b[i] = static_cast<std::uint8_t>(slot * 31 + i + salt);
    return b;
}

void fail(const char* what) {
    throw std::logic_error(std::string("MapImageBuilder: ") + what);
}

}  // namespace

ByteRange MapImage::range(MapBlock block) const {
    for (const auto& [b, r] : blocks)
        if (b == block) return r;
    throw std::out_of_range("MapImage: no such block");
}

// Elevations belong to tile corners, so that grid has one more column and row than the tiles: a 2
// x 2 map has 4 tiles and 9 corners. Widening to size_t before multiplying keeps the products out
// of 32-bit arithmetic. The header holds width and height as 16-bit values, so both must fit in
// them to agree with the grids.
MapImageBuilder::MapImageBuilder(std::uint32_t version, std::uint32_t width, std::uint32_t height)
    : layout_(layout_of(version)),
      width_(width),
      height_(height),
      header_(layout_.header_len()),
      state_(layout_.state_len),
      trailer_(formats::TRAILER_LEN),
      tiles_(std::size_t{width} * height),
      elevation_((std::size_t{width} + 1) * (std::size_t{height} + 1)) {
    formats::store_le(header_, formats::HEADER_VERSION_OFFSET, version);
    formats::store_le(header_, formats::HEADER_WIDTH_OFFSET, static_cast<std::uint16_t>(width));
    formats::store_le(header_, formats::HEADER_HEIGHT_OFFSET, static_cast<std::uint16_t>(height));
}

MapImageBuilder& MapImageBuilder::name(std::string_view raw) {
    put_field(header_, formats::HEADER_NAME_OFFSET, formats::HEADER_NAME_LEN, raw);
    return *this;
}

MapImageBuilder& MapImageBuilder::title(std::string_view raw) {
    put_field(header_, formats::HEADER_TITLE_OFFSET, formats::HEADER_TITLE_LEN, raw);
    return *this;
}

// The words are stored one after another, 4 bytes each, from an offset that depends on the layout.
MapImageBuilder& MapImageBuilder::view(const formats::MapView& view) {
    for (std::size_t i = 0; i < view.words.size(); ++i)
        formats::store_le(header_, layout_.view_offset() + 4 * i, view.words[i]);
    return *this;
}

// Passing nullopt drops an earlier fixed word and returns to the default handling in
// `build_image`.
MapImageBuilder& MapImageBuilder::stored_checksum(std::optional<std::uint32_t> word) {
    checksum_ = word;
    return *this;
}

MapImageBuilder& MapImageBuilder::game_minutes(std::int32_t minutes) {
    formats::store_le(state_, formats::STATE_GAME_MINUTES_OFFSET, minutes);
    return *this;
}

// The argument types set the stored widths: two bytes for the year, one for each other field.
// Values are not range-checked, so month 13 is written as given, and the game minutes are not
// adjusted to match.
MapImageBuilder& MapImageBuilder::date(std::uint16_t year, std::uint8_t month, std::uint8_t day,
                                       std::uint8_t hour, std::uint8_t minute) {
    formats::store_le(state_, formats::STATE_YEAR_OFFSET, year);
    formats::store_le(state_, formats::STATE_MONTH_OFFSET, month);
    formats::store_le(state_, formats::STATE_DAY_OFFSET, day);
    formats::store_le(state_, formats::STATE_HOUR_OFFSET, hour);
    formats::store_le(state_, formats::STATE_MINUTE_OFFSET, minute);
    return *this;
}

MapImageBuilder& MapImageBuilder::game_speed(std::uint8_t speed) {
    formats::store_le(state_, formats::STATE_GAME_SPEED_OFFSET, speed);
    return *this;
}

MapImageBuilder& MapImageBuilder::game_seed(std::uint32_t seed) {
    formats::store_le(trailer_, formats::TRAILER_SEED_OFFSET, seed);
    return *this;
}

MapImageBuilder& MapImageBuilder::tile(std::uint32_t x, std::uint32_t y, const Tile& tile) {
    if (x >= width_ || y >= height_) fail("tile off the map");
    // Row by row: on a map 2 wide, tile (1, 1) has index 1 * 2 + 1 = 3.
    tiles_[std::size_t{y} * width_ + x] = tile;
    return *this;
}

MapImageBuilder& MapImageBuilder::elevation(std::uint32_t x, std::uint32_t y, std::int16_t h) {
    // Corners run up to and including width and height, hence `>` here where `tile` uses `>=`. On
    // a 2 x 2 map corner (2, 2) has index 2 * 3 + 2 = 8, the last of nine.
    if (x > width_ || y > height_) fail("corner off the map");
    elevation_[std::size_t{y} * (width_ + 1) + x] = h;
    return *this;
}

// Replaces the whole grid, including tiles set one by one before; later `tile` calls change the
// new grid.
MapImageBuilder& MapImageBuilder::tiles(std::vector<Tile> tiles) {
    if (tiles.size() != tiles_.size()) fail("tile grid of the wrong size");
    tiles_ = std::move(tiles);
    return *this;
}

MapImageBuilder& MapImageBuilder::elevations(std::vector<std::int16_t> all) {
    if (all.size() != elevation_.size()) fail("elevation grid of the wrong size");
    elevation_ = std::move(all);
    return *this;
}

// May also lower the count, but a record or chain entry left at or beyond it makes `build_image`
// throw.
MapImageBuilder& MapImageBuilder::slots(MapPool pool, std::uint32_t slots) {
    section(pool).slots = slots;
    return *this;
}

MapImageBuilder& MapImageBuilder::record_size(MapPool pool, std::uint32_t word) {
    section(pool).record_size = word;
    return *this;
}

// A second record for the same slot replaces the first. The slot count only grows here: slot 3
// needs at least 4 slots. The length is left unchecked until building, because the record size may
// still change.
MapImageBuilder& MapImageBuilder::record(MapPool pool, std::uint32_t slot, Bytes bytes) {
    PoolSection& s = section(pool);
    s.records[slot] = std::move(bytes);
    s.slots = std::max(s.slots, slot + 1);
    return *this;
}

// Does not raise the slot count; chained slots are checked against it when building, so records
// may be added after the link.
MapImageBuilder& MapImageBuilder::link(MapPool pool, std::vector<std::uint16_t> chain) {
    PoolSection& s = section(pool);
    s.linked = 1;
    s.chain = std::move(chain);
    return *this;
}

// The test's own word wins, then a non-zero length from the layout, then the default table.
std::uint32_t MapImageBuilder::record_size_word(MapPool pool) const {
    const auto i = static_cast<std::size_t>(pool);
    if (pools_[i].record_size) return *pools_[i].record_size;
    if (layout_.record_sizes[i] != 0) return static_cast<std::uint32_t>(layout_.record_sizes[i]);
    return DEFAULT_RECORD_SIZES[i];
}

// The layout turns the word into the stored length, so padding and length checks must use this
// value and not the word itself.
std::uint64_t MapImageBuilder::read_length(MapPool pool) const {
    return layout_.read_length(static_cast<std::size_t>(pool), record_size_word(pool));
}

// Uses the record size in force now, so call `record_size` for the trains pool first. The minimum
// length is checked before the fields are stored, and the three arguments overwrite whatever
// `bytes` held at their offsets.
MapImageBuilder& MapImageBuilder::train(std::uint32_t slot, std::uint8_t cars,
                                        std::int32_t route_steps, std::int32_t route_flag,
                                        Bytes bytes) {
    const std::uint64_t len = read_length(MapPool::Trains);
    if (len < formats::TRAIN_EXTRAS_MIN_RECORD) fail("train records too short for their fields");
    if (bytes.size() > len) fail("train record longer than the pool's records");
    bytes.resize(static_cast<std::size_t>(len));
    formats::store_le(bytes, formats::TRAIN_CAR_COUNT_OFFSET, cars);
    formats::store_le(bytes, formats::TRAIN_ROUTE_STEPS_OFFSET, route_steps);
    formats::store_le(bytes, formats::TRAIN_ROUTE_FLAG_OFFSET, route_flag);
    return record(MapPool::Trains, slot, std::move(bytes));
}

// May come before the train itself, as lengths are compared only when building. Extras for a slot
// that is not in the train order are not written.
MapImageBuilder& MapImageBuilder::train_extras(std::uint32_t slot, Bytes cars, Bytes route) {
    extras_[slot] = {std::move(cars), std::move(route)};
    return *this;
}

MapImageBuilder& MapImageBuilder::rule(RuleSpec rule) {
    // The file stores a single token count for both lists, so they must be equally long.
    if (rule.tokens_a.size() != rule.tokens_b.size()) fail("token lists of different lengths");
    if (rule.fixed.size() > layout_.rule_block_len) fail("rule block longer than the layout's");
    rules_.push_back(std::move(rule));
    return *this;
}

MapImageBuilder& MapImageBuilder::poke(MapBlock block, std::size_t offset, ByteView bytes) {
    // Copies the bytes, so the caller's buffer need not live until the build.
    pokes_.push_back({block, offset, Bytes(bytes.begin(), bytes.end())});
    return *this;
}

// Chain {5, 2, 9} with records in 2 and 5 gives 5, 2. A pool linked by hand-set `next` and `prev`
// without a chain falls back to ascending slots, the order of the map's keys.
std::vector<std::uint32_t> MapImageBuilder::train_order() const {
    const PoolSection& trains = pools_[static_cast<std::size_t>(MapPool::Trains)];
    std::vector<std::uint32_t> order;
    if (trains.linked != 0 && trains.chain) {
        for (std::uint16_t id : *trains.chain)
            if (trains.records.contains(id)) order.push_back(id);
    } else {
        for (const auto& [slot, bytes] : trains.records)
            order.push_back(slot);
    }
    return order;
}

MapImage MapImageBuilder::build_image() const {
    MapImage img;
    ByteWriter w(header_.size() + state_.size() + trailer_.size() +
                 tiles_.size() * formats::TILE_SIZE + elevation_.size() * 2 + (1u << 20));
    // Must be called right after the block is written, since the current size becomes its end.
    auto mark = [&](MapBlock b, std::size_t begin) {
        img.blocks.push_back({b, {begin, w.size()}});
    };

    std::size_t at = w.size();
    w.bytes(header_);
    mark(MapBlock::header(), at);
    at = w.size();
    w.bytes(state_);
    mark(MapBlock::state(), at);
    at = w.size();
    w.bytes(trailer_);
    mark(MapBlock::trailer(), at);
    at = w.size();
    for (const Tile& t : tiles_)
        w.bytes(t.bytes);
    mark(MapBlock::tiles(), at);
    at = w.size();
    for (std::int16_t e : elevation_)
        w.i16(e);
    mark(MapBlock::elevation(), at);

    for (std::size_t i = 0; i < formats::POOL_COUNT; ++i) {
        const PoolSection& s = pools_[i];
        const auto pool = static_cast<MapPool>(i);
        const std::uint64_t len = read_length(pool);
        // Working copies keep the builder unchanged, so it can build again.
        std::vector<std::uint16_t> next = s.next;
        std::vector<std::uint16_t> prev = s.prev;
        std::uint16_t head = 0;
        std::uint16_t tail = 0;
        // A chain replaces hand-set arrays. Chain {3, 1} in 4 slots gives next[3] = 1, prev[1] =
        // 3, head 3 and tail 1; the other entries stay 0, and an empty chain leaves head and tail
        // 0.
        if (s.chain) {
            next.assign(s.slots, 0);
            prev.assign(s.slots, 0);
            const auto& c = *s.chain;
            for (std::size_t k = 0; k < c.size(); ++k) {
                // Checked before the slot is used as an index into the two arrays.
                if (c[k] >= s.slots) fail("chained slot beyond the slot count");
                if (k + 1 < c.size()) next[c[k]] = c[k + 1];
                if (k > 0) prev[c[k]] = c[k - 1];
            }
            if (!c.empty()) head = c.front(), tail = c.back();
        }
        next.resize(s.slots, 0);
        prev.resize(s.slots, 0);
        // Explicit ends win even over a chain, so a test can write a head or tail that contradicts
        // the links.
        head = s.head.value_or(head);
        tail = s.tail.value_or(tail);

        // The fixed part takes 36 bytes: eight 4-byte words, then head and tail. The count is thus
        // at offset 24 and the bitmap starts at 36.
        at = w.size();
        w.u32(s.slots);
        w.u32(record_size_word(pool));
        w.u32(s.linked);
        w.i32(s.field_00);
        w.i32(s.last_alloc);
        w.i32(s.grow_step);
        w.i32(s.count.value_or(static_cast<std::int32_t>(s.records.size())));
        w.u32(s.pool_type);
        w.u16(head);
        w.u16(tail);
        // A set bit means a free slot. The size is slots / 8 + 1 bytes, so 7 slots take one byte,
        // 8 take two and 0 still take one.
        Bytes bitmap((std::size_t{s.slots} + 8) / 8, 0xFF);
        for (const auto& [slot, bytes] : s.records) {
            if (slot >= s.slots) fail("record beyond the slot count");
            if (bytes.size() > len) fail("record longer than the pool's records");
            // Slot 10 clears bit 2 of byte 1, turning 0xFF into 0xFB.
            bitmap[slot / 8] = static_cast<std::uint8_t>(bitmap[slot / 8] & ~(1u << (slot % 8)));
        }
        w.bytes(bitmap);
        // Only used slots have record bytes, in ascending order; a reader needs the bitmap to tell
        // which slot each belongs to.
        for (const auto& [slot, bytes] : s.records) {
            w.bytes(bytes);
            w.zeros(static_cast<std::size_t>(len - bytes.size()));
        }
        if (s.linked != 0) {
            for (std::uint16_t v : next)
                w.u16(v);
            for (std::uint16_t v : prev)
                w.u16(v);
        }
        mark(MapBlock::pool(pool), at);
    }

    at = w.size();
    const PoolSection& trains = pools_[static_cast<std::size_t>(MapPool::Trains)];
    for (std::uint32_t slot : train_order()) {
        Bytes rec = trains.records.at(slot);
        // Padding a copy lets the fields of a short record read as zeros, just as they are written
        // in the pool, so an empty record announces no extras.
        rec.resize(static_cast<std::size_t>(read_length(MapPool::Trains)));
        const std::size_t cars = layout_.car_entry_size *
                                 formats::load_u8(rec, formats::TRAIN_CAR_COUNT_OFFSET).value_or(0);
        const std::int32_t steps =
            formats::load_i32(rec, formats::TRAIN_ROUTE_STEPS_OFFSET).value_or(0);
        const std::int32_t flag =
            formats::load_i32(rec, formats::TRAIN_ROUTE_FLAG_OFFSET).value_or(0);
        // A route needs both a positive step count and a non-zero flag: 4 steps with flag 0 take
        // no bytes. The sign test also keeps a negative count from being cast to a huge size.
        const std::size_t route =
            steps > 0 && flag != 0 ? layout_.route_step_size * static_cast<std::size_t>(steps) : 0;
        if (auto given = extras_.find(slot); given != extras_.end()) {
            if (given->second.cars.size() != cars || given->second.route.size() != route)
                fail("train extras of other lengths than the record announces");
            w.bytes(given->second.cars);
            w.bytes(given->second.route);
        } else {
            w.bytes(pattern(cars, slot, 0x11));
            w.bytes(pattern(route, slot, 0x77));
        }
    }
    mark(MapBlock::extras(), at);

    // Kept apart from `at`, which each rule reuses for its own range. The whole block starts at
    // the count, so it can only be marked after the last rule.
    const std::size_t rules_at = w.size();
    w.u32(static_cast<std::uint32_t>(rules_.size()));
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        const RuleSpec& r = rules_[i];
        at = w.size();
        Bytes fixed = r.fixed;
        fixed.resize(static_cast<std::size_t>(layout_.rule_block_len));
        // Stored after padding, so it replaces the count bytes a test may have put in `fixed`; use
        // `token_count` to write a count that differs from the lists.
        formats::store_le(fixed, formats::RULE_TOKEN_COUNT_OFFSET,
                          r.token_count.value_or(static_cast<std::int32_t>(r.tokens_a.size())));
        w.bytes(fixed);
        w.u32(static_cast<std::uint32_t>(r.condition.size()));
        w.bytes(text_bytes(r.condition));
        for (std::int32_t t : r.tokens_a)
            w.i32(t);
        for (std::int32_t t : r.tokens_b)
            w.i32(t);
        // Each text follows its own length word and has no terminator, in this order.
        for (const std::string* text : {&r.message, &r.text2, &r.text3, &r.title}) {
            w.u32(static_cast<std::uint32_t>(text->size()));
            w.bytes(text_bytes(*text));
        }
        mark(MapBlock::rule(i), at);
    }
    mark(MapBlock::rules(), rules_at);
    mark(MapBlock::file(), 0);

    img.bytes = w.take();
    // Pokes overwrite bytes without changing the size, so the noted ranges stay valid. They run in
    // call order, and the later of two overlapping ones wins.
    for (const Poke& p : pokes_) {
        const ByteRange r = img.range(p.block);
        if (!formats::in_bounds(r.size(), p.offset, p.bytes.size())) fail("poke outside its block");
        std::copy(p.bytes.begin(), p.bytes.end(),
                  img.bytes.begin() + static_cast<std::ptrdiff_t>(r.begin + p.offset));
    }
    // Runs after the pokes so that a computed checksum covers them. A poke at the checksum word
    // itself is overwritten here, unless the layout is 0x233C and no word is fixed.
    if (checksum_) {
        formats::store_le(img.bytes, formats::HEADER_CHECKSUM_OFFSET, *checksum_);
    } else if (layout_.version == formats::MAP_VERSION_2348) {
        // The word is cleared first so that the sum does not depend on what it held before.
        formats::store_le<std::uint32_t>(img.bytes, formats::HEADER_CHECKSUM_OFFSET, 0);
        formats::store_le(img.bytes, formats::HEADER_CHECKSUM_OFFSET,
                          formats::map_checksum(img.bytes));
    }
    return img;
}

}  // namespace kelbo::support
