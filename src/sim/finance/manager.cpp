/*
 * Seats managers and removes chairmen. A hire takes a free manager, prices him, swaps the old
 * manager's trait percents on the company's modifiers for the new one's, and then redraws the
 * candidate slots in which companies still offered him. Redrawing combines game state with that
 * company's ledger and lets pick_manager search for a salary near a target drawn from revenue. The
 * manager_taken bytes in the state block tie these steps together, so they must change along with
 * the company's manager field. Removing a chairman grades him first and then empties the seat.
 */
#include "sim/finance/manager.hpp"

#include <algorithm>

#include "formats/numeric.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/chairman_office.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/modifiers.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using formats::StateBlock;

// NO_MANAGER fails this test, so an empty seat's index gives a zero row and no effects.
bool is_manager(std::int32_t m) {
    return m >= 0 && m < MANAGER_COUNT;
}

}  // namespace

ManagerRow manager_row(const Sim& sim, std::int32_t m) {
    if (!sim.tables) return {};
    return manager_row(sim.tables->data_image, m);
}

ManagerRow manager_row(const formats::DataImage& image, std::int32_t m) {
    ManagerRow row;
    if (!is_manager(m)) return row;
    const std::uint32_t va = MANAGER_TABLE_VA + MANAGER_ROW_LEN * static_cast<std::uint32_t>(m);
    row.salary = static_cast<std::int32_t>(image.u32_at(va).value_or(0));
    for (std::uint32_t k = 0; k < 4; ++k) {
        row.categories[k] = image.u8_at(va + 4 + 2 * k).value_or(0);
        // The percent byte is signed: 246 becomes -10.
        row.percents[k] = static_cast<std::int8_t>(image.u8_at(va + 5 + 2 * k).value_or(0));
    }
    return row;
}

// A caller must add the ledger rows, dates and exclusions before picking; with the defaults,
// revenue counts as 0.
ManagerPick manager_pick_of(const Sim& sim) {
    ManagerPick pick;
    const auto state = state_block(sim.map);
    for (std::int32_t m = 0; m < MANAGER_COUNT; ++m) {
        pick.taken[m] = state.get(StateBlock::manager_taken[m]);
        pick.allowed[m] = state.get(StateBlock::manager_allowed[m]);
        pick.salaries[m] = manager_row(sim, m).salary;
    }
    return pick;
}

std::int32_t pick_manager(const ManagerPick& pick, std::uint32_t& rng) {
    // Before month 12 the current year's row is incomplete, so the previous year counts: month 5
    // of 1950 uses 1949. A company founded after that year keeps a revenue of 0.
    const std::int32_t y = pick.month != 12 ? pick.year - 1 : pick.year;
    double R = 0.0;
    if (pick.founding_year <= y) {
        const LedgerRow& row = y == pick.year ? pick.year_row : pick.past_rows[0];
        for (std::size_t c = 0; c < 5; ++c)
            R += row[c];
    }
    std::uint32_t g = GameRng::step(rng);
    // The target is 25 to 180 percent of 1.4 percent of revenue: 10,000,000 gives 140,000, which a
    // remainder of 75 leaves at 100 percent.
    double d = (g % 156 + 25) * (R * 1.4 * 0.01) * 0.01;
    // Small, zero or negative targets are replaced by 1000 to 12000, which also keeps the divisor
    // of the ratio test above zero.
    if (d < 8000.0) {
        g = GameRng::step(rng);
        d = g % 11001 + 1000;
    }
    std::int32_t l = static_cast<std::int32_t>(GameRng::step(rng) % 40);

    float lo = 0.8f, hi = 1.3f;
    bool ratio_test = true, allowed_test = true;
    // Once both tests are off and the candidates follow each other, 40
    // refusals in a row mean every index is taken or excluded.
    std::int32_t sweep = 0;
    // Each refusal counts n down. Draws are random until n reaches 60; then the index walks upward
    // and wraps, so every candidate gets its turn. Taken and excluded indices are refused at every
    // stage.
    for (std::int32_t n = 4000;; --n) {
        const bool excluded = pick.taken[l] != 0 || l == pick.exclude_a || l == pick.exclude_b;
        bool rejected = false;
        if (!excluded && ratio_test) {
            const double q = pick.salaries[l] / d;
            rejected = !(static_cast<double>(lo) < q && q < static_cast<double>(hi));
        }
        if (!excluded && !rejected && (!allowed_test || pick.allowed[l] != 0)) return l;
        // First met at n = 3999 and then every 16 tries, this widens the accepted band from
        // 0.8..1.3 to 0.768..1.352 and onward. The ratio test ends at n = 991 and the allowed test
        // at 495, both before the walk begins.
        if (n % 16 == 15) {
            lo = static_cast<float>(static_cast<double>(lo) * 0.96);
            hi = static_cast<float>(static_cast<double>(hi) * 1.04);
            if (n < 1001) ratio_test = false;
            if (n < 501) allowed_test = false;
        }
        if (n > 60) {
            l = static_cast<std::int32_t>(GameRng::step(rng) % 40);
        } else {
            if (!ratio_test && !allowed_test && ++sweep > MANAGER_COUNT) return NO_MANAGER;
            l = (l + 1) % 40;
        }
    }
}

void manager_apply_effects(Sim& sim, std::int32_t company, std::int32_t manager, bool remove) {
    auto c = find_record_mut<C>(sim.map, company);
    if (!c || !is_manager(manager)) return;
    const ManagerRow row = manager_row(sim, manager);
    for (std::size_t k = 0; k < 4; ++k) {
        const std::uint8_t cat = row.categories[k];
        if (cat == 0) continue;
        const std::int32_t pct = remove ? -row.percents[k] : row.percents[k];
        const auto f = C::modifiers[cat];
        // The clamp bounds the stored percent: 120 plus 20 is kept as 127.
        c->set(f, static_cast<std::int16_t>(std::clamp(c->get(f) + pct, -127, 127)));
    }
}

std::int32_t manager_hiring_cost(const Sim& sim, std::int32_t company, std::int32_t manager) {
    const double factor = modifier_factor(sim, CAT_MANAGER_SALARY, company);
    const auto salary =
        formats::saturating_cast<std::int32_t>(manager_row(sim, manager).salary * factor);
    // Dividing first drops the part below a whole thousand: 125,900 gives 62, hence 62,000. A
    // salary under 2000 costs nothing.
    return salary / 2000 * 1000;
}

void company_set_manager(Sim& sim, std::uint32_t& rng, std::int32_t minute, std::int32_t company,
                         std::int32_t manager, bool charge) {
    auto state = state_block(sim.map);
    if (!is_manager(manager) || state.get(StateBlock::manager_taken[manager]) != 0) return;
    if (!find_record<C>(sim.map, company)) return;

    // Priced before the swap, because the old manager's traits may touch the salary category and
    // still count towards this cost.
    const std::int32_t cost = manager_hiring_cost(sim, company, manager);

    const std::int32_t old = find_record<C>(sim.map, company)->get(C::manager);
    if (is_manager(old)) {
        manager_apply_effects(sim, company, old, true);
        state.set(StateBlock::manager_taken[old], 0);
    }
    find_record_mut<C>(sim.map, company)->set(C::manager, manager);
    manager_apply_effects(sim, company, manager, false);
    // The byte holds the company's number; being nonzero, it makes pick_manager and a second hire
    // refuse him.
    state.set(StateBlock::manager_taken[manager], static_cast<std::uint8_t>(company));

    if (charge) {
        formats::Bytes& rec =
            *pool_get_mut(sim.map.pool(C::pool), static_cast<std::uint64_t>(company));
        if (auto view = CompanyFinance::load(rec)) {
            view->post(CAT_SALARIES, -static_cast<double>(cost));
            view->store(rec);
        }
    }

    ManagerPick pick = manager_pick_of(sim);
    pick.year = static_cast<std::uint16_t>(minute / MINUTES_PER_YEAR);
    pick.month = minute % MINUTES_PER_YEAR / MINUTES_PER_MONTH + 1;
    for (const std::uint64_t w : company_roster(sim)) {
        for (std::size_t j = 0; j < 2; ++j) {
            auto wc = find_record_mut<C>(sim.map, w);
            if (!wc || wc->get(C::manager_candidates[j]) != manager) continue;
            const auto view = CompanyFinance::load(wc->bytes());
            if (!view) continue;
            // Both current candidates are excluded, so the manager drawn differs from the one in
            // the other slot. He is not marked taken, so two companies may be offered the same
            // one.
            ManagerPick p = pick;
            for (std::int32_t m = 0; m < MANAGER_COUNT; ++m)
                p.taken[m] = state.get(StateBlock::manager_taken[m]);
            p.year_row = view->ledger_year;
            p.past_rows = view->ledger_past;
            p.founding_year = view->founding_year;
            p.exclude_a = wc->get(C::manager_candidates[0]);
            p.exclude_b = wc->get(C::manager_candidates[1]);
            wc->set(C::manager_candidates[j], pick_manager(p, rng));
        }
    }
    record_step(sim.step_counters, "company_set_manager");
}

void company_set_chairman(Sim& sim, std::int32_t minute, std::int32_t company) {
    auto c = find_record_mut<C>(sim.map, company);
    if (!c) return;
    const std::int32_t chairman = c->get(C::chairman);
    if (chairman == 0) return;
    const std::int32_t year = static_cast<std::uint16_t>(minute / MINUTES_PER_YEAR);
    if (auto p = find_record_mut<PersonRecord>(sim.map, chairman)) {
        // Grading comes before either record is cleared, while both still show who held the seat.
        if (p->get(PersonRecord::chaired_company) != 0) chairman_grade_leaving(*p, *c, year);
        p->set(PersonRecord::chaired_company, 0);
        if (p->get(PersonRecord::human) != 0)
            note_deviation(sim.deviation_notes, "set_local_company",
                           "the classic routine that hands the local player a new company is not "
                           "run when a human chairman is removed",
                           "the local player's company in the header is left as it was");
    }
    chairman_seat(*c, 0, false, 0, year);
    record_step(sim.step_counters, "company_set_chairman");
}

std::int32_t person_rating_level(formats::RecordView<CompanyRecord> company) {
    // Nine points of standing make one level: -50 gives 0, -49 gives 1, 0 gives 6, and 50 or more
    // gives 12.
    const std::int32_t a = company.get(C::chairman_standing) + 58;
    return a < 9 ? 0 : std::min(a / 9, 12);
}

}  // namespace kelbo::sim
