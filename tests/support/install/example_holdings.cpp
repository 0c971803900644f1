/*
 * Fills a map's records and tiles with fixed example data: names, bonds and shares, territories,
 * industry sites, waiting cargo and past accounts. The functions do not call one another; each
 * walks a pool in the order of its ids and edits the records in place, so the values depend on
 * that order. The first company counts as the player's and the second as its rival. Only the
 * territory function allocates records, three on each call. The past years read the current year's
 * ledger, so that must be filled beforehand.
 */
#include "support/install/example_holdings.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/trains/train_record.hpp"
#include "support/install/classic_tables.hpp"

namespace kelbo::support {
namespace {

using C = sim::CompanyRecord;
using P = sim::PersonRecord;
using Tr = sim::TerritoryRecord;

// Writes the name and its NUL into the first `text_max` bytes of the run
// and leaves the rest alone: a run may end on the first byte of the next
// field (a station's name run holds its owner's low byte), which a clear
// of the whole run would wipe.
template <typename Layout>
void set_name(formats::Map& m, std::uint64_t id, formats::ByteRun<Layout> run,
              std::string_view name,
              std::size_t text_max = std::numeric_limits<std::size_t>::max()) {
    auto r = *sim::find_record_mut<Layout>(m, id);
    const formats::MutableByteView field = r.run_mut(run);
    // The default limit is the largest size, which leaves the run's own length to decide.
    const std::size_t room = std::min(field.size(), text_max);
    // With no room, the room - 1 below would wrap round to a huge count.
    if (room == 0) return;
    // Clearing first removes the tail of a longer old name and supplies the closing NUL.
    std::fill_n(field.begin(), room, std::uint8_t{0});
    // One byte is kept for the NUL, so a long name is cut: with room for 8, "Valley Railroad"
    // becomes "Valley ".
    std::copy_n(name.begin(), std::min(name.size(), room - 1), field.begin());
}

// Returns a list of its own, which the callers index by position as well as loop over.
std::vector<std::uint64_t> ids_of(const formats::Map& m, formats::MapPool pool) {
    return sim::pool_ids(m.pool(pool));
}

constexpr std::array<std::string_view, 4> EXAMPLE_COMPANY_NAMES = {
    "Valley Railroad", "Coast & Western", "Granite Line", "River Express"};
// The escape is a single byte, é in Latin-1, where UTF-8 would need two.
constexpr std::array<std::string_view, 4> CHAIRMAN_NAMES = {"Ada Brandt", "Jules Ferr\xe9",
                                                            "Mara Quill", "Otto Lund"};
constexpr std::array<std::string_view, 3> TERRITORY_NAMES = {"Valley", "Highlands", "Coast"};

}  // namespace

// Chairmen are named by their company's position, not by their own id. A fifth company starts the
// names over.
void name_example_records(formats::Map& m) {
    const auto companies = ids_of(m, C::pool);
    for (std::size_t k = 0; k < companies.size(); ++k) {
        set_name<C>(m, companies[k], C::name,
                    EXAMPLE_COMPANY_NAMES[k % EXAMPLE_COMPANY_NAMES.size()]);
        const std::int32_t chairman = sim::find_record<C>(m, companies[k])->get(C::chairman);
        // Zero or less means that there is no person record to name.
        if (chairman > 0)
            set_name<P>(m, static_cast<std::uint64_t>(chairman), P::name,
                        CHAIRMAN_NAMES[k % CHAIRMAN_NAMES.size()]);
    }
    std::size_t n = 0;
    for (const std::uint64_t s : ids_of(m, sim::StationRecord::pool))
        set_name<sim::StationRecord>(m, s, sim::StationRecord::name,
                                     fmt::format("Mill Ford {}", ++n),
                                     sim::StationRecord::name_max);
}

// Does nothing with fewer than two companies. Otherwise both need a chairman whose record exists,
// since the lookups below are used directly.
void add_second_company_finances(formats::Map& m) {
    const auto companies = ids_of(m, C::pool);
    if (companies.size() < 2) return;
    auto second = *sim::find_record_mut<C>(m, companies[1]);
    second.set(C::bond_count, 2);
    const std::array<std::int32_t, 2> principal = {500000, 250000};
    for (std::size_t k = 0; k < principal.size(); ++k) {
        second.set(C::bond_principal[k], principal[k]);
        // The bonds come out as 500000 due 1880 at 6% and 250000 due 1885 at 7%.
        second.set(C::bond_maturity[k], 1880 + 5 * static_cast<std::int32_t>(k));
        second.set(C::bond_rate[k], 0.06f + 0.01f * static_cast<float>(k));
    }
    // The debt is the negated sum of the two principals and has to change along with them.
    second.set(C::balance[C::bonds_account], -750000.0);
    // The player holds shares of the second company, its chairman a few of
    // the player's (holdings by roster slot).
    const std::int32_t player = sim::find_record<C>(m, companies[0])->get(C::chairman);
    const std::int32_t rival = second.get(C::chairman);
    // Slot 1 stands for the second company and slot 0 for the player's.
    sim::find_record_mut<P>(m, player)->set(P::holdings[1], 15000);
    sim::find_record_mut<P>(m, rival)->set(P::holdings[0], 2500);
}

void add_example_territories(formats::Map& m) {
    const auto companies = ids_of(m, C::pool);
    if (companies.empty()) return;
    // Territory indices 1..3 in thirds of the map from west to east; the
    // third follows the second's rights.
    for (std::uint32_t k = 0; k < TERRITORY_NAMES.size(); ++k) {
        // The new record starts as zeros at the pool's record size, so fields not set below read
        // as zero.
        const auto id =
            *sim::pool_alloc(m, Tr::pool, formats::Bytes(m.pool(Tr::pool).record_size, 0));
        auto t = *sim::find_record_mut<Tr>(m, id);
        const std::uint32_t index = k + 1;
        t.set(Tr::territory_id, index);
        // Gives groups 1, 2 and 2, which ties the coast to the highlands.
        t.set(Tr::group, static_cast<std::uint8_t>(index == 3 ? 2 : index));
        t.set(Tr::own_group, static_cast<std::uint8_t>(index == 1 ? 1 : 0));
        for (std::size_t r = 0; r < 4; ++r) {
            // The first territory asks 50, 60, 70 and 80; the third 100 to 130.
            t.set(Tr::rights_price[r], static_cast<std::int16_t>(50 + 25 * k + 10 * r));
            t.set(Tr::buyable[r], 1);
        }
        set_name<Tr>(m, id, Tr::name, TERRITORY_NAMES[k]);
    }
    // Multiplying before dividing gives even thirds: at width 256, x = 85 is in territory 1, 86 in
    // 2 and 171 in 3. As x stays below the width, the result never reaches 4.
    for (std::uint64_t y = 0; y < m.height; ++y)
        for (std::uint64_t x = 0; x < m.width; ++x)
            m.tiles[y * m.width + x].set(formats::TileFields::territory,
                                         static_cast<std::uint8_t>(1 + 3 * x / m.width));
    // The player runs trains and lays track at home, has bought track in
    // the highlands, and is welcome in the valley but disliked on the coast.
    auto player = *sim::find_record_mut<C>(m, companies[0]);
    // Indexed by territory number, so entry 0 belongs to none of the three made above.
    const std::array<std::uint8_t, 4> rights = {0x0F, 0x0F, 0x03, 0x01};
    const std::array<std::int16_t, 4> goodwill = {0, 4200, 1500, -250};
    for (std::size_t index = 0; index < rights.size(); ++index) {
        player.set(C::territory_rights[index], rights[index]);
        player.set(C::territory_goodwill[index], goodwill[index]);
    }
    if (companies.size() >= 2) {
        auto second = *sim::find_record_mut<C>(m, companies[1]);
        for (std::size_t index = 0; index < rights.size(); ++index) {
            second.set(C::territory_rights[index], 0x01);
            // Goodwill rises 0, 800, 1600, 2400.
            second.set(C::territory_goodwill[index], static_cast<std::int16_t>(800 * index));
        }
    }
}

void place_example_industries(formats::Map& m) {
    using B = sim::IndustryRecord;
    // Counts only the industries placed, so skipped station buildings leave no holes in the
    // pattern.
    std::size_t k = 0;
    // The shorter side bounds both coordinates, which keeps sites on a map that is not square. It
    // must be at least 17 for both divisors below to be positive.
    const auto side = static_cast<std::int32_t>(std::min(m.width, m.height));
    for (const std::uint64_t id : ids_of(m, B::pool)) {
        auto b = *sim::find_record_mut<B>(m, id);
        if (b.get(B::industry_type) == 0) continue;  // a station's building
        // A 2 x 2 footprint on a diagonal band clear of the loops' corner.
        const auto x = static_cast<std::int16_t>(side / 2 + (static_cast<std::int32_t>(k) * 19) %
                                                                (side / 2 - 4));
        // With a side of 256, industry 0 lands at (128, 8) and industry 9 at (128 + 171 % 124, 8 +
        // 261 % 240) = (175, 29).
        const auto y =
            static_cast<std::int16_t>(8 + (static_cast<std::int32_t>(k) * 29) % (side - 16));
        b.set(B::rect[0], x);
        b.set(B::rect[1], y);
        b.set(B::rect[2], static_cast<std::int16_t>(x + 1));
        b.set(B::rect[3], static_cast<std::int16_t>(y + 1));
        // A kind without works of its own is given a house.
        b.set(B::building_type,
              static_cast<std::uint8_t>(classic_industry_building(b.get(B::industry_type))));
        for (std::size_t j = 0; j < 2; ++j) {
            b.set(B::stock[j], 4.0f + static_cast<float>(k + j));
            // Cycles through 1 to 5, so some cargo is waiting in both slots.
            b.set(B::lots_waiting[j], static_cast<std::int16_t>(1 + (k + j) % 5));
        }
        ++k;
    }
}

void add_waiting_cargo_and_train_names(formats::Map& m) {
    std::size_t k = 0;
    for (const std::uint64_t id : ids_of(m, sim::StationRecord::pool)) {
        auto s = *sim::find_record_mut<sim::StationRecord>(m, id);
        // Slot 0 is left alone. The first station gets 3, 4 and 5, and amounts stay within 2 to 8.
        for (std::size_t c = 1; c <= 3; ++c)
            s.set(sim::StationRecord::waiting[c], static_cast<std::int16_t>(2 + (k + c) % 7));
        ++k;
    }
    // A train's name run ends over its speed record flag.
    constexpr std::size_t train_name_max =
        sim::TrainRecord::speed_record_exempt.at - sim::TrainRecord::name.at;
    std::size_t n = 0;
    for (const std::uint64_t id : ids_of(m, sim::TrainRecord::pool))
        if (++n % 3 == 1)
            set_name<sim::TrainRecord>(m, id, sim::TrainRecord::name,
                                       fmt::format("Valley Flyer {}", n / 3 + 1), train_name_max);
}

void add_company_past_years(formats::Map& m, std::int32_t year) {
    std::size_t k = 0;
    for (const std::uint64_t id : ids_of(m, C::pool)) {
        auto c = *sim::find_record_mut<C>(m, id);
        // Gives 5, 4, 3 and 2 years, then 5 again for a fifth company.
        const auto past = static_cast<std::int32_t>(5 - k % 4);  // the player's railroad the oldest
        c.set(C::founding_year, year - past);
        const double size = 1.0 + 0.35 * static_cast<double>(k);
        // Row 1 is the latest past year. With five years, its factor is 5 and that of row 5 is 1.
        for (std::int32_t r = 1; r <= past; ++r) {
            // Older years earned less.
            const double age = static_cast<double>(past + 1 - r);
            const auto row = static_cast<std::size_t>(r);
            // Income is positive and costs negative. The first company's row 1 gets 42000 x 5 =
            // 210000.
            c.set(C::ledger(row, 0), std::round(42000 * age * size));
            c.set(C::ledger(row, 1), std::round(27000 * age * size));
            c.set(C::ledger(row, 2), 3000 * age);
            c.set(C::ledger(row, 5), -9000 * age);
            c.set(C::ledger(row, 6), std::round(-14000 * age * size));
            c.set(C::ledger(row, 8), -6000 * age);
            c.set(C::ledger(row, 9), -2500.0);
            c.set(C::ledger(row, 10), -5000.0);
            c.set(C::ledger(row, 11), -10000.0);
            // The order is that of the history columns. The first company's latest share price is
            // (40 + 100) / 100 = 1.40.
            const std::array<double, 6> figures = {
                std::round(40 + 20 * age * size) / 100,               // share price
                0.5 + 0.1 * age,                                      // book value per share
                0.09 * age * size,                                    // revenue per share
                0.03 * age * size - 0.02,                             // earnings per share
                0.02,                                                 // dividend per share
                0.02 + 0.015 * age - 0.01 * static_cast<double>(k)};  // 5-year return
            for (std::size_t j = 0; j < figures.size(); ++j)
                c.set(C::history(row, j), figures[j]);
        }
        // The lifetime holds the past years and this year so far.
        for (std::size_t cat = 0; cat < sim::LEDGER_CATEGORIES; ++cat) {
            // Row 0 is the current year and is only read here.
            double total = c.get(C::ledger(0, cat));
            for (std::int32_t r = 1; r <= past; ++r)
                total += c.get(C::ledger(static_cast<std::size_t>(r), cat));
            // The total is set, not added to, so a second run gives the same figure.
            c.set(C::ledger(11, cat), total);
        }
        ++k;
    }
}

}  // namespace kelbo::support
