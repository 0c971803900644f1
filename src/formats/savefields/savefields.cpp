/*
 * Turns a map into a flat list of named values and explains why some of them may differ between
 * two saves. savefields_flatten walks the map through one Flattener, whose block method names
 * known fields from the row tables and gives out the bytes between them as short raw chunks. The
 * paths built here are read back later: diff_note matches a differing path against the note table
 * and, for raw chunks, parses the byte range out of the path text. A change to the spelling of a
 * path therefore has to be made in the patterns and the parser too.
 */
#include "formats/savefields/savefields.hpp"

#include "formats/savefields/savefields_detail.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "formats/text/latin1.hpp"

namespace kelbo::formats {

namespace {

using T = SaveFieldType;

// Rows in these tables have to stay in ascending offset order, because block drops a row that
// starts before the end of the last one used. The last column becomes the layout_dependent flag of
// the field; version is the one row that sets it.
constexpr SaveFieldRow HEADER_ROWS[] = {
    {"version", HeaderBlock::version.at, 4, T::U32, true},
    {"name", HeaderBlock::name.at, HeaderBlock::name.len, T::Text, false},
    {"title", HeaderBlock::title.at, HeaderBlock::title.len, T::Text, false},
    {"width", HeaderBlock::width.at, 2, T::U16, false},
    {"height", HeaderBlock::height.at, 2, T::U16, false},
    {"checksum", HeaderBlock::checksum.at, 4, T::U32, false},
};
// The date row spans four bytes from the year and the time row two bytes from the hour, since
// decode_field takes the remaining parts from the bytes that follow directly.
constexpr SaveFieldRow STATE_ROWS[] = {
    {"game_running", 0, 4, T::U32, false},
    {"game_time_minutes", StateBlock::game_minutes.at, 4, T::I32, false},
    {"date", StateBlock::year.at, 4, T::Date, false},
    {"time", StateBlock::hour.at, 2, T::Time, false},
    {"game_speed", StateBlock::game_speed.at, 1, T::U8, false},
};
constexpr SaveFieldRow TRAILER_ROWS[] = {{"game_seed", TrailerBlock::seed.at, 4, T::U32, false}};
constexpr SaveFieldRow STATION_ROWS[] = {{"name", 26, 32, T::Text, false}};
constexpr SaveFieldRow PERSON_ROWS[] = {{"name", 8, 31, T::Text, false},
                                        {"bio", 39, 249, T::Text, false}};
constexpr SaveFieldRow COMPANY_ROWS[] = {{"id", 0, 4, T::U32, false},
                                         {"name", 4, 32, T::Text, false},
                                         {"year_148", 328, 4, T::U32, false}};
constexpr SaveFieldRow TRAIN_ROWS[] = {{"name", 12, 32, T::Text, false},
                                       {"cars", 59, 1, T::U8, false},
                                       {"route_steps", 89, 4, T::I32, false},
                                       {"route_flag", 101, 4, T::I32, false}};
// Gaps between rows are fine. Bytes 2 to 4 and 16 to 22 have no row here, so block gives them out
// as raw[0x2..0x4], raw[0x10..0x14] and raw[0x14..0x16].
constexpr SaveFieldRow PLACE_ROWS[] = {
    {"id", 0, 2, T::U16, false},       {"x", 4, 2, T::U16, false},
    {"y", 6, 2, T::U16, false},        {"bbox_x0", 8, 2, T::U16, false},
    {"bbox_y0", 10, 2, T::U16, false}, {"bbox_x1", 12, 2, T::U16, false},
    {"bbox_y1", 14, 2, T::U16, false}, {"name", 22, 32, T::Text, false},
};
constexpr SaveFieldRow RULE_ROWS[] = {{"tokens", 4, 4, T::I32, false}};

// Offsets count from the start of the record, and the second number holds the bits that may differ
// there. At 187 just bit 4 is excused, while the four bytes from 171 may change freely.
constexpr SaveFieldMaskBits TRAIN_MASK_BITS[] = {
    {171, 0xFF}, {172, 0xFF}, {173, 0xFF}, {174, 0xFF}, {187, 0x10}};
constexpr SaveFieldMaskBits STATE_MASK_BITS[] = {{46, 0xFF}, {47, 0xFF}, {48, 0xFF}, {49, 0xFF},
                                                 {50, 0xFF}, {51, 0xFF}, {52, 0xFF}, {53, 0xFF}};

}  // namespace

const SaveFieldTables SAVE_FIELD_TABLES = [] {
    // A pool that gets no entry below keeps an empty row list, so block gives out its records
    // entirely as raw chunks.
    SaveFieldTables t{HEADER_ROWS, STATE_ROWS, TRAILER_ROWS, RULE_ROWS, {}};
    t.records[static_cast<std::size_t>(MapPool::Stations)] = STATION_ROWS;
    t.records[static_cast<std::size_t>(MapPool::Persons)] = PERSON_ROWS;
    t.records[static_cast<std::size_t>(MapPool::Companies)] = COMPANY_ROWS;
    t.records[static_cast<std::size_t>(MapPool::Trains)] = TRAIN_ROWS;
    t.records[static_cast<std::size_t>(MapPool::Places)] = PLACE_ROWS;
    return t;
}();

// The first matching row wins. A row without a range is matched against the whole path; a row with
// a range is matched against the part before ".raw[", and its two numbers are a half-open byte
// range within that block. A false first column limits the row to MAP_VERSION_2348.
const std::array<SaveFieldNote, 9> SAVE_FIELD_NOTES = {{
    {true, "header.checksum", false, 0, 0,
     "buffer checksum the saver patches in at +0x86F7 (0x477540); it covers all the volatile "
     "bytes below"},
    {true, "header", true, 903, 29812,
     "170x170 preview image drawn from the screen at save time (0x477040); depends on the "
     "window state"},
    {true, "rules[*].fixed", true, 0, 4,
     "heap pointer stored raw in the rule record; differs per process and sandbox path"},
    {true, "rules[*].fixed", true, 8, 16,
     "heap pointers stored raw in the rule record; differ per process and sandbox path"},
    {true, "rules[*].fixed", true, 80, 96,
     "heap pointers stored raw in the rule record; differ per process and sandbox path"},
    {true, "trains[*]", true, 55, 59,
     "heap pointer stored raw in the train record; differs per process and sandbox path"},
    {true, "trains[*]", true, 69, 89,
     "five heap pointers stored raw in the train record; differ per process and sandbox path"},
    {false, "trains[*].route.flags_heap[*]", false, 0, 0,
     "bits 4-15 of a route step flag: uninitialized heap bytes ORed in by the pathfinder "
     "(0x460850)"},
    {false, "persons[*]", true, 1356, 1364,
     "new 0x2348 field of the person record holding a heap pointer and a small number; differs "
     "per sandbox"},
}};

// note_by_mask picks these rows by position, trains first and state second, and does not read the
// pattern text, so reordering them would attach the wrong bits and note.
const std::array<SaveFieldMask, 2> SAVE_FIELD_MASKS = {{
    {"trains[*]", TRAIN_MASK_BITS,
     "sound handle of the viewed company's train (0x4d0870) and its flag bit; audio state"},
    {"state", STATE_MASK_BITS,
     "interface view kind and subject (0x570516/0x57051a) set by message boxes timed by "
     "clock_ms"},
}};

namespace savefields_detail {

void Flattener::add(std::string path, SaveFieldValue value, bool layout_dependent) {
    out.push_back(SaveField{std::move(path), std::move(value), layout_dependent});
}

void Flattener::add_int(std::string path, std::int64_t v, bool layout_dependent) {
    add(std::move(path), SaveFieldValue::of_int(v), layout_dependent);
}

// Splits the half-open range a to b into pieces that end at multiples of four counted from the
// start of the block, so a given byte lands in a chunk with the same grid however the neighbouring
// rows are cut. An empty range adds nothing.
void Flattener::raw(std::string_view name, ByteView block, std::size_t a, std::size_t b,
                    bool skip_zero) {
    while (a < b) {
        // Rounds up to the next multiple of four. With a = 5 and b = 11 the chunks are 5..8 and
        // 8..11.
        const std::size_t end = std::min(b, (a / 4 + 1) * 4);
        ByteView chunk = block.subspan(a, end - a);
        const bool zero = std::all_of(chunk.begin(), chunk.end(), [](auto v) { return v == 0; });
        // Zero chunks are dropped just for the tail of a text field; between rows they are kept,
        // so that a zero on one side still has a counterpart on the other.
        if (!(skip_zero && zero))
            add(raw_path(name, a, end), SaveFieldValue::of_bytes(Bytes(chunk.begin(), chunk.end())),
                true);
        a = end;
    }
}

// Expects a row that row_used has accepted, because subspan does not check its bounds. The value
// goes out under the row's name, while leftover bytes of a text field go out under the block's
// name.
void Flattener::row(std::string_view name, ByteView block, const SaveFieldRow& row) {
    ByteView field = block.subspan(row.offset, row.size);
    std::string path = fmt::format("{}.{}", name, row.name);
    if (row.type == T::Text) {
        ByteView text = until_nul(field);
        add(std::move(path), SaveFieldValue::of_text(latin1_to_string(text)), row.layout_dependent);
        // Bytes after the terminator can hold remains of an older, longer string. For a name at
        // offset 8 with size 31 and five characters of text, the terminator at 13 is left out and
        // the range 14 to 39 is searched for nonzero chunks.
        if (text.size() < field.size())
            raw(name, block, row.offset + text.size() + 1, row.offset + row.size, true);
    } else {
        add(std::move(path), decode_field(field, row.type), row.layout_dependent);
    }
}

// Walks the rows with a cursor that marks the first byte not yet given out. The gap before a row
// goes out raw, then the row itself, and the cursor moves to the row's end. With no rows the whole
// block is raw.
void Flattener::block(std::string_view name, ByteView bytes, std::span<const SaveFieldRow> rows) {
    std::size_t cursor = 0;
    for (const SaveFieldRow& r : rows) {
        // A skipped row leaves the cursor alone, so its bytes fall into the next raw stretch. A
        // 40-byte station record cannot hold the name at 26 to 58 and comes out as raw 0 to 40.
        if (!row_used(r, bytes.size(), cursor)) continue;
        raw(name, bytes, cursor, r.offset);
        row(name, bytes, r);
        cursor = r.offset + r.size;
    }
    raw(name, bytes, cursor, bytes.size());
}

bool row_used(const SaveFieldRow& row, std::size_t size, std::size_t cursor) {
    return row.offset >= cursor && in_bounds(size, row.offset, row.size);
}

// Needs a field of the full row size: Date reads bytes up to index 3 and Time up to index 1
// without a check.
SaveFieldValue decode_field(ByteView field, SaveFieldType type) {
    switch (type) {
        case T::Date:
            return SaveFieldValue::of_text(fmt::format(
                "{:04}-{:02}-{:02}", load_u16(field, 0).value_or(0), field[2], field[3]));
        case T::Time:
            return SaveFieldValue::of_text(fmt::format("{:02}:{:02}", field[0], field[1]));
        case T::I32:
            return SaveFieldValue::of_int(load_i32(field, 0).value_or(0));
        default: {
            std::uint64_t v = 0;
            // The unsigned types share this little-endian loop: bytes 34 12 give 0x1234, or 4660.
            // The limit of 8 keeps the shift below 64.
            for (std::size_t i = 0; i < field.size() && i < 8; ++i)
                v |= std::uint64_t{field[i]} << (8 * i);
            return SaveFieldValue::of_int(static_cast<std::int64_t>(v));
        }
    }
}

// A zero width would divide by zero, so the tiles are then treated as a single row with y = 0.
// tile_index handles that case the same way and must stay its inverse.
GridPos tile_pos(const Map& map, std::size_t i) {
    const std::uint64_t w = map.width;
    return w == 0 ? GridPos{i, 0} : GridPos{i % w, i / w};
}

// Elevation rows hold one more cell than tile rows. With width 10, index 11 is (0,1) here but
// (1,1) in tile_pos. The added one also rules out a zero divisor.
GridPos elevation_pos(const Map& map, std::size_t i) {
    const std::uint64_t w = std::uint64_t{map.width} + 1;
    return GridPos{i % w, i / w};
}

namespace {

// The index of `at` in rows of `w` cells holding `n` cells.
std::optional<std::size_t> grid_index(GridPos at, std::uint64_t w, std::size_t n) {
    // Bounding y before multiplying keeps a huge y from wrapping round to a valid index. A y equal
    // to n / w must pass, since the last row may be partial: with w = 3 and n = 7, (0,2) is index
    // 6, while (1,2) gives 7 and is refused below.
    if (at.x >= w || at.y > n / w) return std::nullopt;
    const std::uint64_t i = at.y * w + at.x;
    if (i >= n) return std::nullopt;
    return static_cast<std::size_t>(i);
}

}  // namespace

std::optional<std::size_t> tile_index(const Map& map, GridPos at) {
    const std::size_t n = map.tiles.size();
    if (map.width == 0) {
        if (at.y != 0 || at.x >= n) return std::nullopt;
        return static_cast<std::size_t>(at.x);
    }
    return grid_index(at, map.width, n);
}

// Widens the width before adding one, so that a 32-bit maximum cannot wrap to zero and reach the
// division in grid_index.
std::optional<std::size_t> elevation_index(const Map& map, GridPos at) {
    return grid_index(at, std::uint64_t{map.width} + 1, map.elevation.size());
}

std::string tile_path(GridPos at, std::string_view field) {
    return fmt::format("tiles[{},{}].{}", at.x, at.y, field);
}

std::string elevation_path(GridPos at) {
    return fmt::format("elevation[{},{}]", at.x, at.y);
}

// Leaves out the first two bytes of the tile; savefields_flatten adds terrain() as a separate
// field next to this one.
SaveFieldValue tile_rest(const Tile& tile) {
    return SaveFieldValue::of_bytes(Bytes(tile.bytes.begin() + 2, tile.bytes.end()));
}

// The first column is the path name, which does not always follow the member: field_04 reads
// last_alloc and field_0c reads grow_step. pool_type goes through a signed 32-bit cast, so
// 0xFFFFFFFF is listed as -1.
const std::array<PoolScalar, 10> POOL_SCALARS = {{
    {"slots", [](const SlotPool& p) { return static_cast<std::int64_t>(p.slots); }, false},
    {"record_size", [](const SlotPool& p) { return static_cast<std::int64_t>(p.record_size); },
     true},
    {"linked", [](const SlotPool& p) -> std::int64_t { return p.linked ? 1 : 0; }, false},
    {"field_00", [](const SlotPool& p) -> std::int64_t { return p.field_00; }, false},
    {"field_04", [](const SlotPool& p) -> std::int64_t { return p.last_alloc; }, false},
    {"field_0c", [](const SlotPool& p) -> std::int64_t { return p.grow_step; }, false},
    {"count", [](const SlotPool& p) { return static_cast<std::int64_t>(p.count); }, false},
    {"pool_type",
     [](const SlotPool& p) -> std::int64_t { return static_cast<std::int32_t>(p.pool_type); },
     false},
    {"head", [](const SlotPool& p) -> std::int64_t { return p.head; }, false},
    {"tail", [](const SlotPool& p) -> std::int64_t { return p.tail; }, false},
}};

std::string link_path(std::string_view pool, std::string_view link, std::size_t slot) {
    return fmt::format("{}.{}[{}]", pool, link, slot);
}

// parse_raw_chunk reads this text back, so the "0x" prefixes, the two dots and the closing bracket
// have to match on both sides.
std::string raw_path(std::string_view name, std::size_t start, std::size_t end) {
    return fmt::format("{}.raw[{:#x}..{:#x}]", name, start, end);
}

// Uses the record's id and not its place in the list, so a record keeps its path when others
// before it come or go.
std::string record_name(std::size_t pool, std::uint64_t id) {
    return fmt::format("{}[{}]", POOL_NAMES[pool], id);
}

std::string rule_name(std::size_t index) {
    return fmt::format("rules[{}]", index);
}

std::string token_path(std::string_view rule, std::string_view list, std::size_t j) {
    return fmt::format("{}.{}[{}]", rule, list, j);
}

void flatten_record(Flattener& f, std::size_t pool, const PoolRecord& record) {
    f.block(record_name(pool, record.id), record.bytes, SAVE_FIELD_TABLES.records[pool]);
}

// Steps of 8 bytes are the one layout with separate flags. A length that is not a whole number of
// steps cannot be split, and the route then goes out raw.
bool route_has_flags(std::size_t len, std::size_t route_step_size) {
    return route_step_size == 8 && len % 8 == 0;
}

// A flagged route stores the first 6 bytes of all n steps together, followed by n 16-bit flag
// words. For 16 bytes n is 2: bytes 0 to 12 go out raw and the flag words sit at 12 and 14.
void flatten_train_extra(Flattener& f, const TrainExtras& e, std::size_t route_step_size) {
    const std::string t = fmt::format("trains[{}]", e.train_id);
    f.block(t + ".cars", e.cars, {});
    const std::size_t len = e.route.size();
    if (route_has_flags(len, route_step_size)) {
        const std::size_t n = len / 8;
        const std::string route = t + ".route";
        f.block(route, ByteView(e.route).first(6 * n), {});
        for (std::size_t i = 0; i < n; ++i) {
            // The word is split so that the noise in the upper 12 bits gets a path of its own,
            // which the note table can match, and does not hide a change in the low 4. A word of
            // 0x1235 gives flags 5 and flags_heap 0x1230.
            const std::uint16_t w = load_u16(e.route, 6 * n + 2 * i).value_or(0);
            f.add_int(fmt::format("{}.flags[{}]", route, i), w & 0x000F);
            f.add_int(fmt::format("{}.flags_heap[{}]", route, i), w & 0xFFF0);
        }
    } else {
        f.block(t + ".route", e.route, {});
    }
}

// The ".fixed" suffix is part of the note patterns for rules, so raw chunks of this block match
// the pointer ranges listed there. Tokens are listed one by one, which lets a difference point to
// a single position.
void flatten_rule(Flattener& f, std::size_t index, const Rule& rule) {
    const std::string r = rule_name(index);
    f.block(r + ".fixed", rule.fixed, SAVE_FIELD_TABLES.rule_fixed);
    f.add(fmt::format("{}.{}", r, RULE_CONDITION.name),
          SaveFieldValue::of_text(rule.*RULE_CONDITION.field));
    for (std::size_t j = 0; j < rule.tokens_a.size(); ++j)
        f.add_int(token_path(r, "tokens_a", j), rule.tokens_a[j]);
    for (std::size_t j = 0; j < rule.tokens_b.size(); ++j)
        f.add_int(token_path(r, "tokens_b", j), rule.tokens_b[j]);
    for (const RuleText& t : RULE_TEXTS)
        f.add(fmt::format("{}.{}", r, t.name), SaveFieldValue::of_text(rule.*t.field));
}

}  // namespace savefields_detail

namespace {

using savefields_detail::Flattener;

// Fields of a pool go out in a fixed order: scalars, bitmap, records, then links. Records are
// keyed by id but the next and prev links by slot, so their bracketed numbers are not
// interchangeable.
void flatten_pools(Flattener& f, const Map& map) {
    for (std::size_t i = 0; i < POOL_COUNT; ++i) {
        const SlotPool& pool = map.pools[i];
        const std::string_view p = POOL_NAMES[i];
        for (const savefields_detail::PoolScalar& sc : savefields_detail::POOL_SCALARS)
            f.add_int(fmt::format("{}.{}", p, sc.name), sc.get(pool), sc.layout_dependent);
        f.add(fmt::format("{}.bitmap", p), SaveFieldValue::of_bytes(pool.bitmap));
        for (const PoolRecord& r : pool.records)
            savefields_detail::flatten_record(f, i, r);
        for (std::size_t s = 0; s < pool.next.size(); ++s)
            f.add_int(savefields_detail::link_path(p, "next", s), pool.next[s]);
        for (std::size_t s = 0; s < pool.prev.size(); ++s)
            f.add_int(savefields_detail::link_path(p, "prev", s), pool.prev[s]);
    }
}

// A raw chunk path split into its prefix and byte range.
struct RawChunk {
    std::string_view prefix;
    std::uint64_t start;
    std::uint64_t end;
};

// Reads one "0x" number from the front of s and stops at the first character that is not a hex
// digit. On success the number is removed from s; on failure s is left as it was.
std::optional<std::uint64_t> parse_hex(std::string_view& s) {
    if (s.size() < 3 || s[0] != '0' || s[1] != 'x') return std::nullopt;
    std::size_t i = 2;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        // If one of the top four bits is already set, multiplying by 16 would lose it, so a 17th
        // significant digit is refused.
        if (v >> 60) return std::nullopt;
        v = v * 16 + static_cast<std::uint64_t>(d);
    }
    if (i == 2) return std::nullopt;
    s.remove_prefix(i);
    return v;
}

// Splits at the last ".raw[" and demands that the path ends right after the range.
// "trains[3].raw[0x44..0x48]" gives prefix "trains[3]", start 68 and end 72; other paths give
// nullopt.
std::optional<RawChunk> parse_raw_chunk(std::string_view path) {
    const std::size_t at = path.rfind(".raw[");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = path.substr(at + 5);
    auto start = parse_hex(rest);
    if (!start || !rest.starts_with("..")) return std::nullopt;
    rest.remove_prefix(2);
    auto end = parse_hex(rest);
    if (!end || rest != "]") return std::nullopt;
    return RawChunk{path.substr(0, at), *start, *end};
}

// A version other than these two gets no notes at all.
bool note_applies(const SaveFieldNote& row, std::uint64_t version) {
    if (row.both_versions) return version == MAP_VERSION_233C || version == MAP_VERSION_2348;
    return version == MAP_VERSION_2348;
}

// Returns the note of the first matching row, or nullptr. The path is parsed at most once, and
// chunk_parsed is kept apart from chunk so that a failed parse is not tried again for the next
// row.
const char* note_by_path(std::string_view path, std::uint64_t version) {
    std::optional<RawChunk> chunk;
    bool chunk_parsed = false;
    for (const SaveFieldNote& row : SAVE_FIELD_NOTES) {
        if (!note_applies(row, version)) continue;
        if (!row.has_range) {
            if (savefields_pattern_match(row.pattern, path)) return row.note;
            continue;
        }
        if (!chunk_parsed) {
            chunk = parse_raw_chunk(path);
            chunk_parsed = true;
        }
        // Half-open ranges overlap when each starts before the other ends. Overlap is enough
        // because chunks are cut on a grid of four: the train pointer at 55 to 59 also touches the
        // chunk 52 to 56.
        if (chunk && savefields_pattern_match(row.pattern, chunk->prefix) &&
            row.range_start < chunk->end && chunk->start < row.range_end)
            return row.note;
    }
    return nullptr;
}

// Accepts a train record itself, such as "trains[12]", and refuses nested blocks such as
// "trains[12].cars", whose offsets count from another start.
bool is_train_prefix(std::string_view p) {
    if (!p.starts_with("trains[") || !p.ends_with("]")) return false;
    std::string_view digits = p.substr(7, p.size() - 8);
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Explains a raw chunk only if every differing bit is covered by the mask. Both sides must have
// the same size, as bytes are compared in pairs.
const char* note_by_mask(std::string_view path, const Bytes& a, const Bytes& b) {
    auto chunk = parse_raw_chunk(path);
    if (!chunk || a.size() != b.size()) return nullptr;
    const SaveFieldMask* mask = nullptr;
    if (is_train_prefix(chunk->prefix)) mask = &SAVE_FIELD_MASKS[0];
    if (chunk->prefix == "state") mask = &SAVE_FIELD_MASKS[1];
    if (mask == nullptr) return nullptr;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint8_t x = a[i] ^ b[i];
        if (x == 0) continue;
        const std::uint64_t offset = chunk->start + i;
        std::uint8_t allowed = 0;
        for (const SaveFieldMaskBits& m : mask->bits)
            if (m.offset == offset) allowed |= m.mask;
        // One uncovered bit rejects the whole chunk. In train chunk 184 to 188, index 3 is offset
        // 187: 0x01 against 0x11 differs by 0x10 and passes, 0x01 against 0x21 differs by 0x20 and
        // does not.
        if ((x & ~allowed) != 0) return nullptr;
    }
    return mask->note;
}

void escape_char_to(std::string& out, std::uint32_t cp, std::string_view utf8) {
    switch (cp) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case 0:
            out += "\\0";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\n':
            out += "\\n";
            return;
        default:
            break;
    }
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xAD;
    if (control)
        out += fmt::format("\\u{{{:x}}}", cp);
    else
        out += utf8;
}

// Quotes the text and escapes it character by character. The first byte sets the length of the
// UTF-8 sequence, and a byte that cannot start one is taken alone, so the loop moves forward by at
// least one byte each time.
std::string display_text(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        std::size_t len = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 1;
        // A sequence cut off by the end of the string is taken as a single byte, which keeps the
        // loop below from reading past the end.
        if (i + len > s.size()) len = 1;
        // The mask strips the length bits from the first byte, and each further byte adds six
        // bits. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
        escape_char_to(out, cp, std::string_view(s).substr(i, len));
        i += len;
    }
    out += '"';
    return out;
}

// Shows up to 24 bytes in groups of four. Longer data gets its full size appended, so 30 bytes end
// in "..(30 bytes)".
std::string display_bytes(const Bytes& b) {
    std::string out;
    const std::size_t shown = std::min<std::size_t>(b.size(), 24);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        out += fmt::format("{:02x}", b[i]);
    }
    if (b.size() >= 25) out += fmt::format("..({} bytes)", b.size());
    return out;
}

}  // namespace

// Tries the path under the version of the first side, then under that of the second, so a note
// that holds for just one of them is still found. Masks come last and nullopt means that no
// explanation is known.
std::optional<std::string> savefields_detail::diff_note(const FieldDiff& d, std::uint64_t va,
                                                        std::uint64_t vb) {
    const char* note = note_by_path(d.path, va);
    if (note == nullptr) note = note_by_path(d.path, vb);
    // Both sides must be present and hold bytes before std::get is used on them, as it throws on
    // another kind. The versions must agree because the mask offsets are compared at the same
    // position on both sides.
    if (note == nullptr && d.a && d.b && va == vb && d.a->kind() == SaveFieldValue::Kind::Bytes &&
        d.b->kind() == SaveFieldValue::Kind::Bytes)
        note = note_by_mask(d.path, std::get<Bytes>(d.a->value), std::get<Bytes>(d.b->value));
    if (note == nullptr) return std::nullopt;
    return std::string(note);
}

std::string to_string(const SaveFieldValue& value) {
    switch (value.kind()) {
        case SaveFieldValue::Kind::Int:
            return fmt::format("{}", std::get<std::int64_t>(value.value));
        case SaveFieldValue::Kind::Text:
            return display_text(std::get<std::string>(value.value));
        case SaveFieldValue::Kind::Bytes:
            return display_bytes(std::get<Bytes>(value.value));
    }
    return {};
}

// Here '*' stands for one or more decimal digits and every other character, brackets included, for
// itself. The whole text must be used up: "trains[*]" matches "trains[12]" but not "trains[]" or
// "trains[12].cars".
bool savefields_pattern_match(std::string_view pattern, std::string_view text) {
    std::size_t t = 0;
    for (const char pc : pattern) {
        if (pc == '*') {
            const std::size_t from = t;
            while (t < text.size() && text[t] >= '0' && text[t] <= '9')
                ++t;
            if (t == from) return false;
        } else {
            if (t >= text.size() || text[t] != pc) return false;
            ++t;
        }
    }
    return t == text.size();
}

// The order of the result follows the order of the calls below and is the same for equal maps. The
// rule count is a field of its own, so a missing rule shows up there as well as in its absent
// paths.
std::vector<SaveField> savefields_flatten(const Map& map) {
    using namespace savefields_detail;
    Flattener f;
    f.block("header", map.header, SAVE_FIELD_TABLES.header);
    f.block("state", map.state, SAVE_FIELD_TABLES.state);
    f.block("trailer", map.trailer, SAVE_FIELD_TABLES.trailer);
    for (std::size_t i = 0; i < map.tiles.size(); ++i) {
        const GridPos at = tile_pos(map, i);
        const Tile& tile = map.tiles[i];
        f.add_int(tile_path(at, "terrain"), tile.terrain(), true);
        f.add(tile_path(at, "rest"), tile_rest(tile));
    }
    for (std::size_t i = 0; i < map.elevation.size(); ++i)
        f.add_int(elevation_path(elevation_pos(map, i)), map.elevation[i]);
    flatten_pools(f, map);
    for (const TrainExtras& e : map.train_extras)
        flatten_train_extra(f, e, map.layout.route_step_size);
    f.add_int("rules.count", static_cast<std::int64_t>(map.rules.size()));
    for (std::size_t i = 0; i < map.rules.size(); ++i)
        flatten_rule(f, i, map.rules[i]);
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // list would be copied.
    return std::move(f.out);
}

}  // namespace kelbo::formats
