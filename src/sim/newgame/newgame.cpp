/*
 * Turns a freshly loaded map into the first moment of a new game. newgame_setup runs numbered
 * steps, some from the helpers here and some from other modules, and they work on the shared
 * sim.map, world.clock and world.seed_word. The order matters: players are settled first, the
 * start date sets the clock that later steps read, and the steps that draw random numbers advance
 * one common seed. NewGameSetup::from_map prepares the setup record from the same map beforehand.
 * Options, start year and player entries are read from the trailer inside sim.map, so the chosen
 * values must be there before newgame_setup is called.
 */
#include "sim/newgame/newgame.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "formats/exe/image_addresses.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/text/latin1.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/fincmd/liquidate.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/newgame/newgame_start.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/trigger.hpp"
#include "sim/tick/week.hpp"
#include "sim/towns/town.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using formats::HeaderBlock;
using formats::StateBlock;
using formats::TrailerBlock;
using Person = PersonRecord;

// The persona table of the classic data image: 35-byte rows.
constexpr std::uint32_t PERSONA_BYTE_VA = formats::PERSONA_ROW_VA;
// Addresses of the field in row 0; persona_va adds the rows.
constexpr std::uint32_t PERSONA_NAME_VA = formats::PERSONA_ROW_VA + formats::PERSONA_NAME_TEXT;
constexpr std::uint32_t PERSONA_BIOGRAPHY_VA =
    formats::PERSONA_ROW_VA + formats::PERSONA_DESCRIPTION_TEXT;
// Scale of the town growth value of the state block.
// First year of each of the 53 building types, 39-byte rows.
constexpr std::uint32_t TYPE_FIRST_YEAR_VA = 0x535C44;
constexpr std::uint32_t TYPE_ROW_LEN = 39;

// newgame_setup checks this length once, and the steps after it write state fields without asking
// again.
constexpr std::size_t STATE_MIN_LEN = 657;
constexpr std::size_t PERSON_NAME_MAX = 30;
constexpr std::size_t BIOGRAPHY_MAX = 250;
// Player kinds below this value are human, the others are computer players.
constexpr std::uint8_t KIND_COMPUTER = 128;
constexpr std::uint8_t SLOWEST_RUNNING_SPEED = 3;
constexpr float BASE_INTEREST_START = 0.08f;
constexpr std::int32_t ECONOMY_START = 2;

// The persona table's row address of a field: a row past the image reads row 0.
std::uint32_t persona_va(const Sim& sim, std::uint32_t base, std::uint8_t persona,
                         std::uint32_t width) {
    // The whole field of `width` bytes must lie inside the image; otherwise the same field of row
    // 0 is used.
    const std::uint32_t va = base + formats::PERSONA_ROW_LEN * persona;
    if (sim.tables && va + width <= formats::DATA_IMAGE_END) return va;
    return base;
}

std::uint8_t persona_byte(const Sim& sim, std::uint8_t persona) {
    if (!sim.tables) return 0;
    return sim.tables->data_image.u8_at(persona_va(sim, PERSONA_BYTE_VA, persona, 1)).value_or(0);
}

// The persona text whose number the table row holds; empty when the table
// lacks the text or the row.
std::string_view persona_text(const Sim& sim, const formats::LngTable& texts, std::uint32_t base,
                              std::uint8_t persona) {
    // Takes two lookups: the persona row holds a 16-bit text number, and the text table turns that
    // number into the text.
    if (!sim.tables) return {};
    const auto number = sim.tables->data_image.u16_at(persona_va(sim, base, persona, 2));
    if (!number) return {};
    return texts.get(*number).value_or(std::string_view{});
}

// Clears the field and writes the text as Latin-1, cut to `limit` bytes.
void write_text(formats::MutableByteView field, std::string_view text, std::size_t limit) {
    // Clearing the whole field first keeps the tail of a longer old text from showing behind a
    // shorter new one.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    const formats::Bytes bytes = formats::string_to_latin1(text, std::min(limit, field.size()));
    std::copy(bytes.begin(), bytes.end(), field.begin());
}

void players(Sim& sim, World& world, const NewGameSetup& setup) {
    const auto trailer = trailer_block(sim.map);
    const auto roster = state_roster_persons(sim.map.state, 0, state_person_count(sim.map.state));
    // Roster position i belongs to the trailer's player entry i. The loop counts down and its test
    // works with an unsigned index: three persons give 2, 1, 0 and an empty roster gives no pass.
    for (std::size_t i = roster.size(); i-- > 0;) {
        // Persons beyond the trailer's entries stay as the map has them. The loop goes on instead
        // of stopping, since the high positions come first.
        if (i >= TrailerBlock::player_entries) continue;
        const std::uint64_t id = roster[i];
        if (!find_record<Person>(sim.map, id)) continue;
        const auto person = static_cast<std::int32_t>(id);
        // Bit 0 of the flags tells whether the entry takes part; a person without it is removed
        // from the game.
        if ((trailer.get(TrailerBlock::player_flags[i]) & 1) == 0) {
            player_remove(sim, world.clock, person);
        } else {
            const std::uint8_t kind = trailer.get(TrailerBlock::player_kind[i]);
            const std::uint8_t persona = trailer.get(TrailerBlock::player_persona[i]);
            const bool human = kind < KIND_COMPUTER;
            const auto p = *find_record_mut<Person>(sim.map, id);
            p.set(Person::human, human ? 1 : 0);
            p.set(Person::net_id, human ? 0 : -1);
            // persona_copy receives the byte that the persona table holds for this row, while
            // persona receives the row number itself.
            p.set(Person::persona_copy, persona_byte(sim, persona));
            p.set(Person::persona, persona);
            if (setup.texts) {
                write_text(p.run_mut(Person::name),
                           persona_text(sim, *setup.texts, PERSONA_NAME_VA, persona),
                           PERSON_NAME_MAX);
                write_text(p.run_mut(Person::biography),
                           persona_text(sim, *setup.texts, PERSONA_BIOGRAPHY_VA, persona),
                           BIOGRAPHY_MAX);
                p.set(Person::biography_end, 0);
            } else {
                note_deviation(sim.deviation_notes, "player_persona_texts",
                               "0x473590: persona name and biography from default2.lng (no LNG "
                               "given)",
                               "the map's persona names and biographies kept");
            }
            p.set(Person::found_count, 0);
        }
        // The record is looked up again because player_remove may have taken it out of the pool;
        // the variables are cleared only for a person who is still there.
        if (const auto p = find_record_mut<Person>(sim.map, id))
            for (std::size_t k = 0; k < 4; ++k)
                p->set(Person::variables[k], 0);
    }
}

void options(formats::Map& map, std::uint8_t o) {
    const auto st = state_block(map);
    // Only a set bit 6 is written. With the bit clear the header keeps the value it already had.
    if ((o & 0x40) && map.header.size() > HeaderBlock::no_lot_expiry.at)
        header_block(map).set(HeaderBlock::no_lot_expiry, 1);
    // Bits 3 to 5 hold the investor setting and bits 0 to 2 the level. Options of 0x5A give
    // investors 3 and level 2, with bit 6 set: margin_trading, invest_others and option_bytes[4]
    // become 1, industry_trade_mode 2 and level_zero 0.
    const std::uint8_t investors = (o >> 3) & 7, level = o & 7;
    st.set(StateBlock::margin_trading, investors >= 2 ? 1 : 0);
    st.set(StateBlock::invest_others, investors != 0 ? 1 : 0);
    st.set(StateBlock::industry_trade_mode, level);
    st.set(StateBlock::option_bytes[4], level >= 2 ? 1 : 0);
    st.set(StateBlock::level_zero, level == 0 ? 1 : 0);
    st.set(StateBlock::robbery_level_now,
           static_cast<std::int16_t>(st.get(StateBlock::robbery_level) & 0xFFFF));
    // These two copy values set a few lines above, so they have to come after them.
    st.set(StateBlock::short_selling, st.get(StateBlock::margin_trading));
    st.set(StateBlock::chairman_challenges, st.get(StateBlock::invest_others));
}

// Runs from start_date and once more at the end of newgame_setup, which covers a map whose start
// year is 0 and for which start_date is skipped.
void set_engine_flags(Sim& sim, std::int32_t year, std::int32_t month) {
    const auto st = state_block(sim.map);
    for (std::int32_t e = 0; e < ENGINE_COUNT; ++e)
        st.set(StateBlock::engine_on_offer[static_cast<std::size_t>(e)],
               engine_available(sim, e, year, month) ? 1 : 0);
}

// The start date and the values dated by it.
void start_date(Sim& sim, World& world, std::uint16_t year) {
    formats::Map& map = sim.map;
    const auto st = state_block(map);
    // Month and day count from 1, so one is taken off each. Year 1900, month 3, day 1, 8:30 is
    // 1900 years, two months, no days and 510 minutes. The sum is made in 64 bits so that it
    // cannot overflow before the clamp.
    const std::int64_t t64 =
        std::int64_t{year} * formats::MINUTES_PER_YEAR +
        (std::int64_t{st.get(StateBlock::start_month)} - 1) * formats::MINUTES_PER_MONTH +
        (std::int64_t{st.get(StateBlock::start_day)} - 1) * formats::MINUTES_PER_DAY +
        std::int64_t{st.get(StateBlock::start_hour)} * 60 + st.get(StateBlock::start_minute);
    const auto start = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(t64, 0, std::numeric_limits<std::int32_t>::max()));
    // The clock is set before dated_start_values runs, because that function opens its train view
    // at world.clock.
    world.clock = start;
    write_date_copies(map, start);
    // Without the tables the scale is 0, and so is the growth value.
    const double scale =
        sim.tables ? sim.tables->data_image.f64_at(formats::MANAGER_PERCENT_VA).value_or(0.0) : 0.0;
    st.set(StateBlock::town_growth_scale,
           static_cast<float>(
               scale * static_cast<double>(header_block(map).get(HeaderBlock::growth_base))));
    const GameDate d = minutes_to_date(start);
    // Four copies of the date get the same value. One of them is the start date that the minute
    // count above was read from, so this rewrite must come after that calculation.
    for (const auto& [y, mo, dd, h, mi] :
         {std::tuple{StateBlock::year, StateBlock::month, StateBlock::day, StateBlock::hour,
                     StateBlock::minute},
          std::tuple{StateBlock::date_b_year, StateBlock::date_b_month, StateBlock::date_b_day,
                     StateBlock::date_b_hour, StateBlock::date_b_minute},
          std::tuple{StateBlock::start_year, StateBlock::start_month, StateBlock::start_day,
                     StateBlock::start_hour, StateBlock::start_minute},
          std::tuple{StateBlock::economy_year, StateBlock::economy_month, StateBlock::economy_day,
                     StateBlock::economy_hour, StateBlock::economy_minute}}) {
        st.set(y, d.year);
        st.set(mo, d.month);
        st.set(dd, d.day);
        st.set(h, d.hour);
        st.set(mi, d.minute);
    }
    st.set(StateBlock::economy_pressure, 0);
    st.set(StateBlock::message_flag, 0);
    st.set(StateBlock::word_4, 0);
    st.set(StateBlock::word_8, 0);
    st.set(StateBlock::base_interest, BASE_INTEREST_START);
    st.set(StateBlock::economy_state, ECONOMY_START);
    st.set(StateBlock::economy_indicator, 0);
    st.set(StateBlock::town_step_minute, start);
    dated_start_values(sim, world, year, start);
    set_engine_flags(sim, year, d.month);
    for (std::size_t k = 0; k < StateBlock::first_of_type_count; ++k) {
        // Type k reads its first year 39 * k bytes into the table, so type 2 reads at 0x535C92.
        // Without tables the first year is 0 and every type counts as already introduced.
        const std::int32_t first =
            sim.tables
                ? formats::i32_at(sim.tables->data_image,
                                  TYPE_FIRST_YEAR_VA + TYPE_ROW_LEN * static_cast<std::uint32_t>(k))
                : 0;
        st.set(StateBlock::first_of_type[k], year >= first ? 1 : 0);
    }
}

}  // namespace

NewGameSetup NewGameSetup::from_map(const formats::Map& map, formats::Bytes name,
                                    std::uint8_t campaign, std::int32_t seed) {
    NewGameSetup s;
    s.trailer = map.trailer;
    const std::size_t base = map.layout.header_base;
    // A header too short for the block leaves header_block empty, and newgame_setup then refuses
    // the setup. The persona texts are not filled in here either, so unless the caller sets them
    // the map's own names stay.
    if (map.header.size() >= base + NEW_GAME_HEADER_BLOCK_LEN)
        s.header_block.assign(
            map.header.begin() + static_cast<std::ptrdiff_t>(base),
            map.header.begin() + static_cast<std::ptrdiff_t>(base + NEW_GAME_HEADER_BLOCK_LEN));
    s.name = std::move(name);
    s.seed = seed;
    s.campaign = campaign;
    return s;
}

void newgame_setup(Sim& sim, World& world, const NewGameSetup& setup) {
    formats::Map& map = sim.map;
    // All checks come before the first write, so a refused setup leaves no half-prepared map.
    if (map.state.size() < STATE_MIN_LEN || map.trailer.size() < TrailerBlock::size ||
        setup.header_block.size() != NEW_GAME_HEADER_BLOCK_LEN)
        return;
    // 1. Players.
    players(sim, world, setup);
    // 2, 3. Rights and cleared counters.
    company_rights_start(sim);
    territory_station_start(sim);
    // 4. The header bytes chosen in the front end.
    const std::size_t base = map.layout.header_base;
    // This copy comes before options() and the game name, which write header fields of their own
    // that a later copy could overwrite.
    if (map.header.size() >= base + NEW_GAME_HEADER_BLOCK_LEN)
        std::copy(setup.header_block.begin(), setup.header_block.end(),
                  map.header.begin() + static_cast<std::ptrdiff_t>(base));
    // 5. Speed: a paused or slow game starts at the slowest running speed.
    const auto st = state_block(map);
    // The speed is kept in four places, which are changed together. A speed of 0 becomes 3 in all
    // of them, while a speed of 5 is left alone.
    if (st.get(StateBlock::game_speed) <= 2) {
        st.set(StateBlock::game_speed, SLOWEST_RUNNING_SPEED);
        map.game_speed = SLOWEST_RUNNING_SPEED;
        world.speed = SLOWEST_RUNNING_SPEED;
        world.saved_speed = SLOWEST_RUNNING_SPEED;
    }
    // 6. Options.
    const std::uint8_t o = trailer_block(map).get(TrailerBlock::options);
    options(map, o);
    // 7. Start date.
    if (const std::uint16_t year = trailer_block(map).get(TrailerBlock::start_year); year != 0)
        start_date(sim, world, year);
    // 8. Extents.
    place_extents(sim);
    territory_tile_counts(sim);
    // 9. The towns' first year and the first week end.
    town_year_step(sim, world, true);
    sim_week_end(sim, world);
    // 10.
    for (const std::uint64_t id : pool_ids(map.pool(CompanyRecord::pool)))
        if (const auto c = find_record_mut<CompanyRecord>(map, id))
            c->set(CompanyRecord::revenue_factor, 1.0f);
    // 11. Person values with random draws.
    person_random_start(sim, world, o);
    // 12.
    {
        const auto cleared = state_block(map).run_mut(StateBlock::cleared_505);
        std::fill(cleared.begin(), cleared.end(), std::uint8_t{0});
    }
    // 13. Robbers: a gang with a name of two characters or more is active.
    for (std::size_t n = 0; n < StateBlock::robber_entries; ++n) {
        const auto sb = state_block(map);
        const std::size_t len = formats::until_nul(sb.run(StateBlock::robber_name(n))).size();
        // The two low bits are rebuilt and the others kept: a kind of 7 becomes 6 with a name of
        // two or more characters, and 4 with a shorter one.
        std::uint8_t flags = sb.get(StateBlock::robber_kind[n]) & static_cast<std::uint8_t>(~3u);
        if (len >= 2) flags |= 2;
        sb.set(StateBlock::robber_kind[n], flags);
    }
    // 14. The game's name.
    {
        const std::size_t len = std::min(setup.name.size(), HeaderBlock::game_name_max);
        // The strict comparison leaves room for the closing NUL after the name; a header too short
        // for both keeps its old name.
        if (map.header.size() > HeaderBlock::game_name.at + len) {
            const auto field = header_block(map).run_mut(HeaderBlock::game_name);
            std::copy_n(setup.name.begin(), len, field.begin());
            field[len] = 0;
        }
    }
    // 15.
    state_block(map).set(StateBlock::session_flag, 0);
    // 16. The opening triggers: briefing, start of year, start of month.
    event_fire_trigger(sim, world, static_cast<std::uint8_t>(TriggerKind::Briefing));
    event_fire_trigger(sim, world, static_cast<std::uint8_t>(TriggerKind::StartOfYear));
    event_fire_trigger(sim, world, static_cast<std::uint8_t>(TriggerKind::StartOfMonth));
    // 17. The engines on offer at the clock's date.
    set_engine_flags(sim, world.clock / formats::MINUTES_PER_YEAR,
                     (world.clock % formats::MINUTES_PER_YEAR) / formats::MINUTES_PER_MONTH + 1);
    // 18.
    header_block(map).set(HeaderBlock::session_source, setup.campaign);
    // 19.
    if (sim.shade_dirty) {
        // The rectangle is copied out first, because the reset destroys the value it is read from.
        const TileRect r = *sim.shade_dirty;
        sim.shade_dirty.reset();
        shade_rect(map, r.x0, r.y0, r.x1, r.y1);
    }
}

}  // namespace kelbo::sim
