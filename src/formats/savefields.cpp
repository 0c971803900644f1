/*
 * Turns a Map into a flat list of path and value pairs and compares two such lists. Tables name
 * the known fields of each block, and the bytes between them become raw chunks whose paths carry
 * their offsets. savefields_diff flattens both maps, pairs entries by path and attaches a note
 * where a difference is already explained. The note lookup parses the raw chunk paths again, so
 * the path format, the tables and the notes must change together.
 */
#include "formats/savefields.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "formats/latin1.hpp"

namespace kelbo::formats {

namespace {

using T = SaveFieldType;

// Rows must stand in ascending offset order without overlap, because Flattener::block walks them
// with a cursor and skips a row that starts before it. The last value marks a field as layout
// dependent: the version differs by nature between two layouts and is then left out of the
// comparison.
constexpr SaveFieldRow HEADER_ROWS[] = {
    {"version", HeaderBlock::version.at, 4, T::U32, true},
    {"name", HeaderBlock::name.at, HeaderBlock::name.len, T::Text, false},
    {"title", HeaderBlock::title.at, HeaderBlock::title.len, T::Text, false},
    {"width", HeaderBlock::width.at, 2, T::U16, false},
    {"height", HeaderBlock::height.at, 2, T::U16, false},
    {"checksum", HeaderBlock::checksum.at, 4, T::U32, false},
};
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
// Only some bytes are named. The gap from 36 to 328, for example, still appears in the output as
// raw chunks.
constexpr SaveFieldRow COMPANY_ROWS[] = {{"id", 0, 4, T::U32, false},
                                         {"name", 4, 32, T::Text, false},
                                         {"year_148", 328, 4, T::U32, false}};
constexpr SaveFieldRow TRAIN_ROWS[] = {{"name", 12, 32, T::Text, false},
                                       {"cars", 59, 1, T::U8, false},
                                       {"route_steps", 89, 4, T::I32, false},
                                       {"route_flag", 101, 4, T::I32, false}};
constexpr SaveFieldRow PLACE_ROWS[] = {
    {"id", 0, 2, T::U16, false},       {"x", 4, 2, T::U16, false},
    {"y", 6, 2, T::U16, false},        {"bbox_x0", 8, 2, T::U16, false},
    {"bbox_y0", 10, 2, T::U16, false}, {"bbox_x1", 12, 2, T::U16, false},
    {"bbox_y1", 14, 2, T::U16, false}, {"name", 22, 32, T::Text, false},
};
// Naming bytes 4 to 8 leaves 0 to 4 and 8 to 16 as raw chunks, which is the form the range notes
// on rules are matched against.
constexpr SaveFieldRow RULE_ROWS[] = {{"tokens", 4, 4, T::I32, false}};

// Each pair is a byte offset within the whole record and the bits of that byte that may differ. At
// 187 just one bit is excused; a change in any other bit there is still unexplained.
constexpr SaveFieldMaskBits TRAIN_MASK_BITS[] = {
    {171, 0xFF}, {172, 0xFF}, {173, 0xFF}, {174, 0xFF}, {187, 0x10}};
constexpr SaveFieldMaskBits STATE_MASK_BITS[] = {{46, 0xFF}, {47, 0xFF}, {48, 0xFF}, {49, 0xFF},
                                                 {50, 0xFF}, {51, 0xFF}, {52, 0xFF}, {53, 0xFF}};

}  // namespace

// The record tables are indexed by MapPool. A pool without an assignment here keeps an empty
// table, so its records come out as raw chunks alone.
const SaveFieldTables SAVE_FIELD_TABLES = [] {
    SaveFieldTables t{HEADER_ROWS, STATE_ROWS, TRAILER_ROWS, RULE_ROWS, {}};
    t.records[static_cast<std::size_t>(MapPool::Stations)] = STATION_ROWS;
    t.records[static_cast<std::size_t>(MapPool::Persons)] = PERSON_ROWS;
    t.records[static_cast<std::size_t>(MapPool::Companies)] = COMPANY_ROWS;
    t.records[static_cast<std::size_t>(MapPool::Trains)] = TRAIN_ROWS;
    t.records[static_cast<std::size_t>(MapPool::Places)] = PLACE_ROWS;
    return t;
}();

// Searched from the top, and the first match wins. The leading flag says whether the note holds
// for both layout versions or for the 2348 one only. When the second flag is set, the two numbers
// are a half-open byte range within the block and the pattern is matched against the block's name;
// otherwise the pattern must match the whole path.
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

// note_by_mask picks these by position, trains first and state second, so the order must not
// change.
const std::array<SaveFieldMask, 2> SAVE_FIELD_MASKS = {{
    {"trains[*]", TRAIN_MASK_BITS,
     "sound handle of the viewed company's train (0x4d0870) and its flag bit; audio state"},
    {"state", STATE_MASK_BITS,
     "interface view kind and subject (0x570516/0x57051a) set by message boxes timed by "
     "clock_ms"},
}};

namespace {

// Collects the entries in the order they are added. Within a block, named fields and raw chunks
// together account for the bytes, apart from a text's terminator and the all-zero chunks after it.
class Flattener {
  public:
    std::vector<SaveField> out;

    void add(std::string path, SaveFieldValue value, bool layout_dependent = false) {
        out.push_back(SaveField{std::move(path), std::move(value), layout_dependent});
    }
    void add_int(std::string path, std::int64_t v, bool layout_dependent = false) {
        add(std::move(path), SaveFieldValue::of_int(v), layout_dependent);
    }

    // Raw chunks of bytes [a, b) of a block, cut at multiples of 4 of the
    // block offset; all-zero chunks are left out when `skip_zero`.
    void raw(std::string_view name, ByteView block, std::size_t a, std::size_t b,
             bool skip_zero = false) {
        while (a < b) {
            // Cutting at block offsets rather than counting from `a` makes chunks line up whatever
            // field came before. The range 31 to 35 gives 31..32 and then 32..35.
            const std::size_t end = std::min(b, (a / 4 + 1) * 4);
            ByteView chunk = block.subspan(a, end - a);
            const bool zero =
                std::all_of(chunk.begin(), chunk.end(), [](auto v) { return v == 0; });
            // A chunk left out here has no path at all, so if the other map has non-zero bytes
            // there, the diff shows it as present on one side only. Raw chunks are always marked
            // layout dependent, since their offsets mean something only within one layout.
            if (!(skip_zero && zero))
                add(fmt::format("{}.raw[{:#x}..{:#x}]", name, a, end),
                    SaveFieldValue::of_bytes(Bytes(chunk.begin(), chunk.end())), true);
            a = end;
        }
    }

    // Writes one block as named fields with raw chunks for the gaps before, between and after
    // them. With an empty table the whole block becomes raw.
    void block(std::string_view name, ByteView bytes, std::span<const SaveFieldRow> rows) {
        std::size_t cursor = 0;
        for (const SaveFieldRow& row : rows) {
            // A skipped row loses no bytes: the cursor stays put, so they fall into the next raw
            // stretch. This is how a record too short for a field is handled.
            if (row.offset < cursor || !in_bounds(bytes.size(), row.offset, row.size)) continue;
            raw(name, bytes, cursor, row.offset);
            ByteView field = bytes.subspan(row.offset, row.size);
            std::string path = fmt::format("{}.{}", name, row.name);
            if (row.type == T::Text) {
                ByteView text = until_nul(field);
                add(std::move(path), SaveFieldValue::of_text(latin1_to_string(text)),
                    row.layout_dependent);
                // Bytes left behind the terminator can differ between saves while the text is
                // equal, so they are reported apart, and only where non-zero. A five-character
                // name in the 32-byte field at 26 ends with its terminator at 31, and the tail
                // runs from 32 to 58.
                if (text.size() < field.size())
                    raw(name, bytes, row.offset + text.size() + 1, row.offset + row.size, true);
            } else {
                add(std::move(path), decode(field, row.type), row.layout_dependent);
            }
            cursor = row.offset + row.size;
        }
        raw(name, bytes, cursor, bytes.size());
    }

  private:
    // Relies on `block` having checked the bounds: a Date row must span 4 bytes and a Time row 2,
    // as the bytes are indexed directly.
    static SaveFieldValue decode(ByteView field, SaveFieldType type) {
        switch (type) {
            case T::Date:
                return SaveFieldValue::of_text(fmt::format(
                    "{:04}-{:02}-{:02}", load_u16(field, 0).value_or(0), field[2], field[3]));
            case T::Time:
                return SaveFieldValue::of_text(fmt::format("{:02}:{:02}", field[0], field[1]));
            case T::I32:
                return SaveFieldValue::of_int(load_i32(field, 0).value_or(0));
            // Little-endian and unsigned, so a large U32 stays positive in the 64-bit value. The
            // bytes 01 02 give 513.
            default: {
                std::uint64_t v = 0;
                for (std::size_t i = 0; i < field.size() && i < 8; ++i)
                    v |= std::uint64_t{field[i]} << (8 * i);
                return SaveFieldValue::of_int(static_cast<std::int64_t>(v));
            }
        }
    }
};

// Writes each pool's bookkeeping first, then its records, then the link arrays by slot. The record
// size is marked layout dependent, because it would otherwise differ for every pool whose record
// grew between versions.
void flatten_pools(Flattener& f, const Map& map) {
    for (std::size_t i = 0; i < POOL_COUNT; ++i) {
        const SlotPool& pool = map.pools[i];
        const std::string_view p = POOL_NAMES[i];
        f.add_int(fmt::format("{}.slots", p), static_cast<std::int64_t>(pool.slots));
        f.add_int(fmt::format("{}.record_size", p), static_cast<std::int64_t>(pool.record_size),
                  true);
        f.add_int(fmt::format("{}.linked", p), pool.linked ? 1 : 0);
        f.add_int(fmt::format("{}.field_00", p), pool.field_00);
        f.add_int(fmt::format("{}.field_04", p), pool.last_alloc);
        f.add_int(fmt::format("{}.field_0c", p), pool.grow_step);
        f.add_int(fmt::format("{}.count", p), static_cast<std::int64_t>(pool.count));
        f.add_int(fmt::format("{}.pool_type", p), static_cast<std::int32_t>(pool.pool_type));
        f.add_int(fmt::format("{}.head", p), pool.head);
        f.add_int(fmt::format("{}.tail", p), pool.tail);
        f.add(fmt::format("{}.bitmap", p), SaveFieldValue::of_bytes(pool.bitmap));
        // Keyed by record id instead of position, so a record added or removed in one map does not
        // shift the paths of those after it.
        for (const PoolRecord& r : pool.records)
            f.block(fmt::format("{}[{}]", p, r.id), r.bytes, SAVE_FIELD_TABLES.records[i]);
        for (std::size_t s = 0; s < pool.next.size(); ++s)
            f.add_int(fmt::format("{}.next[{}]", p, s), pool.next[s]);
        for (std::size_t s = 0; s < pool.prev.size(); ++s)
            f.add_int(fmt::format("{}.prev[{}]", p, s), pool.prev[s]);
    }
}

void flatten_train_extras(Flattener& f, const Map& map) {
    for (const TrainExtras& e : map.train_extras) {
        const std::string t = fmt::format("trains[{}]", e.train_id);
        f.block(t + ".cars", e.cars, {});
        const std::size_t len = e.route.size();
        // In this layout the route holds 6 bytes for each step, followed by one 16-bit flag word
        // for each step. Three steps take 24 bytes, with the flag words at 18, 20 and 22. Any
        // other step size, or a length that is no multiple of 8, is written raw below.
        if (map.layout.route_step_size == 8 && len % 8 == 0) {
            const std::size_t n = len / 8;
            const std::string route = t + ".route";
            f.block(route, ByteView(e.route).first(6 * n), {});
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint16_t w = load_u16(e.route, 6 * n + 2 * i).value_or(0);
                // The flag word is split so that a change in the low four bits is reported under
                // its own path, while the upper twelve go to the path that has a note. Joined, a
                // real change would be hidden behind that note.
                f.add_int(fmt::format("{}.flags[{}]", route, i), w & 0x000F);
                f.add_int(fmt::format("{}.flags_heap[{}]", route, i), w & 0xFFF0);
            }
        } else {
            f.block(t + ".route", e.route, {});
        }
    }
}

// Rules are keyed by position, so one inserted in the middle makes the later ones compare against
// their neighbours.
void flatten_rules(Flattener& f, const Map& map) {
    f.add_int("rules.count", static_cast<std::int64_t>(map.rules.size()));
    for (std::size_t i = 0; i < map.rules.size(); ++i) {
        const Rule& rule = map.rules[i];
        const std::string r = fmt::format("rules[{}]", i);
        f.block(r + ".fixed", rule.fixed, SAVE_FIELD_TABLES.rule_fixed);
        f.add(r + ".condition", SaveFieldValue::of_text(rule.condition));
        for (std::size_t j = 0; j < rule.tokens_a.size(); ++j)
            f.add_int(fmt::format("{}.tokens_a[{}]", r, j), rule.tokens_a[j]);
        for (std::size_t j = 0; j < rule.tokens_b.size(); ++j)
            f.add_int(fmt::format("{}.tokens_b[{}]", r, j), rule.tokens_b[j]);
        f.add(r + ".message", SaveFieldValue::of_text(rule.message));
        f.add(r + ".text2", SaveFieldValue::of_text(rule.text2));
        f.add(r + ".text3", SaveFieldValue::of_text(rule.text3));
        f.add(r + ".title", SaveFieldValue::of_text(rule.title));
    }
}

// A raw chunk path split into its prefix and byte range.
struct RawChunk {
    std::string_view prefix;
    std::uint64_t start;
    std::uint64_t end;
};

// Reads a 0x number from the front of `s` and removes it on success; on failure `s` is unchanged.
// It stops at the first character that is not a hex digit, which leaves the ".." or "]" for the
// caller to check.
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
        // With any of the top four bits set, another digit would push bits out of the 64, so the
        // number is refused instead of wrapped.
        if (v >> 60) return std::nullopt;
        v = v * 16 + static_cast<std::uint64_t>(d);
    }
    if (i == 2) return std::nullopt;
    s.remove_prefix(i);
    return v;
}

// Inverse of the path built in Flattener::raw. "trains[4].raw[0x44..0x48]" gives the prefix
// "trains[4]" and the range 68 to 72; a path of any other form gives nothing.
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

bool note_applies(const SaveFieldNote& row, std::uint64_t version) {
    if (row.both_versions) return version == MAP_VERSION_233C || version == MAP_VERSION_2348;
    return version == MAP_VERSION_2348;
}

// Finds the first note that fits the path under the given version, or null. The chunk is parsed at
// most once, and only when a note with a range is reached.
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
        // Overlap is enough; the chunk need not lie inside the range. Chunk 68 to 72 takes the
        // note for 69 to 89 because 69 < 72 and 68 < 89.
        if (chunk && savefields_pattern_match(row.pattern, chunk->prefix) &&
            row.range_start < chunk->end && chunk->start < row.range_end)
            return row.note;
    }
    return nullptr;
}

// Accepts a train record itself but not its parts: "trains[4].cars" fails, so its offsets are
// never held against the record's mask.
bool is_train_prefix(std::string_view p) {
    if (!p.starts_with("trains[") || !p.ends_with("]")) return false;
    std::string_view digits = p.substr(7, p.size() - 8);
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Explains a raw chunk by its changed bits, and only if every one of them is excused. If byte 187
// goes from 0x01 to 0x11, the difference 0x10 is allowed; going to 0x13 leaves 0x02 over, and the
// whole chunk gets no note.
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
        // Mask offsets count from the start of the block, while `i` counts from the start of the
        // chunk.
        const std::uint64_t offset = chunk->start + i;
        std::uint8_t allowed = 0;
        for (const SaveFieldMaskBits& m : mask->bits)
            if (m.offset == offset) allowed |= m.mask;
        if ((x & ~allowed) != 0) return nullptr;
    }
    return mask->note;
}

// Path notes come first, tried with the version of each map in turn. Masks compare bits, so they
// need raw bytes on both sides, and they are used only when both maps have the same version.
std::optional<std::string> diff_note(const FieldDiff& d, std::uint64_t va, std::uint64_t vb) {
    const char* note = note_by_path(d.path, va);
    if (note == nullptr) note = note_by_path(d.path, vb);
    if (note == nullptr && d.a && d.b && va == vb && d.a->kind() == SaveFieldValue::Kind::Bytes &&
        d.b->kind() == SaveFieldValue::Kind::Bytes)
        note = note_by_mask(d.path, std::get<Bytes>(d.a->value), std::get<Bytes>(d.b->value));
    if (note == nullptr) return std::nullopt;
    return std::string(note);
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

// Quotes a UTF-8 string for display, decoding each character just to decide whether it needs an
// escape; the others are copied through byte for byte.
std::string display_text(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        // The lead byte gives the sequence length. A byte that cannot start a sequence counts as
        // one character, so the loop always advances.
        std::size_t len = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 1;
        // A sequence cut off by the end of the string is taken byte by byte instead of being read
        // past the end.
        if (i + len > s.size()) len = 1;
        // Removes the length marker from the lead byte. For C3 A9 this leaves 3, and the next
        // byte's low six bits make it 0xE9.
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
        escape_char_to(out, cp, std::string_view(s).substr(i, len));
        i += len;
    }
    out += '"';
    return out;
}

// Shows at most 24 bytes in hex, in groups of four. Longer values end with their full length, so
// 30 bytes print six groups and then "..(30 bytes)".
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

// Here `*` stands for one or more decimal digits, not for any text: "trains[*]" matches
// "trains[12]" but neither "trains[]" nor "trains[1].cars". It takes all the digits it finds
// without backtracking, and the whole text must be used up.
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

std::vector<SaveField> savefields_flatten(const Map& map) {
    Flattener f;
    f.block("header", map.header, SAVE_FIELD_TABLES.header);
    f.block("state", map.state, SAVE_FIELD_TABLES.state);
    f.block("trailer", map.trailer, SAVE_FIELD_TABLES.trailer);
    const std::uint64_t w = map.width;
    for (std::size_t i = 0; i < map.tiles.size(); ++i) {
        // A width of 0 would divide by zero, so the tiles are then numbered along a single row.
        const std::uint64_t x = w == 0 ? i : i % w, y = w == 0 ? 0 : i / w;
        const Tile& tile = map.tiles[i];
        // Terrain is left out when versions differ, but the bytes from index 2 onward are still
        // compared.
        f.add_int(fmt::format("tiles[{},{}].terrain", x, y), tile.terrain(), true);
        f.add(fmt::format("tiles[{},{}].rest", x, y),
              SaveFieldValue::of_bytes(Bytes(tile.bytes.begin() + 2, tile.bytes.end())));
    }
    // Elevation rows hold one value more than tile rows, so the divisor is w + 1, which cannot be
    // zero. At width 4, index 7 is [2,1].
    for (std::size_t i = 0; i < map.elevation.size(); ++i)
        f.add_int(fmt::format("elevation[{},{}]", i % (w + 1), i / (w + 1)), map.elevation[i]);
    flatten_pools(f, map);
    flatten_train_extras(f, map);
    flatten_rules(f, map);
    // A member is not moved out implicitly on return; without the explicit move the whole list
    // would be copied.
    return std::move(f.out);
}

// Lists the differences in the order of `a`, followed by the entries found only in `b`. Between
// different versions, layout-dependent entries are passed over.
std::vector<FieldDiff> savefields_diff(const Map& a, const Map& b) {
    const std::vector<SaveField> fa = savefields_flatten(a);
    const std::vector<SaveField> fb = savefields_flatten(b);
    // The keys are views into the paths of `fb`, which must stay unchanged for as long as the
    // index is in use.
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(fb.size());
    for (std::size_t i = 0; i < fb.size(); ++i)
        index[fb[i].path] = i;
    std::vector<bool> seen(fb.size(), false);
    const std::uint64_t va = a.layout.version, vb = b.layout.version;
    const bool same = va == vb;

    std::vector<FieldDiff> out;
    auto push = [&](FieldDiff d) {
        d.note = diff_note(d, va, vb);
        out.push_back(std::move(d));
    };
    for (const SaveField& ea : fa) {
        auto it = index.find(ea.path);
        if (it != index.end()) {
            // Marked before the values are compared, so a pair that is equal or passed over is not
            // reported again below as missing from `a`.
            seen[it->second] = true;
            const SaveField& eb = fb[it->second];
            // Across versions, one side being layout dependent is enough to skip the pair.
            if ((same || (!ea.layout_dependent && !eb.layout_dependent)) && ea.value != eb.value)
                push(FieldDiff{ea.path, ea.value, eb.value, std::nullopt});
        } else if (same || !ea.layout_dependent) {
            push(FieldDiff{ea.path, ea.value, std::nullopt, std::nullopt});
        }
    }
    for (std::size_t i = 0; i < fb.size(); ++i)
        if (!seen[i] && (same || !fb[i].layout_dependent))
            push(FieldDiff{fb[i].path, std::nullopt, fb[i].value, std::nullopt});
    return out;
}

}  // namespace kelbo::formats
