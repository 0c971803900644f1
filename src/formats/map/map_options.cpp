// The scenario options of a Map that live in its header, state block and
// trailer.
#include <algorithm>
#include <cmath>

#include "formats/exe/data_image.hpp"
#include "formats/text/latin1.hpp"
#include "formats/text/lng.hpp"
#include "formats/map/map.hpp"

namespace kelbo::formats {

namespace {

// Data image offsets of the persona, engine and building-type tables.
constexpr std::uint32_t PERSONA_REGION = 118410;
// Persona rows are 35 bytes apart, so these offsets are columns of one row: the region byte comes
// first, this name id lies 29 bytes after it and the second id 31 bytes after it.
constexpr std::uint32_t PERSONA_NAME_ID = 118439;
constexpr std::uint32_t PERSONA_SECOND_ID = 118441;
constexpr std::uint32_t PERSONA_ROW = 35;
constexpr std::uint32_t ENGINE_REGION_FLAGS = 32453;
constexpr std::uint32_t ENGINE_ROW = 58;
constexpr std::uint32_t BUILDING_NAME_ID = 124464;
constexpr std::uint32_t INDUSTRY_NAME_ID = 124650;
constexpr std::uint32_t REGION_GROUP_ID = 125072;
constexpr std::uint32_t PERSON_TEXT = 20;
// Besides being a kind, this value is what `PortEntry::touch` writes into the first cached byte of
// an entry.
constexpr std::uint8_t PORT_KIND_OPEN = 127;
constexpr std::uint8_t PORT_KIND_CLOSED = 7;
constexpr std::size_t PORT_ENTRY_LEN = 32;
constexpr std::size_t PORT_CACHED_BYTES_FIRST = 18;
constexpr std::size_t PORT_CACHED_BYTES_LAST = 25;

std::optional<std::uint8_t> image_u8(const DataImage& image, std::uint32_t offset) {
    return image.u8_at(DATA_IMAGE_BASE + offset);
}
std::optional<std::uint16_t> image_u16(const DataImage& image, std::uint32_t offset) {
    return image.u16_at(DATA_IMAGE_BASE + offset);
}

// Zeroes the field and writes the Latin-1 text, cut to `limit` bytes.
void write_text(MutableByteView field, std::string_view text, std::size_t limit) {
    // The whole field is cleared first, so a shorter text leaves no tail of the old one. With a
    // limit below the field's size, at least one 0 byte also remains after the text.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    const Bytes b = string_to_latin1(text, std::min(limit, field.size()));
    std::copy(b.begin(), b.end(), field.begin());
}

// Reads an option byte as 0..2, so a stored 7 gives 2. A header too short for the field gives
// `missing` instead of the 0 that a read past the end would give.
std::uint8_t setting(const Map& m, Field<HeaderBlock, std::uint8_t> f, std::uint8_t missing) {
    const RecordView<HeaderBlock> h(m.header, m.record_faults);
    if (!h.has(f)) return missing;
    return std::min<std::uint8_t>(h.get(f), 2);
}

std::uint32_t count_nonzero(ByteView block, std::size_t first, std::size_t count) {
    std::uint32_t n = 0;
    // The size test makes a block that ends early count only the bytes it has.
    for (std::size_t k = first; k < first + count && k < block.size(); ++k)
        n += block[k] != 0;
    return n;
}

// Replaces one three-bit group of the trailer's option byte and keeps the other bits; models above
// 2 are stored as 2. With options 0xFF, model 1 and shift 3, the mask is 0x38, the kept bits are
// 0xC7 and the result is 0xCF.
void set_model_bits(Map& m, std::uint32_t model, unsigned shift) {
    const RecordSpan<TrailerBlock> t(m.trailer, m.record_faults);
    if (!t.has(TrailerBlock::options)) return;
    const auto v = static_cast<std::uint8_t>(std::min<std::uint32_t>(model, 2));
    const auto mask = static_cast<std::uint8_t>(0x07 << shift);
    t.set(TrailerBlock::options,
          static_cast<std::uint8_t>((t.get(TrailerBlock::options) & ~mask) | (v << shift)));
}

// A port entry of a header long enough for all four.
struct PortEntry {
    RecordSpan<HeaderBlock> h;
    // Byte offset of the entry from the start of the header, not from the start of the option
    // table.
    std::size_t at;

    template <typename T>
    Field<HeaderBlock, T> field(std::size_t off) const {
        return {at + off};
    }
    // Byte 0 of the entry is its switch. `index` recovers the entry number from the offset: entry
    // 2 starts at 34567 + 64, and 64 / 32 gives 2 again.
    bool enabled() const { return h.get(HeaderBlock::option_entry[index()]) != 0; }
    std::size_t index() const { return (at - HeaderBlock::option_entry.at) / PORT_ENTRY_LEN; }
    // Resets the cached bytes 17..27: 127 into byte 17, 0 into 18..25, and the 16-bit word covers
    // 26 and 27. Each port setter calls it before its own change. It can be const because it
    // writes through the span, not to the entry's members.
    void touch() const {
        h.set(field<std::uint8_t>(HeaderBlock::option_entry_cached_first), PORT_KIND_OPEN);
        for (std::size_t k = PORT_CACHED_BYTES_FIRST; k <= PORT_CACHED_BYTES_LAST; ++k)
            h.set(field<std::uint8_t>(k), 0);
        h.set(field<std::int16_t>(HeaderBlock::option_entry_word), 0);
    }
    void set_level(float level) const {
        // NaN has to be caught before the clamp, whose comparisons would all be false and let it
        // through. Otherwise 0 becomes 1 and 9 becomes 7.
        const float clamped = std::isnan(level) ? 1.0f : std::clamp(level, 1.0f, 7.0f);
        h.set(field<float>(HeaderBlock::option_entry_level), clamped);
    }
    // An enabled entry keeps its level within 1..7, a disabled one rests
    // at 1 and inactive.
    void settle(float level) const {
        // The switch byte decides here, so a caller that changes it must do so before settling the
        // entry.
        if (enabled()) {
            set_level(level);
            h.set(field<std::uint8_t>(HeaderBlock::option_entry_inactive), 0);
        } else {
            h.set(field<std::uint8_t>(HeaderBlock::option_entry_inactive), 1);
            set_level(1.0f);
        }
    }
    float level() const { return h.get(field<float>(HeaderBlock::option_entry_level)); }
};

// Demands room for the whole table, so even entry 0 is refused when the last one would not fit.
// The setters rely on this and access the entry's fields without further `has` checks.
std::optional<PortEntry> port_entry(Map& m, std::uint32_t i) {
    if (i >= PORT_ENTRY_COUNT ||
        m.header.size() < HeaderBlock::option_entry.at + PORT_ENTRY_LEN * PORT_ENTRY_COUNT)
        return std::nullopt;
    return PortEntry{RecordSpan<HeaderBlock>(m.header, m.record_faults),
                     HeaderBlock::option_entry.at + PORT_ENTRY_LEN * i};
}

}  // namespace

// Clearing the name field also wipes the `game_name` bytes, which lie inside it (35..67 within
// 4..304).
void Map::set_name(std::string_view text) {
    const RecordSpan<HeaderBlock> h(header, record_faults);
    if (!h.has(HeaderBlock::name)) return;
    write_text(h.run_mut(HeaderBlock::name), text, SCENARIO_NAME_LIMIT);
    // Reading the name back from the header keeps the member equal to what was stored, after the
    // Latin-1 conversion and the cut.
    name = latin1_to_string(until_nul(h.run(HeaderBlock::name)));
}

std::string Map::briefing() const {
    const RecordView<HeaderBlock> h(header, record_faults);
    if (!h.has(HeaderBlock::briefing)) return {};
    return latin1_to_string(until_nul(h.run(HeaderBlock::briefing)));
}

void Map::set_briefing(std::string_view text) {
    const RecordSpan<HeaderBlock> h(header, record_faults);
    if (!h.has(HeaderBlock::briefing)) return;
    write_text(h.run_mut(HeaderBlock::briefing), text, SCENARIO_NAME_LIMIT);
}

void Map::set_start_year(std::int64_t y) {
    // Clamping happens in 64 bits before narrowing, so a negative year becomes 0 instead of
    // wrapping to a large one.
    const auto v = static_cast<std::uint16_t>(std::clamp<std::int64_t>(y, 0, START_YEAR_MAX));
    year = v;
    month = 1;
    day = 1;
    hour = 0;
    minute = 0;
    // Minutes count from year 0 in years of 12 months of 28 days: 1850 gives 1850 * 483840 =
    // 895104000. The result fits the signed 32-bit member up to year 4438.
    game_minutes = static_cast<std::int32_t>(std::uint32_t{v} * MINUTES_PER_YEAR);
    const RecordSpan<TrailerBlock> t(trailer, record_faults);
    if (t.has(TrailerBlock::start_year)) t.set(TrailerBlock::start_year, v);
}

std::uint32_t Map::start_offset_days() const {
    const RecordView<HeaderBlock> h(header, record_faults);
    return h.get_or_zero(HeaderBlock::start_offset_days);
}

void Map::set_start_offset_days(std::uint32_t days) {
    const RecordSpan<HeaderBlock> h(header, record_faults);
    if (h.has(HeaderBlock::start_offset_days))
        h.set(HeaderBlock::start_offset_days, std::min(days, START_OFFSET_DAYS_MAX));
}

// The financial model takes bits 3..5 of the trailer's option byte and the industrial model bits
// 0..2, so setting one leaves the other alone.
void Map::set_financial_model(std::uint32_t model) {
    set_model_bits(*this, model, 3);
}
void Map::set_industrial_model(std::uint32_t model) {
    set_model_bits(*this, model, 0);
}

std::uint8_t Map::economy_setting_a() const {
    return setting(*this, HeaderBlock::economy_a, 1);
}
std::uint8_t Map::economy_setting_b(std::size_t i) const {
    // Only bytes 565..567 belong to this setting. An index of 3 would land on `economy_a` at 568,
    // so it gets the default 1 instead.
    return i < 3 ? setting(*this, HeaderBlock::economy_b(i), 1) : 1;
}
std::uint8_t Map::track_expansion() const {
    return setting(*this, HeaderBlock::track_expansion, 0);
}
std::uint8_t Map::dividend_policy() const {
    return setting(*this, HeaderBlock::dividend_policy, 0);
}

std::uint32_t Map::allowed_persona_count() const {
    // Personas are numbered from 1, so counting starts at byte 521 and leaves out byte 520.
    return count_nonzero(header, HeaderBlock::persona_allowed[1].at, PERSONA_COUNT);
}

void Map::set_persona_allowed(std::uint32_t persona, std::uint8_t allowed) {
    // Persona 0 would write to byte 520, outside the list, and numbers past the end would run into
    // the fields that follow, such as the map width at 561.
    if (persona < 1 || persona > PERSONA_COUNT) return;
    const RecordSpan<HeaderBlock> h(header, record_faults);
    if (h.has(HeaderBlock::persona_allowed[persona]))
        h.set(HeaderBlock::persona_allowed[persona], allowed);
}

// Overwrites every persona's switch, including choices made one by one before. A persona whose
// region byte cannot be read is disallowed.
void Map::set_personas_for_region(const DataImage& image, std::uint8_t region) {
    for (std::uint32_t n = 1; n <= PERSONA_COUNT; ++n) {
        const auto r = image_u8(image, PERSONA_REGION + PERSONA_ROW * n);
        set_persona_allowed(n, r && *r == region ? 1 : 0);
    }
}

// Gives the text id of the persona's name from its row, not the row itself.
std::optional<std::uint16_t> Map::persona_row(const DataImage& image, std::uint32_t persona) {
    return image_u16(image, PERSONA_NAME_ID + PERSONA_ROW * persona);
}

PersonaTexts persona_name(const DataImage& image, const LngTable& texts, std::uint32_t persona,
                          std::uint32_t person) {
    // A missing id and an id without a text both give an empty string.
    const auto text_of = [&](std::optional<std::uint16_t> id) {
        if (!id) return std::string();
        return std::string(texts.get(*id).value_or(""));
    };
    PersonaTexts out;
    // Persona 0 has no name of its own here: it is called by a general text and the person's
    // number. Its second text is still looked up, in row 0 of the table.
    if (persona == 0)
        out.name = std::string(texts.get(PERSON_TEXT).value_or("")) + " " + std::to_string(person);
    else
        out.name = text_of(image_u16(image, PERSONA_NAME_ID + PERSONA_ROW * persona));
    out.second = text_of(image_u16(image, PERSONA_SECOND_ID + PERSONA_ROW * persona));
    return out;
}

std::uint32_t Map::allowed_manager_count() const {
    return count_nonzero(state, StateBlock::manager_allowed.at, 40);
}
std::uint32_t Map::allowed_engine_count() const {
    return count_nonzero(state, StateBlock::engine_allowed.at, ENGINE_FLAG_COUNT);
}

void Map::set_engines_for_region(const DataImage& image, std::uint32_t region) {
    // The region picks one of three neighbouring flag bytes in each 58-byte engine row, and
    // regions above 2 use the last. Engine 1 in region 1 reads 32453 + 1 + 58 = 32512.
    const std::uint32_t column = ENGINE_REGION_FLAGS + std::min<std::uint32_t>(region, 2);
    const RecordSpan<StateBlock> s(state, record_faults);
    for (std::uint32_t k = 0; k < ENGINE_FLAG_COUNT; ++k) {
        // The flags are contiguous, so once one lies past the end of the state block the later
        // ones do too.
        if (!s.has(StateBlock::engine_allowed[k])) return;
        const auto flag = image_u8(image, column + ENGINE_ROW * k);
        s.set(StateBlock::engine_allowed[k], flag && *flag != 0 ? 1 : 0);
    }
}

std::optional<std::uint16_t> Map::engine_name_id(const DataImage& image, std::uint32_t engine) {
    return image_u16(image, ENGINE_NAME_ID + 2 * engine);
}

// These flags work the other way round from the persona and engine ones: 0 means allowed. Hence
// the `has` test, since a row past the header's end would read as 0 and count as allowed. Type t
// uses row t + 1, so row 0 is left out.
std::uint32_t Map::allowed_industry_count() const {
    const RecordView<HeaderBlock> h(header, record_faults);
    std::uint32_t n = 0;
    for (std::uint32_t t = 0; t < OPTION_BUILDING_TYPES; ++t)
        n += h.has(HeaderBlock::weight_row_flag[t + 1]) &&
             h.get(HeaderBlock::weight_row_flag[t + 1]) == 0;
    return n;
}

void Map::toggle_industry_allowed(std::uint32_t type) {
    const RecordSpan<HeaderBlock> h(header, record_faults);
    if (type >= OPTION_BUILDING_TYPES || !h.has(HeaderBlock::weight_row_flag[type + 1])) return;
    const auto f = HeaderBlock::weight_row_flag[type + 1];
    // Any non-zero flag goes to 0, so toggling twice turns a stored 5 into 1, not back into 5.
    h.set(f, h.get(f) == 0 ? 1 : 0);
}

IndustryWeightEntry Map::industry_weight_entry(const DataImage& image, std::uint32_t type) const {
    IndustryWeightEntry e;
    if (type >= OPTION_BUILDING_TYPES) return e;
    const RecordView<HeaderBlock> h(header, record_faults);
    e.number = type + 1;
    e.name_id = image_u16(image, INDUSTRY_NAME_ID + 2 * type).value_or(0);
    const std::int32_t group = h.get(HeaderBlock::weight_row_second[type + 1]);
    // Groups outside 0..3 share the fifth id of the table: -1 gives g = 4 and reads at 125072 + 8.
    const std::uint32_t g = group >= 0 && group <= 3 ? static_cast<std::uint32_t>(group) : 4;
    e.group_id = image_u16(image, REGION_GROUP_ID + 2 * g).value_or(0);
    e.allowed = h.get(HeaderBlock::weight_row_flag[type + 1]) == 0 ? 1 : 0;
    return e;
}

// Looks in a different id table from the one `industry_weight_entry` uses for its `name_id`.
std::optional<std::uint16_t> Map::industry_name_id(const DataImage& image, std::uint32_t type) {
    return image_u16(image, BUILDING_NAME_ID + 2 * type);
}

void Map::set_opt_entry_enabled(std::uint32_t i, bool on) {
    const auto e = port_entry(*this, i);
    if (!e) return;
    e->touch();
    const auto kind = e->field<std::uint8_t>(HeaderBlock::option_entry_kind);
    const auto inactive = e->field<std::uint8_t>(HeaderBlock::option_entry_inactive);
    if (on) {
        e->h.set(HeaderBlock::option_entry[i], 1);
        // Enabling sets the kind to 127 whatever it was, so a kind chosen earlier has to be set
        // again afterwards.
        e->h.set(kind, PORT_KIND_OPEN);
        e->h.set(inactive, 0);
        // Writes the stored level back through the clamp, so an enabled entry ends up within 1..7
        // even if its old value was not.
        e->set_level(e->level());
    } else {
        e->h.set(HeaderBlock::option_entry[i], 0);
        // Only kind 127 changes to 7 on disabling; an entry of kind 3 keeps it.
        if (e->h.get(kind) == PORT_KIND_OPEN) e->h.set(kind, PORT_KIND_CLOSED);
        e->h.set(inactive, 1);
        e->set_level(1.0f);
    }
}

void Map::set_opt_entry_kind(std::uint32_t i, std::uint8_t kind) {
    const auto e = port_entry(*this, i);
    if (!e) return;
    e->touch();
    e->h.set(e->field<std::uint8_t>(HeaderBlock::option_entry_kind), kind);
    // The settling step brings the level and the inactive byte back into line with the switch,
    // which this setter leaves as it is.
    e->settle(e->level());
}

void Map::set_opt_entry_mode(std::uint32_t i, std::uint8_t mode) {
    const auto e = port_entry(*this, i);
    if (!e) return;
    e->touch();
    e->h.set(e->field<std::uint8_t>(HeaderBlock::option_entry_mode), mode);
    e->settle(e->level());
}

void Map::set_opt_entry_level(std::uint32_t i, std::int32_t level) {
    const auto e = port_entry(*this, i);
    if (!e) return;
    e->touch();
    // On an enabled entry 12 is stored as 7; on a disabled one the requested level is dropped and
    // 1 is written.
    e->settle(static_cast<float>(level));
}

std::uint32_t Map::robbery_level() const {
    const RecordView<StateBlock> s(state, record_faults);
    return s.get_or_zero(StateBlock::robbery_level);
}

void Map::set_robbery_level(std::uint32_t level) {
    const RecordSpan<StateBlock> s(state, record_faults);
    if (s.has(StateBlock::robbery_level))
        s.set(StateBlock::robbery_level, std::min(level, ROBBERY_LEVEL_MAX));
}

std::optional<RobberEntry> Map::robber_entry(std::uint32_t i) const {
    if (i >= StateBlock::robber_entries) return std::nullopt;
    const RecordView<StateBlock> s(state, record_faults);
    // The year is the last field of the 24-byte entry (bytes 22..23), so if it fits, the name
    // before it fits as well.
    if (!s.has(StateBlock::robber_first_year[i])) return std::nullopt;
    // The 21st byte is left out, so a name without a 0 byte still ends at the limit.
    const ByteView field = s.run(StateBlock::robber_name(i)).first(ROBBER_NAME_LIMIT);
    return RobberEntry{latin1_to_string(until_nul(field)),
                       static_cast<std::uint16_t>(s.get(StateBlock::robber_first_year[i]))};
}

void Map::set_robber_name(std::uint32_t i, std::string_view text) {
    if (i >= StateBlock::robber_entries) return;
    const RecordSpan<StateBlock> s(state, record_faults);
    if (!s.has(StateBlock::robber_name(i))) return;
    // The name's 20 bytes and the 0 byte after them.
    write_text(s.run_mut(StateBlock::robber_name(i)), text, ROBBER_NAME_LIMIT);
}

void Map::set_robber_year(std::uint32_t i, std::uint32_t y) {
    if (i >= StateBlock::robber_entries) return;
    const RecordSpan<StateBlock> s(state, record_faults);
    if (!s.has(StateBlock::robber_first_year[i])) return;
    // Years below the minimum are stored as 0 rather than raised to it, while years above the
    // maximum are cut to it.
    const std::uint16_t v =
        y < ROBBER_YEAR_MIN
            ? 0
            : static_cast<std::uint16_t>(std::min<std::uint32_t>(y, ROBBER_YEAR_MAX));
    s.set(StateBlock::robber_first_year[i], static_cast<std::int16_t>(v));
}

}  // namespace kelbo::formats
