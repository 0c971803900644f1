#pragma once
// What the whole-save flatten and the part-by-part diff share (not part of
// the formats interface): the field lists of single parts of a save, the
// notes of a difference, and the diff over two whole flattened saves that the
// part-by-part diff must agree with.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/savefields/savefields.hpp"

namespace kelbo::formats::savefields_detail {

// Appends fields in flatten order.
struct Flattener {
    std::vector<SaveField> out;

    void add(std::string path, SaveFieldValue value, bool layout_dependent = false);
    void add_int(std::string path, std::int64_t v, bool layout_dependent = false);
    // Raw chunks of bytes [a, b) of a block, cut at multiples of 4 of the
    // block offset; all-zero chunks are left out when `skip_zero`.
    void raw(std::string_view name, ByteView block, std::size_t a, std::size_t b,
             bool skip_zero = false);
    // One named field of a block, and for a text the non-zero raw chunks
    // behind its NUL.
    void row(std::string_view name, ByteView block, const SaveFieldRow& row);
    // A whole block: its rows in order with raw chunks in every gap.
    void block(std::string_view name, ByteView bytes, std::span<const SaveFieldRow> rows);
};

// Whether a row of a block of `size` bytes whose rows before it end at
// `cursor` is flattened: it must lie inside and after them. The bytes of a
// row left out are raw chunks like any gap.
bool row_used(const SaveFieldRow& row, std::size_t size, std::size_t cursor);

// The value of a named non-text field.
SaveFieldValue decode_field(ByteView field, SaveFieldType type);

// A cell of the tile or corner grid as its path names it.
struct GridPos {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
};
// Where tile or corner `i` lies in the grid of the map's width, and the
// index that lies at `at`, if any. A map without width lists its tiles in
// one row.
GridPos tile_pos(const Map& map, std::size_t i);
GridPos elevation_pos(const Map& map, std::size_t i);
std::optional<std::size_t> tile_index(const Map& map, GridPos at);
std::optional<std::size_t> elevation_index(const Map& map, GridPos at);

// The paths of the grid fields.
std::string tile_path(GridPos at, std::string_view field);
std::string elevation_path(GridPos at);
// The bytes of a tile behind its terrain word.
SaveFieldValue tile_rest(const Tile& tile);

// The integer fields of a pool's section before its bitmap, in file order.
struct PoolScalar {
    const char* name;
    std::int64_t (*get)(const SlotPool&);
    bool layout_dependent;
};
extern const std::array<PoolScalar, 10> POOL_SCALARS;
// "pool.next[3]" and "pool.prev[3]".
std::string link_path(std::string_view pool, std::string_view link, std::size_t slot);

// "name.raw[0x10..0x14]", the path of raw chunk [start, end) of a block.
std::string raw_path(std::string_view name, std::size_t start, std::size_t end);
// "stations[3]", the name of a record of pool `pool`.
std::string record_name(std::size_t pool, std::uint64_t id);
// "rules[0]", the name of a rule, and "rules[0].tokens_a[2]".
std::string rule_name(std::size_t index);
std::string token_path(std::string_view rule, std::string_view list, std::size_t j);

// The text fields of a rule: the condition before its tokens, the rest
// behind them.
struct RuleText {
    const char* name;
    std::string Rule::*field;
};
inline constexpr RuleText RULE_CONDITION{"condition", &Rule::condition};
inline constexpr std::array<RuleText, 4> RULE_TEXTS{{{"message", &Rule::message},
                                                     {"text2", &Rule::text2},
                                                     {"text3", &Rule::text3},
                                                     {"title", &Rule::title}}};

// The fields of one record of pool `pool`, one train's extra blocks (as the
// map's route step length cuts them) and one rule.
void flatten_record(Flattener& f, std::size_t pool, const PoolRecord& record);
void flatten_train_extra(Flattener& f, const TrainExtras& extra, std::size_t route_step_size);
// Whether a route of `len` bytes is cut into step columns and flag words.
bool route_has_flags(std::size_t len, std::size_t route_step_size);
void flatten_rule(Flattener& f, std::size_t index, const Rule& rule);

// The note of a difference between a map of layout `va` and one of `vb`.
std::optional<std::string> diff_note(const FieldDiff& d, std::uint64_t va, std::uint64_t vb);

// The diff of the two whole flattened saves, for checking the part-by-part
// diff against: the same fields in the same order.
std::vector<FieldDiff> diff_by_flatten(const Map& a, const Map& b);

}  // namespace kelbo::formats::savefields_detail
