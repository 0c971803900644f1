// The diff of two saves, part by part: the raw bytes of each block, record,
// train's extras and rule are compared first, and only a part (or, inside a
// block of one length on both sides, a field or gap) whose bytes differ is
// named field by field. The fields, their order and their notes are those of
// the diff of the two whole flattened saves, which is kept beside it as the
// yardstick.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "formats/savefields/savefields.hpp"
#include "formats/savefields/savefields_detail.hpp"

namespace kelbo::formats {

namespace {

namespace sfd = savefields_detail;

bool same_bytes(ByteView a, ByteView b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Collects the differences in the order of the whole-flatten diff: a's side
// as it comes, the fields only b has held back to the end. Layout-dependent
// fields count only between maps of one layout.
class DiffSink {
  public:
    DiffSink(const Map& a, const Map& b, SaveDiffLimit limit)
        : va_(a.layout.version), vb_(b.layout.version), limit_(limit) {}

    bool same_layout() const { return va_ == vb_; }

    // A field both maps have, whose values differ.
    void changed(std::string path, SaveFieldValue a, SaveFieldValue b, bool layout_dependent) {
        if (layout_dependent && !same_layout()) return;
        emit(FieldDiff{std::move(path), std::move(a), std::move(b), std::nullopt}, false);
    }
    template <typename PathFn>
    void ints(const PathFn& path, std::int64_t a, std::int64_t b, bool layout_dependent) {
        if (a != b)
            changed(path(), SaveFieldValue::of_int(a), SaveFieldValue::of_int(b), layout_dependent);
    }
    void only_a(std::string path, SaveFieldValue v, bool layout_dependent) {
        if (layout_dependent && !same_layout()) return;
        emit(FieldDiff{std::move(path), std::move(v), std::nullopt, std::nullopt}, false);
    }
    void only_b(std::string path, SaveFieldValue v, bool layout_dependent) {
        if (layout_dependent && !same_layout()) return;
        only_b(FieldDiff{std::move(path), std::nullopt, std::move(v), std::nullopt});
    }
    void only_b(FieldDiff d) { emit(std::move(d), true); }
    void only_a(std::vector<SaveField> fields) {
        for (SaveField& f : fields)
            only_a(std::move(f.path), std::move(f.value), f.layout_dependent);
    }
    void only_b(std::vector<SaveField> fields) {
        for (SaveField& f : fields)
            only_b(std::move(f.path), std::move(f.value), f.layout_dependent);
    }

    // The fields of one part of each map, matched by path. The fields only b
    // has go to `hold_b` when given, for the caller to pass on in b's order.
    void merge(std::vector<SaveField> fa, std::vector<SaveField> fb,
               std::vector<FieldDiff>* hold_b = nullptr) {
        std::unordered_map<std::string_view, std::size_t> index;
        index.reserve(fb.size());
        for (std::size_t i = 0; i < fb.size(); ++i)
            index[fb[i].path] = i;
        std::vector<bool> seen(fb.size(), false);
        for (SaveField& ea : fa) {
            auto it = index.find(ea.path);
            if (it == index.end()) {
                only_a(std::move(ea.path), std::move(ea.value), ea.layout_dependent);
                continue;
            }
            seen[it->second] = true;
            const SaveField& eb = fb[it->second];
            if (ea.value != eb.value)
                changed(std::move(ea.path), std::move(ea.value), eb.value,
                        ea.layout_dependent || eb.layout_dependent);
        }
        for (std::size_t i = 0; i < fb.size(); ++i) {
            if (seen[i] || (fb[i].layout_dependent && !same_layout())) continue;
            FieldDiff d{std::move(fb[i].path), std::nullopt, std::move(fb[i].value), std::nullopt};
            if (hold_b)
                hold_b->push_back(std::move(d));
            else
                only_b(std::move(d));
        }
    }

    SaveDiffList finish() && {
        for (FieldDiff& d : b_only_)
            keep(out_, std::move(d));
        out_.more += b_more_;
        return std::move(out_);
    }

  private:
    void emit(FieldDiff d, bool b_side) {
        d.note = sfd::diff_note(d, va_, vb_);
        if (limit_.unnoted_only && d.note) return;
        if (b_side) {
            if (b_only_.size() < limit_.max_fields)
                b_only_.push_back(std::move(d));
            else
                ++b_more_;
        } else {
            keep(out_, std::move(d));
        }
    }
    void keep(SaveDiffList& list, FieldDiff d) const {
        if (list.fields.size() < limit_.max_fields)
            list.fields.push_back(std::move(d));
        else
            ++list.more;
    }

    std::uint64_t va_;
    std::uint64_t vb_;
    SaveDiffLimit limit_;
    SaveDiffList out_;
    std::vector<FieldDiff> b_only_;
    std::size_t b_more_ = 0;
};

// Raw chunks of [from, to) of two blocks of one length; raw chunks count
// only between maps of one layout.
void diff_gap(DiffSink& s, std::string_view name, ByteView a, ByteView b, std::size_t from,
              std::size_t to) {
    if (from >= to || !s.same_layout()) return;
    if (same_bytes(a.subspan(from, to - from), b.subspan(from, to - from))) return;
    while (from < to) {
        const std::size_t end = std::min(to, (from / 4 + 1) * 4);
        ByteView ca = a.subspan(from, end - from), cb = b.subspan(from, end - from);
        if (!same_bytes(ca, cb))
            s.changed(sfd::raw_path(name, from, end),
                      SaveFieldValue::of_bytes(Bytes(ca.begin(), ca.end())),
                      SaveFieldValue::of_bytes(Bytes(cb.begin(), cb.end())), true);
        from = end;
    }
}

// One named field of two blocks of one length.
void diff_row(DiffSink& s, std::string_view name, ByteView a, ByteView b, const SaveFieldRow& row) {
    if (same_bytes(a.subspan(row.offset, row.size), b.subspan(row.offset, row.size))) return;
    if (row.type == SaveFieldType::Text) {
        // The raw chunks behind the text depend on where its NUL lies.
        sfd::Flattener fa, fb;
        fa.row(name, a, row);
        fb.row(name, b, row);
        s.merge(std::move(fa.out), std::move(fb.out));
        return;
    }
    SaveFieldValue x = sfd::decode_field(a.subspan(row.offset, row.size), row.type);
    SaveFieldValue y = sfd::decode_field(b.subspan(row.offset, row.size), row.type);
    if (x != y)
        s.changed(fmt::format("{}.{}", name, row.name), std::move(x), std::move(y),
                  row.layout_dependent);
}

// A block with its rows: nothing when the bytes agree, field by field and
// gap by gap when the lengths do, else the two whole blocks flattened.
template <typename NameFn>
void diff_block(DiffSink& s, const NameFn& name_of, ByteView a, ByteView b,
                std::span<const SaveFieldRow> rows) {
    if (same_bytes(a, b)) return;
    const std::string name = name_of();
    if (a.size() != b.size()) {
        sfd::Flattener fa, fb;
        fa.block(name, a, rows);
        fb.block(name, b, rows);
        s.merge(std::move(fa.out), std::move(fb.out));
        return;
    }
    std::size_t cursor = 0;
    for (const SaveFieldRow& row : rows) {
        if (!sfd::row_used(row, a.size(), cursor)) continue;
        diff_gap(s, name, a, b, cursor, row.offset);
        diff_row(s, name, a, b, row);
        cursor = row.offset + row.size;
    }
    diff_gap(s, name, a, b, cursor, a.size());
}

auto fixed_name(std::string_view name) {
    return [name] { return std::string(name); };
}

void diff_tile(DiffSink& s, sfd::GridPos at, const Tile& a, const Tile& b) {
    if (a == b) return;
    s.ints([&] { return sfd::tile_path(at, "terrain"); }, a.terrain(), b.terrain(), true);
    if (!std::equal(a.bytes.begin() + 2, a.bytes.end(), b.bytes.begin() + 2))
        s.changed(sfd::tile_path(at, "rest"), sfd::tile_rest(a), sfd::tile_rest(b), false);
}

// Tiles and corners are matched by grid position, which the maps' widths
// give; maps of one width match them by index.
void diff_tiles(DiffSink& s, const Map& a, const Map& b) {
    if (a.width == b.width && a.tiles == b.tiles) return;
    for (std::size_t i = 0; i < a.tiles.size(); ++i) {
        const sfd::GridPos at = sfd::tile_pos(a, i);
        if (const auto j = sfd::tile_index(b, at)) {
            diff_tile(s, at, a.tiles[i], b.tiles[*j]);
        } else {
            s.only_a(sfd::tile_path(at, "terrain"), SaveFieldValue::of_int(a.tiles[i].terrain()),
                     true);
            s.only_a(sfd::tile_path(at, "rest"), sfd::tile_rest(a.tiles[i]), false);
        }
    }
    for (std::size_t j = 0; j < b.tiles.size(); ++j) {
        const sfd::GridPos at = sfd::tile_pos(b, j);
        if (sfd::tile_index(a, at)) continue;
        s.only_b(sfd::tile_path(at, "terrain"), SaveFieldValue::of_int(b.tiles[j].terrain()), true);
        s.only_b(sfd::tile_path(at, "rest"), sfd::tile_rest(b.tiles[j]), false);
    }
}

void diff_elevation(DiffSink& s, const Map& a, const Map& b) {
    if (a.width == b.width && a.elevation == b.elevation) return;
    for (std::size_t i = 0; i < a.elevation.size(); ++i) {
        const sfd::GridPos at = sfd::elevation_pos(a, i);
        if (const auto j = sfd::elevation_index(b, at))
            s.ints([&] { return sfd::elevation_path(at); }, a.elevation[i], b.elevation[*j], false);
        else
            s.only_a(sfd::elevation_path(at), SaveFieldValue::of_int(a.elevation[i]), false);
    }
    for (std::size_t j = 0; j < b.elevation.size(); ++j) {
        const sfd::GridPos at = sfd::elevation_pos(b, j);
        if (!sfd::elevation_index(a, at))
            s.only_b(sfd::elevation_path(at), SaveFieldValue::of_int(b.elevation[j]), false);
    }
}

// Two lists of integers matched by index; `path(i)` names entry i.
template <typename V, typename PathFn>
void diff_int_lists(DiffSink& s, const PathFn& path, const std::vector<V>& a,
                    const std::vector<V>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        s.ints([&] { return path(i); }, a[i], b[i], false);
    for (std::size_t i = common; i < a.size(); ++i)
        s.only_a(path(i), SaveFieldValue::of_int(a[i]), false);
    for (std::size_t i = common; i < b.size(); ++i)
        s.only_b(path(i), SaveFieldValue::of_int(b[i]), false);
}

// A pool's section; its records are matched by id, walking both in
// ascending id as the flatten lists them.
void diff_pool(DiffSink& s, std::size_t pool, const SlotPool& a, const SlotPool& b) {
    const std::string_view p = POOL_NAMES[pool];
    for (const sfd::PoolScalar& sc : sfd::POOL_SCALARS)
        s.ints([&] { return fmt::format("{}.{}", p, sc.name); }, sc.get(a), sc.get(b),
               sc.layout_dependent);
    if (a.bitmap != b.bitmap)
        s.changed(fmt::format("{}.bitmap", p), SaveFieldValue::of_bytes(a.bitmap),
                  SaveFieldValue::of_bytes(b.bitmap), false);
    auto ra = a.records.begin(), rb = b.records.begin();
    while (ra != a.records.end() || rb != b.records.end()) {
        if (rb == b.records.end() || (ra != a.records.end() && ra->id < rb->id)) {
            sfd::Flattener f;
            sfd::flatten_record(f, pool, *ra++);
            s.only_a(std::move(f.out));
        } else if (ra == a.records.end() || rb->id < ra->id) {
            sfd::Flattener f;
            sfd::flatten_record(f, pool, *rb++);
            s.only_b(std::move(f.out));
        } else {
            const std::uint64_t id = ra->id;
            diff_block(
                s, [&] { return sfd::record_name(pool, id); }, ra->bytes, rb->bytes,
                SAVE_FIELD_TABLES.records[pool]);
            ++ra;
            ++rb;
        }
    }
    diff_int_lists(
        s, [&](std::size_t i) { return sfd::link_path(p, "next", i); }, a.next, b.next);
    diff_int_lists(
        s, [&](std::size_t i) { return sfd::link_path(p, "prev", i); }, a.prev, b.prev);
}

std::vector<SaveField> extra_fields(const TrainExtras& e, std::size_t route_step_size) {
    sfd::Flattener f;
    sfd::flatten_train_extra(f, e, route_step_size);
    return std::move(f.out);
}

// Each train id's index in the list; none when an id comes twice.
std::optional<std::unordered_map<std::uint64_t, std::size_t>> extras_by_id(
    const std::vector<TrainExtras>& extras) {
    std::unordered_map<std::uint64_t, std::size_t> at;
    at.reserve(extras.size());
    for (std::size_t i = 0; i < extras.size(); ++i)
        if (!at.emplace(extras[i].train_id, i).second) return std::nullopt;
    return at;
}

// The train extras, matched by train id. The fields only b has follow b's
// list order, which need not be a's: those of a matched train wait until
// b's walk reaches it. Lists that hold one id twice are compared whole.
void diff_extras(DiffSink& s, const Map& a, const Map& b) {
    const std::size_t step_a = a.layout.route_step_size, step_b = b.layout.route_step_size;
    if (step_a == step_b && a.train_extras == b.train_extras) return;
    const auto at_a = extras_by_id(a.train_extras);
    const auto at_b = extras_by_id(b.train_extras);
    if (!at_a || !at_b) {
        std::vector<SaveField> fa, fb;
        for (const TrainExtras& e : a.train_extras)
            std::ranges::move(extra_fields(e, step_a), std::back_inserter(fa));
        for (const TrainExtras& e : b.train_extras)
            std::ranges::move(extra_fields(e, step_b), std::back_inserter(fb));
        s.merge(std::move(fa), std::move(fb));
        return;
    }
    std::unordered_map<std::size_t, std::vector<FieldDiff>> held;
    for (const TrainExtras& ea : a.train_extras) {
        const auto it = at_b->find(ea.train_id);
        if (it == at_b->end()) {
            s.only_a(extra_fields(ea, step_a));
            continue;
        }
        const TrainExtras& eb = b.train_extras[it->second];
        const bool same_cut = sfd::route_has_flags(ea.route.size(), step_a) ==
                              sfd::route_has_flags(eb.route.size(), step_b);
        if (same_cut && ea.cars == eb.cars && ea.route == eb.route) continue;
        std::vector<FieldDiff> hold;
        s.merge(extra_fields(ea, step_a), extra_fields(eb, step_b), &hold);
        if (!hold.empty()) held.emplace(it->second, std::move(hold));
    }
    for (std::size_t j = 0; j < b.train_extras.size(); ++j) {
        if (at_a->contains(b.train_extras[j].train_id)) {
            if (auto it = held.find(j); it != held.end())
                for (FieldDiff& d : it->second)
                    s.only_b(std::move(d));
        } else {
            s.only_b(extra_fields(b.train_extras[j], step_b));
        }
    }
}

void diff_texts(DiffSink& s, std::string_view rule, const sfd::RuleText& t, const Rule& a,
                const Rule& b) {
    if (a.*t.field != b.*t.field)
        s.changed(fmt::format("{}.{}", rule, t.name), SaveFieldValue::of_text(a.*t.field),
                  SaveFieldValue::of_text(b.*t.field), false);
}

bool same_rule_fields(const Rule& a, const Rule& b) {
    return a.fixed == b.fixed && a.condition == b.condition && a.tokens_a == b.tokens_a &&
           a.tokens_b == b.tokens_b && a.message == b.message && a.text2 == b.text2 &&
           a.text3 == b.text3 && a.title == b.title;
}

// Rules are matched by index.
void diff_rules(DiffSink& s, const Map& a, const Map& b) {
    s.ints([] { return std::string("rules.count"); }, static_cast<std::int64_t>(a.rules.size()),
           static_cast<std::int64_t>(b.rules.size()), false);
    const std::size_t common = std::min(a.rules.size(), b.rules.size());
    for (std::size_t i = 0; i < common; ++i) {
        const Rule& ra = a.rules[i];
        const Rule& rb = b.rules[i];
        if (same_rule_fields(ra, rb)) continue;
        const std::string r = sfd::rule_name(i);
        diff_block(s, fixed_name(r + ".fixed"), ra.fixed, rb.fixed, SAVE_FIELD_TABLES.rule_fixed);
        diff_texts(s, r, sfd::RULE_CONDITION, ra, rb);
        for (const auto& [list, tokens] :
             {std::pair{"tokens_a", &Rule::tokens_a}, std::pair{"tokens_b", &Rule::tokens_b}})
            diff_int_lists(
                s, [&](std::size_t j) { return sfd::token_path(r, list, j); }, ra.*tokens,
                rb.*tokens);
        for (const sfd::RuleText& t : sfd::RULE_TEXTS)
            diff_texts(s, r, t, ra, rb);
    }
    for (std::size_t i = common; i < a.rules.size(); ++i) {
        sfd::Flattener f;
        sfd::flatten_rule(f, i, a.rules[i]);
        s.only_a(std::move(f.out));
    }
    for (std::size_t i = common; i < b.rules.size(); ++i) {
        sfd::Flattener f;
        sfd::flatten_rule(f, i, b.rules[i]);
        s.only_b(std::move(f.out));
    }
}

}  // namespace

SaveDiffList savefields_diff(const Map& a, const Map& b, SaveDiffLimit limit) {
    DiffSink s(a, b, limit);
    diff_block(s, fixed_name("header"), a.header, b.header, SAVE_FIELD_TABLES.header);
    diff_block(s, fixed_name("state"), a.state, b.state, SAVE_FIELD_TABLES.state);
    diff_block(s, fixed_name("trailer"), a.trailer, b.trailer, SAVE_FIELD_TABLES.trailer);
    diff_tiles(s, a, b);
    diff_elevation(s, a, b);
    for (std::size_t i = 0; i < POOL_COUNT; ++i)
        diff_pool(s, i, a.pools[i], b.pools[i]);
    diff_extras(s, a, b);
    diff_rules(s, a, b);
    return std::move(s).finish();
}

std::vector<FieldDiff> savefields_diff(const Map& a, const Map& b) {
    return savefields_diff(a, b, SaveDiffLimit{}).fields;
}

std::vector<FieldDiff> savefields_detail::diff_by_flatten(const Map& a, const Map& b) {
    DiffSink s(a, b, SaveDiffLimit{});
    s.merge(savefields_flatten(a), savefields_flatten(b));
    return std::move(s).finish().fields;
}

}  // namespace kelbo::formats
