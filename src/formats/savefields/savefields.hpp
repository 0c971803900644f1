#pragma once
// The save field table: a whole Map as a flat list of values named by field
// paths ("state.game_speed", "stations[3].name", "trains[7].route.flags[2]").
// Every byte that no named field covers is still listed in small raw chunks,
// so two maps compare completely. The diff of two maps lists every path
// whose value differs, with a note for fields known to differ between runs
// for reasons that have nothing to do with the game.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"

namespace kelbo::formats {

// The value of one field: an integer (unsigned fields widened without sign),
// a text or a byte string.
struct SaveFieldValue {
    enum class Kind : std::uint8_t { Int, Text, Bytes };
    std::variant<std::int64_t, std::string, Bytes> value;

    static SaveFieldValue of_int(std::int64_t v) { return {v}; }
    static SaveFieldValue of_text(std::string v) { return {std::move(v)}; }
    static SaveFieldValue of_bytes(Bytes v) { return {std::move(v)}; }

    Kind kind() const { return static_cast<Kind>(value.index()); }
    // Two values are equal when their kinds and contents are.
    friend bool operator==(const SaveFieldValue&, const SaveFieldValue&) = default;
};

// The display form: decimal integers, quoted and escaped texts, and at most
// 24 bytes in groups of four hex pairs followed by "..(N bytes)" when longer.
std::string to_string(const SaveFieldValue& value);

struct SaveField {
    std::string path;
    SaveFieldValue value;
    // Compared only between two maps of the same layout version.
    bool layout_dependent = false;
    friend bool operator==(const SaveField&, const SaveField&) = default;
};

struct FieldDiff {
    std::string path;
    std::optional<SaveFieldValue> a;  // the first map's value
    std::optional<SaveFieldValue> b;  // the second map's value
    std::optional<std::string> note;
    friend bool operator==(const FieldDiff&, const FieldDiff&) = default;
};

// A named field of a block: offset and size in bytes, how it decodes.
enum class SaveFieldType : std::uint8_t { U8, U16, U32, I32, Text, Date, Time };

struct SaveFieldRow {
    const char* name;
    std::size_t offset;
    std::size_t size;
    SaveFieldType type;
    bool layout_dependent;
};

// The row tables of the blocks that have named fields.
struct SaveFieldTables {
    std::span<const SaveFieldRow> header;
    std::span<const SaveFieldRow> state;
    std::span<const SaveFieldRow> trailer;
    std::span<const SaveFieldRow> rule_fixed;
    // Per pool in pool order; empty for the pools whose records appear only
    // as raw chunks.
    std::array<std::span<const SaveFieldRow>, POOL_COUNT> records;
};
extern const SaveFieldTables SAVE_FIELD_TABLES;

// A note for differences of a path pattern ('*' = one or more digits),
// optionally only for raw chunks overlapping [range_start, range_end).
struct SaveFieldNote {
    bool both_versions;  // else only layout 0x2348
    const char* pattern;
    bool has_range;
    std::size_t range_start;
    std::size_t range_end;
    const char* note;
};
extern const std::array<SaveFieldNote, 9> SAVE_FIELD_NOTES;

// A note for raw chunk differences that lie wholly in known volatile bits.
struct SaveFieldMaskBits {
    std::size_t offset;
    std::uint8_t mask;
};
struct SaveFieldMask {
    const char* pattern;
    std::span<const SaveFieldMaskBits> bits;
    const char* note;
};
extern const std::array<SaveFieldMask, 2> SAVE_FIELD_MASKS;

// Every field of the map by path, in file order of the blocks.
std::vector<SaveField> savefields_flatten(const Map& map);

// The paths whose values differ between a and b: a's paths in a's order,
// then the paths only b has. The two maps are compared part by part (block,
// record, rule), and only the parts whose bytes differ are named field by
// field, so two large saves that differ little cost little.
std::vector<FieldDiff> savefields_diff(const Map& a, const Map& b);

// How many differing fields a diff lists, and whether it leaves out the
// noted ones (which then do not count either).
struct SaveDiffLimit {
    std::size_t max_fields = SIZE_MAX;
    bool unnoted_only = false;
};

// The first fields of the diff the limit lets through, in the same order,
// and how many more it would have listed.
struct SaveDiffList {
    std::vector<FieldDiff> fields;
    std::size_t more = 0;
};
SaveDiffList savefields_diff(const Map& a, const Map& b, SaveDiffLimit limit);

// Whether `text` matches `pattern`, where '*' consumes one or more digits.
bool savefields_pattern_match(std::string_view pattern, std::string_view text);

}  // namespace kelbo::formats
