// The Map Options window's later pages: Economy, Industry, Restrictions,
// Ports, Robbers, Special Restrictions, Regional and Computer A.I.; what
// their numeric fields show and store, and their clicks. Each writes single
// bytes of the map's header, state block or trailer; a byte beyond the end
// of its block reads as its default and is never written.
#include <algorithm>
#include <array>
#include <cmath>

#include "formats/map/map_blocks.hpp"
#include "formats/map/map_options.hpp"
#include "game/app/app.hpp"
#include "game/settings/lang.hpp"
#include "game/state/editor/modals/editor_modals.hpp"
#include "game/state/editor/options/editor_options_pages.hpp"
#include "sim/core/records.hpp"

namespace kelbo::game {
namespace {

using formats::HeaderBlock;
using formats::StateBlock;
using formats::TrailerBlock;

// Type bytes of a port entry: 127 is the empty choice None and 0 to 44 are the types with a name.
// The drawing shows other values by number, and stepping never produces them.
constexpr std::uint8_t kPortNone = 127;
constexpr std::uint8_t kPortTypeLast = 44;
// A port entry is shown while the header holds its first 11 bytes.
constexpr std::size_t kPortShownBytes = 11;
constexpr std::uint32_t kRobberyStep = 10;
constexpr std::uint32_t kOffsetStep = 10;
// Flag i has toggle id 7400 + i and text 1267 + i. The count also bounds the ids that
// other_pages_command takes for these flags.
constexpr std::uint32_t kRestrictionCount = 22;

// A port entry's field, at the entry's start plus its offset.
template <typename T>
formats::Field<HeaderBlock, T> port_field(std::uint32_t entry, std::size_t offset) {
    return {HeaderBlock::option_entry[entry].at + offset};
}

// The quantity level of a port entry as a whole number; 0 beyond the block.
std::int64_t port_level(const formats::Map& map, std::uint32_t entry) {
    const float level = sim::header_block(map).get_or_zero(
        port_field<float>(entry, HeaderBlock::option_entry_level));
    // The level is stored as a float. Converting NaN, infinity or a number too large for the
    // integer is undefined in C++, hence this check and the clamp before the cast. Truncation
    // drops the fraction: 12.9 gives 12 and -0.5 gives 0.
    if (!std::isfinite(level)) return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(level, -1e9f, 1e9f)));
}

bool port_shown(const formats::Map& map, std::uint32_t entry) {
    return map.header.size() >= HeaderBlock::option_entry[entry].at + kPortShownBytes;
}

// A supplied or demanded type by name: None, "#" and the number for a type
// past the table (or without the tables), else its classic name.
std::string port_type_name(const Lang& lang, const formats::DataImage* tables, std::uint8_t type) {
    // None has to be tested first, because 127 is above the last named type and would otherwise
    // read "#127".
    if (type == kPortNone) return lng_text(lang, 188, "None");
    if (type > kPortTypeLast || !tables) return "#" + std::to_string(type);
    const auto text = formats::Map::industry_name_id(*tables, type);
    return text ? lng_text(lang, *text, "?") : std::string("?");
}

// The next type of the cycle None, 0..44 (supplied) or 0..44 (demanded); a
// value outside the cycle counts as its first place.
std::uint8_t step_port_type(std::uint8_t current, bool supplied, int direction) {
    std::vector<std::uint8_t> cycle;
    if (supplied) cycle.push_back(kPortNone);
    for (std::uint8_t t = 0; t <= kPortTypeLast; ++t)
        cycle.push_back(t);
    const auto at = std::ranges::find(cycle, current);
    // A demanded byte of 127 is not in its cycle and so counts as place 0: a step forward gives
    // type 1, a step back type 44.
    const auto place = at == cycle.end() ? 0 : static_cast<std::ptrdiff_t>(at - cycle.begin());
    const auto n = static_cast<std::ptrdiff_t>(cycle.size());
    // In C++ the remainder of a negative number is negative or zero, so n is added before the
    // second remainder. Supplied None stepped back: place -1 becomes 45, which is type 44; type 44
    // stepped forward gives 46 % 46 = 0, None again.
    return cycle[static_cast<std::size_t>(((place + direction) % n + n) % n)];
}

void draw_economy_page(const App& app, const ModalLayout& layout, const formats::Map& map) {
    const Lang& lang = app.lang;
    // Both models share this byte: the industrial one in bits 0 to 2, the financial one in bits 3
    // to 5. A value of 17 gives 17 >> 3 = 2, Expert, for the financial model and 17 & 7 = 1,
    // Advanced, for the industrial one. Values 3 to 7 light no toggle.
    const std::uint8_t models = sim::trailer_block(map).get_or_zero(TrailerBlock::options);
    const std::array<std::string, 3> levels{tr(lang, "Basic"), tr(lang, "Advanced"),
                                            tr(lang, "Expert")};
    const struct {
        float y;
        std::string_view label;
        std::uint32_t first;
        unsigned shift;
    } rows[] = {{100, "Financial model", 7430, 3}, {136, "Industrial model", 7433, 0}};
    for (const auto& row : rows) {
        modal_label(layout, 20, row.y, 160, tr(lang, row.label), OPTIONS_NOTE_COLOR);
        for (std::uint32_t k = 0; k < levels.size(); ++k)
            modal_toggle(layout, 190 + 110 * static_cast<float>(k), row.y, 104, levels[k],
                         row.first + k, ((models >> row.shift) & 0x07) == k);
    }
}

void draw_industry_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window,
                        const formats::Map& map) {
    const Lang& lang = app.lang;
    modal_label(layout, 20, 100, 160, tr(lang, "Industry set"), OPTIONS_NOTE_COLOR);
    const std::uint8_t set = sim::header_block(map).get_or_zero(HeaderBlock::industry_set);
    modal_toggle(layout, 190, 100, 190, tr(lang, "Original industries"), 7436, set == 0);
    modal_toggle(layout, 390, 100, 190, tr(lang, "Expansion industries"), 7437, set == 1);
    draw_industry_weightings(app, layout, window);
}

void draw_restrictions_page(const App& app, const ModalLayout& layout, const formats::Map& map) {
    const float c = (layout.width / layout.scale - 40) / 2;
    const auto state = sim::state_block(map);
    // Flags fill two columns row by row. Flag 5 goes right (5 % 2 = 1) in the third row (5 / 2 =
    // 2, y = 156) with id 7405 and text 1272; the division must stay an integer one for the pairs
    // to share a row.
    for (std::uint32_t i = 0; i < kRestrictionCount; ++i)
        modal_toggle(layout, 20 + static_cast<float>(i % 2) * c,
                     100 + 28 * static_cast<float>(i / 2), c - 4, lng_text(app.lang, 1267 + i, ""),
                     7400 + i, state.get_or_zero(StateBlock::restriction_flags[i]) != 0);
}

// Handles ids 7880 to 7903 only, which its caller has to ensure: anything from 7888 up is taken
// for a type button without a further check, and a larger id would give an entry past the fourth.
bool port_command(formats::Map& map, std::uint32_t id, MapOptionsWindow& window) {
    // Two runs of four ids: 7880 to 7883 choose annual supply for entries 0 to 3, 7884 to 7887
    // manufactured supply. So 7886 gives 6 % 4 = entry 2, switched off. The edit buffer is dropped
    // so that the quantity field shows the map's value, not digits typed earlier.
    if (ui::id_in(id, 7880, 7887)) {
        map.set_opt_entry_enabled((id - 7880) % 4, id < 7884);
        window.edit_buffer.reset();
        return true;
    }
    const bool supplied = id < 7896;
    // Each entry has a pair of ids, back then forward. 7893 is a supplied button with n = 5: entry
    // 2, direction 1. 7898 is a demanded one with n = 2: entry 1, direction -1.
    const std::uint32_t n = id - (supplied ? 7888 : 7896);
    const std::uint32_t entry = n / 2;
    const int direction = n % 2 == 0 ? -1 : 1;
    const std::size_t offset =
        supplied ? HeaderBlock::option_entry_mode : HeaderBlock::option_entry_kind;
    const std::uint8_t now =
        sim::header_block(map).get_or_zero(port_field<std::uint8_t>(entry, offset));
    const std::uint8_t next = step_port_type(now, supplied, direction);
    if (supplied)
        map.set_opt_entry_mode(entry, next);
    else
        map.set_opt_entry_kind(entry, next);
    return true;
}

}  // namespace

void draw_industry_weightings(const App& app, const ModalLayout& layout,
                              const MapOptionsWindow& window) {
    const formats::Map* map = options_map(app);
    const formats::DataImage* tables = options_tables(app);
    if (!map || !tables) return;
    const Lang& lang = app.lang;
    modal_label(layout, 20, 140, 500, lng_text(lang, 464, "Industry Weightings"),
                OPTIONS_HEADING_COLOR);
    std::vector<std::string> rows = building_type_rows(*map, *tables, lang);
    // Counted before the list takes the rows over by move; after that `rows` may be empty.
    const std::size_t count = rows.size();
    const std::size_t selected = static_cast<std::size_t>(
        std::min<std::uint64_t>(window.selected_building_type, formats::OPTION_BUILDING_TYPES - 1));
    modal_list(layout, 20, 170, 400, 400, std::move(rows), selected, 7981);
    if (count > 0) {
        // A short header lists fewer rows than there are types, so the selection is held to the
        // last row listed; the test on `count` keeps count - 1 from wrapping around at zero.
        const std::uint32_t type = static_cast<std::uint32_t>(std::min(selected, count - 1));
        modal_toggle(layout, 440, 170, 320,
                     lng_text(lang, 509, "Allow this building type for this map"), 7980,
                     map->industry_weight_entry(*tables, type).allowed == 1);
    }
    options_note(layout, 440, 204, 320, 26,
                 std::to_string(map->allowed_industry_count()) + " " + tr(lang, "types allowed"),
                 OPTIONS_NOTE_COLOR, false);
}

std::vector<std::string> building_type_rows(const formats::Map& map,
                                            const formats::DataImage& tables, const Lang& lang) {
    std::vector<std::string> rows;
    // Row number and building type must stay the same number, because the list selection is used
    // as the type. That is why a header that ends early stops the loop instead of skipping a row.
    // Type t has its weights in row t + 1.
    for (std::uint32_t t = 0; t < formats::OPTION_BUILDING_TYPES; ++t) {
        // The row's 9 bytes: its flag, weight and class word.
        if (map.header.size() < HeaderBlock::weight_row_flag[t + 1].at + 9) break;
        const formats::IndustryWeightEntry e = map.industry_weight_entry(tables, t);
        std::string row = lng_text(lang, e.name_id, "?");
        // Anything but exactly 1 counts as disabled, the same test the toggle beside the list
        // uses. A disabled row reads as its name, then the disabled mark, then the group in
        // brackets.
        if (e.allowed != 1) row += lng_text(lang, 478, " (disabled)");
        row += "   [" + lng_text(lang, e.group_id, "?") + "]";
        rows.push_back(std::move(row));
    }
    return rows;
}

void draw_ports_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window) {
    const formats::Map* map = options_map(app);
    const GameSession* g = app.game();
    if (!map || !g) return;
    const Lang& lang = app.lang;
    const formats::DataImage* tables = options_tables(app);
    modal_label(layout, 20, 88, 700, lng_text(lang, 510, "Cargos Supplied and Demanded in Ports"),
                OPTIONS_HEADING_COLOR);
    std::string quantity = lng_text(lang, 515, "Quantity\nper year");
    std::ranges::replace(quantity, '\n', ' ');
    const auto header = sim::header_block(*map);
    for (std::uint32_t e = 0; e < formats::PORT_ENTRY_COUNT; ++e) {
        if (!port_shown(*map, e)) break;
        // Entry 2 shows how the numbers run: y = 328, supply toggles 7882 and 7886, quantity field
        // 42, supplied buttons 7892 and 7893, demanded buttons 7900 and 7901. port_command undoes
        // the same sums.
        const float y = 120 + 104 * static_cast<float>(e);
        const bool annual = header.get_or_zero(HeaderBlock::option_entry[e]) != 0;
        modal_toggle(layout, 20, y, 180, lng_text(lang, 511, "Annual supply"), 7880 + e, annual);
        modal_toggle(layout, 206, y, 180, lng_text(lang, 513, "Manufactured supply"), 7884 + e,
                     !annual);
        modal_label(layout, 400, y, 190, quantity, OPTIONS_NOTE_COLOR);
        modal_text_field(layout, 596, y, 60, options_field_text(*g, window, 40 + e), 40 + e);
        const std::uint8_t supplied =
            header.get_or_zero(port_field<std::uint8_t>(e, HeaderBlock::option_entry_mode));
        modal_label(layout, 20, y + 34, 120, lng_text(lang, 2308, "Supplied"), OPTIONS_NOTE_COLOR);
        modal_button(layout, 140, y + 34, 36, "<", 7888 + 2 * e);
        modal_label(layout, 184, y + 34, 440, port_type_name(lang, tables, supplied),
                    OPTIONS_VALUE_COLOR);
        modal_button(layout, 628, y + 34, 36, ">", 7889 + 2 * e);
        modal_label(layout, 20, y + 68, 120, lng_text(lang, 193, "Demanded"), OPTIONS_NOTE_COLOR);
        // An entry with annual supply demands nothing, so None is shown without buttons and the
        // loop moves on; the stored demanded type is not looked at.
        if (annual) {
            modal_label(layout, 184, y + 68, 440, lng_text(lang, 188, "None"), OPTIONS_NOTE_COLOR);
            continue;
        }
        const std::uint8_t demanded =
            header.get_or_zero(port_field<std::uint8_t>(e, HeaderBlock::option_entry_kind));
        modal_button(layout, 140, y + 68, 36, "<", 7896 + 2 * e);
        modal_label(layout, 184, y + 68, 440, port_type_name(lang, tables, demanded),
                    OPTIONS_VALUE_COLOR);
        modal_button(layout, 628, y + 68, 36, ">", 7897 + 2 * e);
    }
}

void draw_robbers_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window) {
    const GameSession* g = app.game();
    if (!options_map(app) || !g) return;
    const Lang& lang = app.lang;
    modal_label(layout, 20, 100, 250, lng_text(lang, 2299, "Overall Robbery Level"),
                OPTIONS_HEADING_COLOR);
    modal_button(layout, 280, 100, 44, "-10", 7905);
    modal_text_field(layout, 330, 100, 70, options_field_text(*g, window, 38), 38);
    modal_button(layout, 406, 100, 44, "+10", 7906);
    options_note(layout, 20, 132, 720, 52,
                 lng_text(lang, 2300,
                          "Sets the overall level at which robberies occur.  The Wexley Dunmoor "
                          "era (circa 1875) would be a level of about 200.  Low level early 1900s "
                          "robbery would be about a 30."),
                 OPTIONS_NOTE_COLOR, true);
    options_note(layout, 20, 190, 720, 48,
                 lng_text(lang, 2302,
                          "Enter the name of a robber.  If left blank, this robber will not be "
                          "used in the scenario.  If no names are entered, generic names will be "
                          "used."),
                 OPTIONS_NOTE_COLOR, true);
    const std::string robber = lng_text(lang, 2301, "Robber #%1");
    // Names use fields 30 to 33 and years 34 to 37, so the numbering has room for four robbers; a
    // fifth name would take the first year's field.
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(StateBlock::robber_entries); ++r) {
        const float y = 240 + 40 * static_cast<float>(r);
        modal_label(layout, 20, y, 130, fill_placeholders(robber, {std::to_string(r + 1)}),
                    OPTIONS_NOTE_COLOR);
        // A name is drawn straight from the map because options_store_field writes it whatever it
        // holds. The year goes through options_field_text, since a year outside the robbers' range
        // is not stored and stays in the field alone.
        modal_text_field(layout, 160, y, 300, options_stored_text(*g, window, 30 + r), 30 + r);
        modal_label(layout, 480, y, 120, lng_text(lang, 2303, "Begin Year"), OPTIONS_NOTE_COLOR);
        modal_text_field(layout, 610, y, 80, options_field_text(*g, window, 34 + r), 34 + r);
    }
}

void draw_special_restrictions_page(const App& app, const ModalLayout& layout,
                                    const MapOptionsWindow& window) {
    const formats::Map* map = options_map(app);
    const GameSession* g = app.game();
    if (!map || !g) return;
    const Lang& lang = app.lang;
    modal_label(layout, 20, 94, 200, lng_text(lang, 3329, "Start offset days"), OPTIONS_NOTE_COLOR);
    modal_button(layout, 230, 94, 44, "-10", 7960);
    modal_text_field(layout, 280, 94, 70, options_field_text(*g, window, 46), 46);
    modal_button(layout, 356, 94, 44, "+10", 7961);
    options_note(layout, 20, 122, 740, 48,
                 lng_text(lang, 3330, "Offset, in days, to start of this scenario."),
                 OPTIONS_NOTE_COLOR, true);
    const auto header = sim::header_block(*map);
    // The row's position in the table gives its id, and other_pages_command finds the header byte
    // through the same position. Ids 7950 to 7959 leave room for ten rows; 7960 is already the -10
    // button.
    for (std::uint32_t r = 0; r < SPECIAL_RESTRICTION_ROWS.size(); ++r) {
        const SpecialRestrictionRow& row = SPECIAL_RESTRICTION_ROWS[r];
        const float y = 178 + 40 * static_cast<float>(r);
        modal_toggle(layout, 20, y, 260, lng_text(lang, row.label, "?"), 7950 + r,
                     header.get_or_zero(row.header_byte) != 0);
        options_note(layout, 296, y - 4, 464, 40, lng_text(lang, row.hint, ""), OPTIONS_NOTE_COLOR,
                     true);
    }
}

void draw_regional_page(const App& app, const ModalLayout& layout) {
    const formats::Map* map = options_map(app);
    if (!map) return;
    const Lang& lang = app.lang;
    const std::array<std::string, 3> levels{
        lng_text(lang, 2886, "High"), lng_text(lang, 2887, "Normal"), lng_text(lang, 2888, "Low")};
    // Draws three toggles for one setting, 0 High, 1 Normal and 2 Low; a larger value lights none
    // of them.
    const auto choices = [&](float y, std::uint32_t first, std::uint8_t chosen) {
        for (std::uint32_t k = 0; k < levels.size(); ++k)
            modal_toggle(layout, 230 + 120 * static_cast<float>(k), y, 112, levels[k], first + k,
                         chosen == k);
    };
    for (std::uint32_t r = 0; r < 3; ++r) {
        const float y = 100 + 64 * static_cast<float>(r);
        modal_label(layout, 20, y, 200, lng_text(lang, 2880 + r, "?"), OPTIONS_HEADING_COLOR);
        choices(y, 7962 + 3 * r, map->economy_setting_b(r));
        options_note(layout, 20, y + 28, 720, 30, lng_text(lang, 2883 + r, ""), OPTIONS_NOTE_COLOR,
                     true);
    }
    modal_label(layout, 20, 302, 200, lng_text(lang, 2889, "Passenger Traffic:"),
                OPTIONS_HEADING_COLOR);
    choices(302, 7971, map->economy_setting_a());
    options_note(layout, 20, 330, 720, 60, lng_text(lang, 2890, ""), OPTIONS_NOTE_COLOR, true);
}

void draw_computer_ai_page(const App& app, const ModalLayout& layout) {
    const formats::Map* map = options_map(app);
    if (!map) return;
    const Lang& lang = app.lang;
    modal_label(layout, 20, 100, 700, lng_text(lang, 3408, "Track Expansion"),
                OPTIONS_HEADING_COLOR);
    modal_label(layout, 20, 364, 700, lng_text(lang, 3409, "Dividend Payout / Stock Buyback"),
                OPTIONS_HEADING_COLOR);
    // The two groups count in opposite directions: track expansion runs 2, 1, 0 down the page, the
    // dividend policy 0, 1, 2. The stores in other_pages_command follow the same directions, so a
    // row cannot be moved here alone.
    const struct {
        float y;
        std::uint32_t text, hint, id;
        bool selected;
    } choices[] = {
        {134, 3395, 3403, 7974, map->track_expansion() == 2},
        {204, 3396, 3402, 7975, map->track_expansion() == 1},
        {274, 3397, 3401, 7976, map->track_expansion() == 0},
        {398, 3398, 3404, 7977, map->dividend_policy() == 0},
        {468, 3399, 3405, 7978, map->dividend_policy() == 1},
        {538, 3400, 3406, 7979, map->dividend_policy() == 2},
    };
    for (const auto& c : choices) {
        modal_toggle(layout, 20, c.y, 200, lng_text(lang, c.text, "?"), c.id, c.selected);
        options_note(layout, 236, c.y - 2, 520, 60, lng_text(lang, c.hint, ""), OPTIONS_NOTE_COLOR,
                     true);
    }
}

// Checks the map once for the pages that take it by reference; the others fetch it themselves. A
// page not named here draws nothing.
void draw_later_page(const App& app, const ModalLayout& layout, const MapOptionsWindow& window) {
    const formats::Map* map = options_map(app);
    if (!map) return;
    switch (window.page) {
        case MapOptionsPage::Economy:
            draw_economy_page(app, layout, *map);
            break;
        case MapOptionsPage::Industry:
            draw_industry_page(app, layout, window, *map);
            break;
        case MapOptionsPage::Restrictions:
            draw_restrictions_page(app, layout, *map);
            break;
        case MapOptionsPage::Ports:
            draw_ports_page(app, layout, window);
            break;
        case MapOptionsPage::Robbers:
            draw_robbers_page(app, layout, window);
            break;
        case MapOptionsPage::SpecialRestrictions:
            draw_special_restrictions_page(app, layout, window);
            break;
        case MapOptionsPage::Regional:
            draw_regional_page(app, layout);
            break;
        case MapOptionsPage::ComputerAI:
            draw_computer_ai_page(app, layout);
            break;
        default:
            break;
    }
}

// Reads with the same field numbers that options_store_field writes: 30 to 33 names, 34 to 37
// years, 38 robbery level, 39 cash, 40 to 43 port quantities, 46 start offset. An unknown number,
// or a session without a simulation, gives an empty text.
std::string options_stored_text(const GameSession& g, const MapOptionsWindow& window,
                                std::uint32_t field) {
    if (!g.world.sim) return {};
    const formats::Map& map = g.world.sim->map;
    if (field >= 30 && field <= 33) {
        const auto robber = map.robber_entry(field - 30);
        return robber ? robber->name : std::string();
    }
    if (field >= 34 && field <= 37) {
        // Year 0 means that none is set and shows as an empty field, not as "0".
        const auto robber = map.robber_entry(field - 34);
        return robber && robber->year != 0 ? std::to_string(robber->year) : std::string();
    }
    if (field == 38) return std::to_string(map.robbery_level());
    if (field == 39) return players_cash_text(g, window);
    if (field >= 40 && field <= 43) return std::to_string(port_level(map, field - 40));
    if (field == 46) return std::to_string(map.start_offset_days());
    return {};
}

// Typed text goes into the map under the limits of each field: too large a robbery level, quantity
// or offset is stored as its maximum, while a year out of range changes nothing. Emptying a year
// stores 0, which options_stored_text shows as empty again.
void options_store_field(GameSession& g, const MapOptionsWindow& window, std::uint32_t field,
                         std::string_view text) {
    if (!g.world.sim) return;
    formats::Map& map = g.world.sim->map;
    const std::uint64_t value = options_digits_value(text);
    if (field >= 30 && field <= 33) {
        map.set_robber_name(field - 30, text);
    } else if (field >= 34 && field <= 37) {
        // A year is kept only once it is a whole year of the robbers' range;
        // until then the digits stay in the field alone.
        if (text.empty())
            map.set_robber_year(field - 34, 0);
        else if (value >= formats::ROBBER_YEAR_MIN && value <= formats::ROBBER_YEAR_MAX)
            map.set_robber_year(field - 34, static_cast<std::uint32_t>(value));
    } else if (field == 38) {
        // The limit is applied to the 64-bit value before the cast; cast first, 4294967297 would
        // become 1 and pass.
        map.set_robbery_level(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(value, formats::ROBBERY_LEVEL_MAX)));
    } else if (field == 39) {
        players_store_cash(g, window, text);
    } else if (field >= 40 && field <= 43) {
        // Clearing the field leaves the quantity as it was, so that it is not overwritten before a
        // new number is typed. A text of 250 is stored as 99.
        if (!text.empty())
            map.set_opt_entry_level(field - 40,
                                    static_cast<std::int32_t>(std::min<std::uint64_t>(value, 99)));
    } else if (field == 46) {
        map.set_start_offset_days(static_cast<std::uint32_t>(
            std::min<std::uint64_t>(value, formats::START_OFFSET_DAYS_MAX)));
    }
}

// Returns whether the id belongs to these pages, and reports in `changed` whether the map was
// altered. An id in the known ranges with no branch of its own, such as 7425 or 7904, returns true
// and leaves `changed` untouched, so the caller must have set it beforehand.
bool other_pages_command(App& app, std::uint32_t id, MapOptionsWindow& window, bool& changed) {
    formats::Map* map = options_map(app);
    const bool known =
        ui::id_in(id, 7400, 7437) || ui::id_in(id, 7880, 7906) || ui::id_in(id, 7950, 7980);
    if (!known) return false;
    if (!map) return true;
    const auto header = sim::header_block(*map);
    const auto state = sim::state_block(*map);
    if (ui::id_in(id, 7400, 7400 + kRestrictionCount - 1)) {
        changed = options_toggle_byte(state, StateBlock::restriction_flags[id - 7400]);
    } else if (ui::id_in(id, 7430, 7432)) {
        map->set_financial_model(id - 7430);
        changed = true;
    } else if (ui::id_in(id, 7433, 7435)) {
        map->set_industrial_model(id - 7433);
        changed = true;
    } else if (ui::id_in(id, 7436, 7437)) {
        changed = options_set_byte(header, HeaderBlock::industry_set,
                                   static_cast<std::uint8_t>(id - 7436));
    } else if (ui::id_in(id, 7880, 7903)) {
        changed = port_command(*map, id, window);
    } else if (id == 7905 || id == 7906) {
        // The level is unsigned, so a step down from 10 or less must give 0 outright; 7 - 10 would
        // wrap to a huge number. 25 goes to 15, and a step up stops at the maximum.
        const std::uint32_t level = map->robbery_level();
        map->set_robbery_level(id == 7905
                                   ? (level > kRobberyStep ? level - kRobberyStep : 0)
                                   : std::min(level + kRobberyStep, formats::ROBBERY_LEVEL_MAX));
        // Digits typed earlier would otherwise hide the new level in field 38.
        window.edit_buffer.reset();
        // A state block too short to hold the level reports no change.
        changed = state.has(StateBlock::robbery_level);
    } else if (ui::id_in(id, 7950, 7959)) {
        changed = options_toggle_byte(header, SPECIAL_RESTRICTION_ROWS[id - 7950].header_byte);
    } else if (id == 7960 || id == 7961) {
        // The same stepping as the robbery level, kept between 0 and the longest offset: 5 days
        // less 10 gives 0. This field lies in the header, so the header decides what is reported.
        const std::uint32_t days = map->start_offset_days();
        map->set_start_offset_days(
            id == 7960 ? (days > kOffsetStep ? days - kOffsetStep : 0)
                       : std::min(days + kOffsetStep, formats::START_OFFSET_DAYS_MAX));
        window.edit_buffer.reset();
        changed = header.has(HeaderBlock::start_offset_days);
    } else if (ui::id_in(id, 7962, 7970)) {
        // Undoes the numbering of draw_regional_page: 7967 is 5 past the first id, so 5 / 3 = 1
        // picks the second setting and 5 % 3 = 2 stores Low.
        changed = options_set_byte(header, HeaderBlock::economy_b((id - 7962) / 3),
                                   static_cast<std::uint8_t>((id - 7962) % 3));
    } else if (ui::id_in(id, 7971, 7973)) {
        changed =
            options_set_byte(header, HeaderBlock::economy_a, static_cast<std::uint8_t>(id - 7971));
    } else if (ui::id_in(id, 7974, 7976)) {
        // Counted down from 7976, as the page lists this setting with its highest value first:
        // 7974 stores 2 and 7976 stores 0.
        changed = options_set_byte(header, HeaderBlock::track_expansion,
                                   static_cast<std::uint8_t>(7976 - id));
    } else if (ui::id_in(id, 7977, 7979)) {
        changed = options_set_byte(header, HeaderBlock::dividend_policy,
                                   static_cast<std::uint8_t>(id - 7977));
    } else if (id == 7980) {
        // Uses the same upper limit as draw_industry_weightings, so a selection past the last type
        // acts on the last one.
        const auto type = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            window.selected_building_type, formats::OPTION_BUILDING_TYPES - 1));
        map->toggle_industry_allowed(type);
        changed = true;
    }
    return true;
}

}  // namespace kelbo::game
