/*
 * Builds the test data for a map options window in three parts that have to agree. The map builder
 * turns a list of players into person records and a roster in the state block. The table writer
 * stores text ids in the data image, and the text writer supplies strings under those same ids.
 * The two share no constants for the id bases 1000 to 6000, so a base or a loop bound changed in
 * one must be changed in the other.
 */
#include "support/roster_maps.hpp"

#include <string>

#include "formats/exe/data_image.hpp"
#include "formats/exe/image_addresses.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/map/map_options.hpp"
#include "formats/record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::support {

namespace {

using P = sim::PersonRecord;

constexpr std::uint32_t kRosterSide = 16;
// Data image offsets of the tables the window reads beside the persona rows.
constexpr std::uint32_t kEngineRegionFlags = 32453;
// Bytes from one engine's flags to the next engine's.
constexpr std::uint32_t kEngineRow = 58;
constexpr std::uint32_t kBuildingNameId = 124464;
constexpr std::uint32_t kIndustryNameId = 124650;
constexpr std::uint32_t kClassNameId = 125072;

// The tables are known by their offset in the data image, while the writer is addressed by virtual
// address, so the image base is added.
std::uint32_t data_va(std::uint32_t offset) {
    return formats::DATA_IMAGE_BASE + offset;
}

}  // namespace

std::vector<RosterPlayer> roster_players(std::uint32_t count) {
    if (count == 3)
        return {{"Ada Ward", true, 0, 3, 100000.0, false},
                {"Ben Cole", false, 2, 7, 100000.0, true},
                {"Cy Hart", true, 1, 12, 100000.0, false}};
    std::vector<RosterPlayer> players;
    // Count 0 skips the loop and gives an empty roster. Personas cycle through 1 to 40: player
    // index 31 gets 32, and index 40 would start again at 1.
    for (std::uint32_t n = 0; n < count; ++n)
        players.push_back({"Player " + std::to_string(n + 1), n == 0,
                           static_cast<std::uint8_t>(n == 0 ? 0 : 2),
                           static_cast<std::uint8_t>(n % 40 + 1), 100000.0, n != 0});
    return players;
}

MapImageBuilder roster_map_builder(const std::vector<RosterPlayer>& players) {
    MapImageBuilder b(formats::MAP_VERSION_2348, kRosterSide, kRosterSide);
    b.name("Roster");
    // The clock is set to 1850 whole years of minutes so that it agrees with the date.
    b.date(1850, 1, 1).game_minutes(1850 * formats::MINUTES_PER_YEAR).game_speed(1);
    formats::RecordFaults faults;
    for (std::uint32_t k = 0; k < players.size(); ++k) {
        const RosterPlayer& p = players[k];
        formats::Bytes rec(b.read_length(formats::MapPool::Persons), 0);
        const formats::RecordSpan<P> r(rec, faults);
        r.set(P::person_id, k + 1);
        r.set(P::exists, 1);
        r.set(P::cash, p.cash);
        const formats::MutableByteView name = r.run_mut(P::name);
        // Stopping one byte short keeps the final zero of the field: a longer name is cut and
        // still ends in a terminator.
        for (std::size_t i = 0; i < p.name.size() && i + 1 < name.size(); ++i)
            name[i] = static_cast<std::uint8_t>(p.name[i]);
        r.set(P::persona, p.persona);
        r.set(P::optional, p.mandatory ? 0 : 1);
        // Each flag is cleared only by the opposite kind: kind 0 gives computer 0 and human 1,
        // kind 1 the reverse, and kind 2 sets both.
        r.set(P::computer_allowed, p.kind != 0 ? 1 : 0);
        r.set(P::human_allowed, p.kind != 1 ? 1 : 0);
        r.set(P::override_allowed, p.override_allowed ? 1 : 0);
        b.record(formats::MapPool::Persons, k + 1, rec);
    }
    // Writing the records does not list the persons; the roster needs its count and the slot ids
    // as well. Ids are k + 1 because the records above were stored from slot 1.
    b.poke_le<std::uint32_t>(MapBlock::state(), formats::StateBlock::person_count.at,
                             static_cast<std::uint32_t>(players.size()));
    for (std::uint32_t k = 0; k < players.size(); ++k)
        b.poke_le<std::uint16_t>(MapBlock::state(), formats::StateBlock::person_ids[k].at,
                                 static_cast<std::uint16_t>(k + 1));
    return b;
}

formats::Bytes roster_map(std::uint32_t count) {
    return roster_map_builder(roster_players(count)).build();
}

void write_option_tables(test::ClassicDataWriter& exe) {
    for (std::uint32_t n = 0; n <= formats::PERSONA_LAST; ++n) {
        // The loop includes row 0, so row 0 also gets a region and text ids.
        const std::uint32_t row = formats::PERSONA_ROW_VA + formats::PERSONA_ROW_LEN * n;
        exe.set_u8(row + 1, static_cast<std::uint8_t>(n % 3));
        exe.set_u16(row + formats::PERSONA_NAME_TEXT, static_cast<std::uint16_t>(1000 + n));
        exe.set_u16(row + formats::PERSONA_DESCRIPTION_TEXT, static_cast<std::uint16_t>(2000 + n));
    }
    for (std::uint32_t i = 0; i < 66; ++i) {
        // The three flag bytes follow different patterns so that the regions list different
        // engines: engine 6 has all three set, engine 41 none.
        const std::uint32_t flags = data_va(kEngineRegionFlags + kEngineRow * i);
        exe.set_u8(flags, i % 2 == 0 ? 1 : 0);
        exe.set_u8(flags + 1, i % 3 == 0 ? 1 : 0);
        exe.set_u8(flags + 2, i < 40 ? 1 : 0);
        // Name ids sit in a separate table of two-byte entries, hence the step of 2 instead of the
        // row length.
        exe.set_u16(data_va(formats::ENGINE_NAME_ID + 2 * i), static_cast<std::uint16_t>(3000 + i));
    }
    for (std::uint32_t t = 0; t < 53; ++t) {
        exe.set_u16(data_va(kBuildingNameId + 2 * t), static_cast<std::uint16_t>(4000 + t));
        exe.set_u16(data_va(kIndustryNameId + 2 * t), static_cast<std::uint16_t>(5000 + t));
    }
    for (std::uint32_t c = 0; c < 5; ++c)
        exe.set_u16(data_va(kClassNameId + 2 * c), static_cast<std::uint16_t>(6000 + c));
}

void write_option_texts(LngWriter& lng) {
    lng.entry(20, "Player");
    for (std::uint32_t n = 0; n <= formats::PERSONA_LAST; ++n) {
        lng.entry(1000 + n, "Persona " + std::to_string(n));
        lng.entry(2000 + n, "Bio " + std::to_string(n));
    }
    // Manager ids take every second number, 1456 to 1534, and end below the bios at 2000. The
    // table writer stores no ids for them.
    for (std::uint32_t i = 0; i < 40; ++i)
        lng.entry(1456 + 2 * i, "Manager " + std::to_string(i));
    for (std::uint32_t i = 0; i < 66; ++i)
        lng.entry(3000 + i, "Engine " + std::to_string(i));
    for (std::uint32_t t = 0; t < 53; ++t) {
        lng.entry(4000 + t, "Building " + std::to_string(t));
        lng.entry(5000 + t, "Industry " + std::to_string(t));
    }
    for (std::uint32_t c = 0; c < 5; ++c)
        lng.entry(6000 + c, "Class " + std::to_string(c));
}

}  // namespace kelbo::support
