/*
 * Works out which cargos an industry type supplies and demands in a year, and filters cargo ids
 * down to those with a real name. The type row is first settled for the year, then its slots are
 * gathered into two lists that end up sorted and without repeats. The record reader takes the type
 * from the raw bytes and feeds it through the same lists, adding the footprint.
 */
#include "game/info/places/industry_cargo_lists.hpp"

#include <algorithm>

#include "game/info/classic_names.hpp"
#include "sim/industries/industry.hpp"
#include "sim/industries/industry_record.hpp"

namespace kelbo::game {
namespace {

// The sort has to come first, since unique drops only neighbouring repeats: 5, 2, 5 becomes 2, 5,
// 5 and then 2, 5.
void sort_unique(std::vector<std::uint8_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

CargoLists industry_cargo_lists(std::span<const formats::IndustryTypeRow> rows,
                                std::uint8_t industry_type, std::int32_t year) {
    if (industry_type >= rows.size()) return {};
    // A copy, so that settling the row for the year cannot touch the caller's rows.
    formats::IndustryTypeRow row = rows[industry_type];
    sim::industry_cargos_in_year(row, year);
    CargoLists out;
    // Both end years count, so a slot for 1950 to 1960 still supplies its cargo in 1960.
    for (const formats::IndustrySlot& s : row.slots)
        if (s.first_year <= year && year <= s.last_year && s.output_cargo != formats::NO_CARGO)
            out.supplied.push_back(s.output_cargo);
    for (const std::uint8_t c : row.input_cargo)
        if (c != formats::NO_CARGO) out.demanded.push_back(c);
    sort_unique(out.supplied);
    sort_unique(out.demanded);
    return out;
}

std::optional<IndustryInfo> industry_info(std::span<const formats::IndustryTypeRow> rows,
                                          std::int32_t year, formats::ByteView record) {
    using I = sim::IndustryRecord;
    formats::RecordFaults faults;
    const formats::RecordView<I> r(record, faults);
    if (!r.has(I::industry_type)) return std::nullopt;
    const std::uint8_t type = r.get(I::industry_type);
    if (type == 0) return std::nullopt;
    CargoLists lists = industry_cargo_lists(rows, type, year);
    return IndustryInfo{std::move(lists.supplied), std::move(lists.demanded),
                        r.get_or_zero(I::rect[0]), r.get_or_zero(I::rect[1]),
                        r.get_or_zero(I::rect[2]), r.get_or_zero(I::rect[3])};
}

bool is_proper_cargo_name(const InfoCtx& ctx, std::uint8_t cargo, std::string_view name) {
    if (name.empty()) return false;
    const std::string fallback = tr_fmt(ctx.lang, "cargo %1", {std::to_string(cargo)});
    if (name == fallback) return false;
    // cargo_name capitalises the fallback of a cargo without a classic name.
    if (cargo_classic_name(ctx.lang, cargo) == fallback && name == cargo_name(ctx.lang, cargo))
        return false;
    // The empty name has already been turned away, so back() has a character to read.
    const char last = name.back();
    return last < '0' || last > '9';
}

std::vector<std::pair<std::uint8_t, std::string>> named_cargos(const InfoCtx& ctx,
                                                               std::span<const std::uint8_t> ids) {
    std::vector<std::uint8_t> sorted(ids.begin(), ids.end());
    sort_unique(sorted);
    std::vector<std::pair<std::uint8_t, std::string>> out;
    // The name is made once, tested through a view and moved out only if it passes.
    for (const std::uint8_t id : sorted) {
        std::string name = cargo_name(ctx.lang, id);
        if (is_proper_cargo_name(ctx, id, name)) out.emplace_back(id, std::move(name));
    }
    return out;
}

}  // namespace kelbo::game
