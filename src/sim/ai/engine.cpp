/*
 * Picks the engine type a computer company buys and decides which manager it employs. An engine
 * pick scores the available rows of the engine table with a random factor and takes the highest.
 * The manager review prices each manager's four bonuses from the company's books, and some bonuses
 * call the engine pick, so valuing a manager can advance the shared seed. A hire moves the bonus
 * percents from the old manager to the new one, updates the table of taken managers, and then
 * redraws the offers other companies held for the hired manager.
 */
#include "sim/ai/engine.hpp"

#include <algorithm>
#include <cmath>

#include "formats/exe/data_image.hpp"
#include "formats/exe/image_addresses.hpp"
#include "formats/map/map_blocks.hpp"
#include "formats/numeric.hpp"
#include "sim/ai/turn.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::sim {

namespace {

// Byte offsets within an engine row, added to the row's address by engine_u8 and engine_i32.
constexpr std::uint32_t ENGINE_CHOICE_VALUE = 20;
constexpr std::uint32_t ENGINE_SECOND_VALUE = 24;
constexpr std::uint32_t ENGINE_KIND = 40;

// A field of an engine row; 0 outside the table.
std::uint32_t engine_u8(const formats::DataImage& image, std::int32_t engine, std::uint32_t at) {
    if (engine < 0 || engine >= static_cast<std::int32_t>(formats::ENGINE_ROW_COUNT)) return 0;
    return image.u8_at(formats::engine_row_va(static_cast<std::uint32_t>(engine)) + at).value_or(0);
}

// Makes no range check of its own, unlike engine_u8: the engine must be a row of the table, as a
// loop index or a result of ai_pick_engine is.
std::int32_t engine_i32(const formats::DataImage& image, std::int32_t engine, std::uint32_t at) {
    return static_cast<std::int32_t>(
        image.u32_at(formats::engine_row_va(static_cast<std::uint32_t>(engine)) + at).value_or(0));
}

struct ServiceYears {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

// The years of service of the engine's car type; a car type outside the
// table reads as zeros.
ServiceYears service_years(const formats::DataImage& image, std::int32_t engine) {
    const std::uint32_t car = engine_u8(image, engine, formats::ENGINE_FIRST_CAR);
    if (car >= formats::CAR_ROW_COUNT) return {};
    const std::uint32_t va = formats::car_row_va(car);
    return {image.u16_at(va + formats::CAR_FIRST_YEAR).value_or(0),
            image.u16_at(va + formats::CAR_LAST_YEAR).value_or(0)};
}

// The engine's cost-modifier category: its modifier percent says whether
// the scenario or the company's traits make it available.
std::int32_t engine_category(std::int32_t engine) {
    // The categories lie in two runs: engines 0 to 61 use 127 to 188, and engines from 62 on
    // continue at 305.
    return engine < 62 ? 127 + engine : 243 + engine;
}

}  // namespace

std::uint8_t ai_engine_kind(const TrainStepView& view, std::int32_t engine) {
    return static_cast<std::uint8_t>(engine_u8(view_image(view), engine, ENGINE_KIND));
}

std::int32_t ai_pick_engine(OpContext& ctx, std::int32_t value_kind) {
    TrainStepView& view = ctx.view;
    record_step(view.step_counters, "ai_pick_engine");
    const formats::DataImage& image = view_image(view);
    const std::int32_t year = view.year;
    const std::int32_t month = ai_month_of(view.clock);
    // Each pass widens the choice and runs only when the one before found nothing: the first
    // leaves out engines of kind 2, the second admits them, and the third also takes an engine in
    // its years of service whatever its modifier or permission says.
    for (std::int32_t pass = 0; pass < 3; ++pass) {
        std::int64_t best_score = -1;
        std::int32_t best = -1;
        for (std::int32_t j = 0; j < static_cast<std::int32_t>(formats::ENGINE_ROW_COUNT); ++j) {
            if (pass == 0 && engine_u8(image, j, ENGINE_KIND) == 2) continue;
            const std::int32_t h = ctx.modifier_percent(engine_category(j), ctx.company);
            const ServiceYears y = service_years(image, j);
            // The first year itself does not count here. An engine whose first year is the current
            // one is covered by the next line, and only from month 6 on.
            const bool in_years = y.first < year && y.last >= year;
            const bool new_this_year = y.first == year && y.last >= year && month >= 6;
            // A positive modifier makes the engine available without looking at years or
            // permissions. At zero the table flag, the scenario's permission and the years must
            // all agree, and a negative modifier rules the engine out in the first two passes.
            bool candidate =
                h > 0 ||
                (h == 0 && engine_u8(image, j, formats::ENGINE_FLAG) != 0 &&
                 ai_state_u8(
                     view, formats::StateBlock::engine_allowed[static_cast<std::size_t>(j)]) != 0 &&
                 (in_years || new_this_year));
            if (pass == 2 && in_years) candidate = true;
            if (!candidate) continue;
            std::int32_t v = engine_i32(image, j, ENGINE_CHOICE_VALUE);
            // The product is formed in unsigned arithmetic, so a large one wraps instead of
            // overflowing a signed integer.
            if (value_kind == 0)
                v = static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(v) *
                    static_cast<std::uint32_t>(engine_i32(image, j, ENGINE_SECOND_VALUE)));
            // One number is drawn per candidate, after the tests above, so a change to who counts
            // as a candidate also shifts every later draw from the seed.
            const std::uint32_t r = GameRng::step(view.seed_word);
            // The factor runs from 80 to 120 percent: with v = 1000 and a remainder of 15, the
            // score is about 950.
            const std::int64_t score =
                formats::saturating_cast<std::int64_t>(std::trunc(v * ((80 + r % 41) * 0.01)));
            // The best score starts at -1, so an engine worth 0 can still be picked while a
            // negative score cannot. On equal scores the lower engine number stays.
            if (score > best_score) {
                best_score = score;
                best = j;
            }
        }
        if (best >= 0) return best;
    }
    return 0;
}

namespace {

using formats::StateBlock;

// Tuning factors of the manager valuation, f64 in the data image.
enum : std::uint32_t {
    C_PERCENT = formats::MANAGER_PERCENT_VA,
    C_ENGINE_FLOOR = 0x5350C8,
    C_CAT8 = 0x5350E8,
    C_CAT9 = 0x5350F8,
    C_CAT14 = 0x535178,
    C_CAT10 = 0x5351C8,
    C_KEEP_GAIN = 0x5351D8,
    C_LOSS = 0x5353E0,
    C_CAT39 = 0x535450,
    C_CAT43 = 0x535460,
    C_CAT46 = 0x535470,
    C_CAT41 = 0x535480,
    C_CAT31 = 0x535490,
    C_ASSETS = 0x5354A0,
    C_PER_TRAIN = 0x5354B0,
    C_KEEP_SALARY = 0x5354C0,
};

constexpr std::uint32_t ENGINE_MANAGER_VALUE = 12;
constexpr std::int64_t NO_NET = -9999999;

double tuning(const formats::DataImage& image, std::uint32_t va) {
    // The address is turned into an offset in the image. A factor that cannot be read counts as
    // 0.0, which cancels the product it stands in.
    return formats::load_f64(image.bytes(), va - formats::DATA_IMAGE_BASE).value_or(0.0);
}

// A positive contribution counts three quarters (in two floored parts), a
// negative one by the loss factor.
std::int64_t weighed(std::int32_t m, double loss) {
    // Dividing each part separately loses a little on small amounts: 7 gives 1 + 3 = 4, and 1
    // gives 0.
    if (m > 0) return m / 4 + m / 2;
    if (m < 0) return formats::saturating_cast<std::int32_t>(m * loss);
    return 0;
}

// The offers of the roster companies that held the manager just hired are
// replaced by fresh picks.
void replace_offers(TrainStepView& view, std::int32_t hired) {
    // The caller must already have marked the hired manager as taken, since the picks below read
    // that table. Each replaced offer passes the seed to pick_manager, so the roster order is part
    // of the result.
    const formats::DataImage& image = view_image(view);
    const formats::RecordView<StateBlock> state(view.map.state, view.map.record_faults);
    ManagerPick base;
    base.year = view.year;
    base.month = ai_month_of(view.clock);
    for (std::int32_t m = 0; m < MANAGER_COUNT; ++m) {
        base.allowed[m] = state.get(StateBlock::manager_allowed[m]);
        base.salaries[m] = manager_row(image, m).salary;
    }
    const auto roster =
        state_roster_companies(view.map.state, 0, state_company_count(view.map.state));
    for (const std::uint64_t raw : roster) {
        const auto w = static_cast<std::int32_t>(raw);
        for (std::size_t j = 0; j < 2; ++j) {
            if (!find_record<CompanyRecord>(view.map, w) ||
                view.read(CompanyRecord::manager_candidates[j], w) != hired)
                continue;
            ManagerPick pick = base;
            for (std::int32_t m = 0; m < MANAGER_COUNT; ++m)
                pick.taken[m] = state.get(StateBlock::manager_taken[m]);
            // A record too short for the finance fields reads as zeros.
            if (const auto fin = CompanyFinance::load(view.record_bytes(PoolKind::Company, w))) {
                pick.year_row = fin->ledger_year;
                pick.past_rows = fin->ledger_past;
                pick.founding_year = fin->founding_year;
            }
            // Both offers are read again for each slot, so when the second one is replaced, the
            // pick excludes the first slot's current content, even if that was written a moment
            // ago.
            pick.exclude_a = view.read(CompanyRecord::manager_candidates[0], w);
            pick.exclude_b = view.read(CompanyRecord::manager_candidates[1], w);
            view.write(CompanyRecord::manager_candidates[j], w, pick_manager(pick, view.seed_word));
        }
    }
}

}  // namespace

std::int32_t company_engine_type_count(const TrainStepView& view, std::int32_t company,
                                       std::uint8_t kind) {
    // Walks the whole train pool and goes from the train's head car to its car type, from there to
    // the engine in the car table, and so to the kind. A car type outside the table counts as
    // engine 0.
    const formats::DataImage& image = view_image(view);
    std::int32_t n = 0;
    for (const std::uint64_t raw : pool_ids(view.map.pool(TrainRecord::pool))) {
        const auto train = static_cast<std::int32_t>(raw);
        if (view.read(TrainRecord::company, train) != company) continue;
        // A missing head car reads as car type 0.
        const std::uint32_t car_type =
            view.read(CarRecord::car_type, view.read(TrainRecord::head_car, train));
        const std::int32_t engine =
            car_type < formats::CAR_ROW_COUNT
                ? image.u8_at(formats::car_row_va(car_type) + formats::CAR_ENGINE).value_or(0)
                : 0;
        if (ai_engine_kind(view, engine) == kind) ++n;
    }
    return n;
}

void manager_apply_modifiers(TrainStepView& view, std::int32_t company, std::int32_t manager,
                             bool remove) {
    const ManagerRow row = manager_row(view_image(view), manager);
    for (std::size_t n = 0; n < 4; ++n) {
        // Category 0 marks an unused bonus slot.
        if (row.categories[n] == 0) continue;
        const auto f = CompanyRecord::modifiers[row.categories[n]];
        const std::int32_t pct = remove ? -row.percents[n] : row.percents[n];
        // Removal adds the negated percents, so it undoes an earlier application exactly as long
        // as the manager's row is the same in both calls.
        view.write(f, company, static_cast<std::int16_t>(view.read(f, company) + pct));
    }
}

std::int32_t manager_benefit(OpContext& ctx, std::int32_t manager) {
    TrainStepView& view = ctx.view;
    const formats::DataImage& image = view_image(view);
    const std::int32_t a = ctx.company;
    const std::int32_t age = view.year - view.read(CompanyRecord::founding_year, a);
    // A company in its founding year has no previous year to judge by. Returning here also means
    // that no random numbers are drawn.
    if (age < 1) return 0;
    const auto c = [&](std::uint32_t va) { return tuning(image, va); };
    const std::int32_t train_count = view.read(CompanyRecord::train_count, a);
    // At least 1, since the shares by engine kind below divide by it.
    const double trains = std::max(1, train_count);
    const auto last = [&](std::size_t k) { return view.read(CompanyRecord::ledger(1, k), a); };
    double l1 = 0.0;
    for (std::size_t k = 0; k < 5; ++k)
        l1 += last(k);
    const auto count = [&](std::uint8_t kind) {
        return static_cast<double>(company_engine_type_count(view, a, kind));
    };
    // The company's figure for the bonuses on its assets.
    const auto assets = [&]() -> double {
        // Before its third year the company is credited with a flat figure instead of one from its
        // balance rows.
        if (age < 3) return 300000.0;
        const double d = view.read(CompanyRecord::ai_balance_row(1, 3), a) -
                         view.read(CompanyRecord::ai_balance_row(3, 3), a);
        return formats::saturating_cast<std::int32_t>(d * c(C_ASSETS));
    };

    const ManagerRow row = manager_row(image, manager);
    std::int64_t sum = 0;
    for (std::size_t n = 0; n < 4; ++n) {
        const std::uint8_t k = row.categories[n];
        const std::int32_t q = row.percents[n];
        // The narrowing to float is part of the arithmetic: the rounded percentage enters the
        // products below, so keeping it in double could change a truncated result.
        const double z = static_cast<float>(q * c(C_PERCENT));
        double v = 0.0;
        switch (k) {
            case 8:
                v = assets() * z * c(C_CAT8);
                break;
            case 9:
                v = assets() * z * c(C_CAT9);
                break;
            case 10:
                v = assets() * z * c(C_CAT10);
                break;
            case 14:
                v = assets() * z * c(C_CAT14);
                break;
            case 12:
                v = z * last(5);
                break;
            case 15:
                v = l1 * c(C_PERCENT) * z;
                break;
            case 17:
                v = z * last(8);
                break;
            case 18:
                // The ledger amount is scaled by the share of trains with an engine of kind 0: 3
                // of 12 trains let a quarter of it count. Cases 20, 36, 43 and 49 scale in the
                // same way.
                v = count(0) * last(8) / trains * z;
                break;
            case 20:
                v = count(2) * last(8) / trains * z;
                break;
            case 21:
                v = z * last(6);
                break;
            case 25:
                v = z * last(7);
                break;
            case 26:
            case 27:
            case 28:
            case 29: {
                // An engine preference is worth what the engine it favours
                // would earn.
                const double p = age < 5 ? 2.0
                                         : static_cast<float>(std::max(train_count * c(C_PER_TRAIN),
                                                                       c(C_ENGINE_FLOOR)));
                // The two picks are separate draws and may name different engines: this one only
                // tells which kind the company would buy, while the second supplies the value.
                // Both run even for category 26, which ignores the first, so dropping one would
                // shift the seed.
                const std::int32_t first = ai_pick_engine(ctx, 1);
                double nn = 1.0, mm = 1.0;
                // Category 26 favours engines of every kind and keeps both weights at 1.
                // Categories 27, 28 and 29 stand for kinds 0, 1 and 2: nn tells whether the picked
                // engine is of that kind, mm is the share of the company's trains that are.
                if (k != 26) {
                    nn = k == 27 + ai_engine_kind(view, first) ? 1.0 : 0.0;
                    mm = static_cast<float>(count(static_cast<std::uint8_t>(k - 27)) / trains);
                }
                const std::int32_t second = ai_pick_engine(ctx, 1);
                v = p *
                    ((mm * c(C_CAT8) + nn * c(C_CAT9)) *
                     engine_i32(image, second, ENGINE_MANAGER_VALUE)) *
                    z;
                break;
            }
            case 31:
                // The bonds balance goes down when a bond is issued and up when one is repaid, so
                // the minus sign turns outstanding debt into a positive amount. This case uses the
                // whole percent q, not the scaled z.
                v = -static_cast<double>(q) *
                    view.read(CompanyRecord::balance[CompanyRecord::bonds_account], a) * c(C_CAT31);
                break;
            case 35:
                v = l1 * c(C_CAT8) * z;
                break;
            case 36:
                v = count(0) * l1 * c(C_CAT8) / trains * z;
                break;
            case 39:
                v = l1 * c(C_CAT39) * z;
                break;
            case 41:
                v = l1 * c(C_CAT41) * z;
                break;
            case 43:
                v = count(0) * l1 * c(C_CAT43) / trains * z;
                break;
            case 46:
                v = l1 * c(C_CAT46) * z;
                break;
            case 49:
                v = count(2) * l1 * c(C_CAT46) / trains * z;
                break;
            case 60:
                v = z * last(2);
                break;
            case 61:
                v = (last(0) + last(1)) * z;
                break;
            case 62:
                v = z * last(0);
                break;
            case 63:
                v = last(1) * c(C_KEEP_SALARY) * z;
                break;
            case 80:
            case 89:
                v = last(1) * c(C_CAT39) * z;
                break;
            default:
                break;
        }
        // Each bonus is narrowed to an integer and weighed by itself before the sum, so a loss in
        // one category is not first offset against a gain in another.
        sum += weighed(formats::saturating_cast<std::int32_t>(v), c(C_LOSS));
    }
    return formats::saturating_cast<std::int32_t>(static_cast<double>(sum));
}

void ai_review_manager(OpContext& ctx) {
    TrainStepView& view = ctx.view;
    const formats::DataImage& image = view_image(view);
    const std::int32_t company = ctx.company;
    // The year is noted whether or not the review ends in a hire.
    view.write(CompanyRecord::ai_review_year, company, static_cast<std::int32_t>(view.year));
    // The table of taken managers holds one byte per manager: 0 for a free one, otherwise the low
    // byte of the employer's id.
    const auto low = static_cast<std::uint8_t>(company);
    const formats::RecordSpan<StateBlock> state(view.map.state, view.map.record_faults);

    // Manager 0 stands when none qualifies.
    std::int32_t best = 0;
    std::int64_t best_net = NO_NET;
    for (std::int32_t m = 0; m < MANAGER_COUNT; ++m) {
        if (state.get(StateBlock::manager_allowed[m]) == 0) continue;
        const std::uint8_t taken = state.get(StateBlock::manager_taken[m]);
        // The company's own manager takes part in the comparison along with the free ones.
        if (taken != 0 && taken != low) continue;
        const std::int64_t net =
            std::int64_t{manager_benefit(ctx, m)} - manager_row(image, m).salary;
        // Only a strictly greater net replaces the best, so the lowest number wins a tie.
        if (net > best_net) {
            best_net = net;
            best = m;
        }
    }

    // Read as unsigned, a negative id becomes a huge one, so a single comparison rules out both an
    // empty post and a number past the table.
    const auto current = static_cast<std::uint32_t>(view.read(CompanyRecord::manager, company));
    const bool has_current = current < static_cast<std::uint32_t>(MANAGER_COUNT);
    bool keep = false;
    if (has_current) {
        const auto cur = static_cast<std::int32_t>(current);
        // This values the current manager once more, and may draw random numbers again, so the
        // figure can differ from the one in the loop.
        const double gain =
            static_cast<double>(best_net - manager_benefit(ctx, cur)) * tuning(image, C_KEEP_GAIN);
        keep = manager_row(image, best).salary * tuning(image, C_KEEP_SALARY) > gain;
    }
    // The taken test also covers the case where the best is the manager already employed. A
    // company whose low byte is 0 never hires, because that byte would read as a free manager.
    if (!keep && low != 0 && state.get(StateBlock::manager_taken[best]) == 0) {
        if (has_current) {
            const auto cur = static_cast<std::int32_t>(current);
            // The old manager's percents come off and the post is freed before the new one's go
            // on, so the two sets of bonuses never add up.
            manager_apply_modifiers(view, company, cur, true);
            state.set(StateBlock::manager_taken[cur], 0);
        }
        view.write(CompanyRecord::manager, company, best);
        manager_apply_modifiers(view, company, best, false);
        state.set(StateBlock::manager_taken[best], low);
        // Runs last, when the table shows the new manager as taken and the old one as free.
        replace_offers(view, best);
        record_step(view.step_counters, "company_set_manager");
    }
    record_step(view.step_counters, "ai_review_manager");
}

}  // namespace kelbo::sim
