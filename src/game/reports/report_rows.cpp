/*
 * Builds the rows of three reports by walking a record pool of the map in its stored order. Each
 * builder first checks the map version and gives an empty list when it is too old, then resolves
 * every id, skips those without a record, and fills a row from the record's fields and the shared
 * name helpers. Train and station rows are sorted at the end, with the id as the last key; company
 * summaries keep pool order. The builders hold nothing between calls, so each call reads the map
 * as it stands in the context.
 */
#include "game/reports/report_rows.hpp"

#include <algorithm>

#include "game/info/company/finance_view.hpp"
#include "game/info/local_player.hpp"
#include "game/info/record_names.hpp"
#include "game/info/transport/train_facts.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game {
namespace {

using RrTrain = sim::TrainRecord;

// Limits handed to train_tally_sum: the lower one for a single year, the higher one for the
// lifetime sum.
constexpr std::uint64_t YEAR_TALLY_BOUND = 5'000'000;
constexpr std::uint64_t LIFETIME_TALLY_BOUND = 100'000'000;
constexpr std::size_t SUMMARY_PAST_YEARS = 10;

// Turns the sum's valid flag into an optional, so that a sum of exactly 0 stays distinct from one
// that cannot be used. The argument at tells where in the train record the tallies begin.
std::optional<std::int64_t> rr_tally(formats::ByteView train, std::size_t at, std::uint64_t bound) {
    const TallySum s = train_tally_sum(train, at, bound);
    return s.valid ? std::optional<std::int64_t>(s.sum) : std::nullopt;
}

bool rr_full(const InfoCtx& ctx) {
    return ctx.sim.map.version >= formats::MAP_VERSION_2348;
}

}  // namespace

std::vector<TrainReportRow> train_report_rows(const InfoCtx& ctx) {
    const formats::Map& map = ctx.sim.map;
    std::vector<TrainReportRow> rows;
    if (!rr_full(ctx)) return rows;
    for (const std::uint64_t id : map.pool(RrTrain::pool).order) {
        const auto t = sim::find_record<RrTrain>(map, id);
        if (!t) continue;
        TrainReportRow row;
        row.train = static_cast<std::uint32_t>(id);
        row.train_name = train_name(ctx, t->bytes());
        // A zero or negative company field is stored as 0, which keeps a negative number from
        // turning into a huge unsigned id.
        const std::int32_t company = t->get_or_zero(RrTrain::company);
        row.company = company > 0 ? static_cast<std::uint32_t>(company) : 0;
        row.company_name = company_name(ctx.sim, row.company);
        const std::vector<formats::ByteView> cars = train_car_records(ctx, t->bytes());
        row.engine_name = train_engine_name(ctx, cars);
        const std::int32_t head = t->get_or_zero(RrTrain::head_car);
        // Only a positive head car id is looked up; without such a car the position stays absent
        // instead of reading as tile 0, 0.
        if (const auto car = head > 0 ? sim::find_record<sim::CarRecord>(map, head) : std::nullopt)
            row.head_position = std::pair<std::int32_t, std::int32_t>{
                car->get_or_zero(sim::CarRecord::tile_x), car->get_or_zero(sim::CarRecord::tile_y)};
        // This year's tallies start at element 0 of tally_a and last year's at element 4; the
        // lifetime sum comes from tally_b under the higher bound.
        row.this_year = rr_tally(t->bytes(), RrTrain::tally_a[0].at, YEAR_TALLY_BOUND);
        row.last_year = rr_tally(t->bytes(), RrTrain::tally_a[4].at, YEAR_TALLY_BOUND);
        row.lifetime = rr_tally(t->bytes(), RrTrain::tally_b[0].at, LIFETIME_TALLY_BOUND);
        rows.push_back(std::move(row));
    }
    // The id as final key gives one fixed order although std::sort is not stable. Trains 3 (no
    // sum), 7 (500), 9 (500) and 5 (-20) come out as 7, 9, 5, 3: a loss still ranks above an
    // absent sum.
    std::sort(rows.begin(), rows.end(), [](const TrainReportRow& a, const TrainReportRow& b) {
        if (a.this_year.has_value() != b.this_year.has_value()) return a.this_year.has_value();
        if (a.this_year && *a.this_year != *b.this_year) return *a.this_year > *b.this_year;
        return a.train < b.train;
    });
    return rows;
}

// Both lot counters are cast to 16 unsigned bits before they are added in 32: a field read as
// -25536 counts as 40000, and with 30000 received the total is 70000, which 16 bits could not
// hold.
std::vector<StationVolumeRow> station_volume_rows(const InfoCtx& ctx) {
    using S = sim::StationRecord;
    const formats::Map& map = ctx.sim.map;
    std::vector<StationVolumeRow> rows;
    if (!rr_full(ctx)) return rows;
    for (const std::uint64_t id : map.pool(S::pool).order) {
        const auto s = sim::find_record<S>(map, id);
        if (!s) continue;
        StationVolumeRow row;
        row.station = static_cast<std::uint32_t>(id);
        row.station_name = station_name(ctx, row.station);
        const std::int32_t owner = s->get_or_zero(S::owner);
        row.owner = owner > 0 ? static_cast<std::uint32_t>(owner) : 0;
        row.owner_name = company_name(ctx.sim, row.owner);
        row.x = s->get_or_zero(S::station_x);
        row.y = s->get_or_zero(S::station_y);
        // The counters are unsigned here: a lot count never falls below 0.
        row.lots_moved =
            std::uint32_t{static_cast<std::uint16_t>(s->get_or_zero(S::lots_shipped))} +
            static_cast<std::uint16_t>(s->get_or_zero(S::lots_received));
        row.lots_generated = static_cast<std::uint16_t>(s->get_or_zero(S::lots_offered));
        rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(), [](const StationVolumeRow& a, const StationVolumeRow& b) {
        if (a.lots_moved != b.lots_moved) return a.lots_moved > b.lots_moved;
        return a.station < b.station;
    });
    return rows;
}

std::vector<CompanySummary> company_summary(const InfoCtx& ctx) {
    using C = sim::CompanyRecord;
    const formats::Map& map = ctx.sim.map;
    std::vector<CompanySummary> out;
    if (!rr_full(ctx)) return out;
    for (const std::uint64_t id : map.pool(C::pool).order) {
        const auto c = sim::find_record<C>(map, id);
        // A company can have a record and still be inactive, so the flag is tested as well.
        if (!c || c->get_or_zero(C::active) == 0) continue;
        const CompanyFinanceView view = company_finance_view(ctx, c->bytes());
        // f refers into view, so view has to live as long as f is used.
        const sim::CompanyFinance& f = view.finance;
        CompanySummary s;
        s.company = static_cast<std::uint32_t>(id);
        s.name = company_name(ctx.sim, s.company);
        s.human = is_human_person(map, c->get_or_zero(C::chairman));
        s.founded = f.founding_year;
        // Without a price both share_price and per_share stay absent, so a reader can tell an
        // unpriced company from one with a figure of 0.
        if (view.priced != 0) {
            const sim::FinanceEnv env = info_finance_env(ctx);
            s.figures.share_price = static_cast<double>(view.share_price);
            // The values follow the field order of PerShareFigures, so 2, 3 and 4 fill revenue,
            // earnings and dividend.
            s.per_share = PerShareFigures{static_cast<double>(view.share_price),
                                          view.book_value_per_share, f.per_share_value(env, 2),
                                          f.per_share_value(env, 3), f.per_share_value(env, 4)};
        }
        s.figures.cash = f.balance[C::cash_account];
        // Bond and book value balances change sign here: a bond balance of -500000 becomes a debt
        // of 500000.
        s.figures.debt = -f.balance[C::bond_account];
        s.figures.equity = -f.balance[C::book_account];
        s.figures.company = s.company;
        s.this_year = f.ledger_year;
        s.lifetime = f.ledger_total;
        // history is read at i but ledger_past at i - 1, so both must shift together if the loop
        // changes. In 1910 a company founded in 1907 gets 1909, 1908 and 1907, then 1906 ends the
        // loop; one founded in 1910 gets no past years.
        for (std::size_t i = 1; i <= SUMMARY_PAST_YEARS; ++i) {
            const std::int32_t year =
                static_cast<std::int32_t>(ctx.year) - static_cast<std::int32_t>(i);
            if (year < f.founding_year) break;
            CompanyYearFigures y;
            y.year = year;
            for (std::size_t k = 0; k < y.history.size(); ++k)
                y.history[k] = f.history[i][k];
            y.ledger = f.ledger_past[i - 1];
            s.years.push_back(y);
        }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace kelbo::game
