/*
 * Chooses two places for a company's first line and, unless only testing, has it built and queues
 * a notice. Places get a partly random rating, each pair of rated places close enough gets a value
 * that falls with distance, and the best pairs are priced into a fixed set of slots by
 * ai_build_first_line in estimate mode. The slot with the highest value per cost is then passed to
 * the same function again. If that fails, the slot is struck out and the loop returns to the
 * remaining slots and pairs.
 */
#include "sim/ai/first_line.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "formats/numeric.hpp"
#include "sim/ai/line.hpp"
#include "sim/ai/network.hpp"
#include "sim/ai/turn.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/world/notice.hpp"
#include "sim/world/notice_layout.hpp"

namespace kelbo::sim {

namespace {

constexpr std::size_t SLOTS = 20;
constexpr std::int32_t ENOUGH_FEASIBLE = 3;
constexpr double LOW_CASH = 350000.0;
constexpr std::uint8_t NOTICE_FOUNDED = 5;
constexpr std::uint8_t NOTICE_CONNECTED = 6;

// One place from the pool. The id reads its record here, while key is the id stored in that
// record, which the building calls and the notices take. A rating of 0 keeps the place out of
// every pair, and taken hides it from later searches without changing the pair table.
struct Candidate {
    std::int32_t id = 0;
    std::int32_t key = 0;
    std::int32_t x = 0, y = 0;
    std::int32_t rating = 0;
    bool taken = false;
};

// One priced pair. The indices i and j point into cands and are set only when the estimate
// succeeds. Once filled, a slot is never reused, even when its pair proves infeasible.
struct Slot {
    bool filled = false;
    bool feasible = false;
    std::int32_t cost = 0;
    std::size_t i = 0, j = 0;
};

}  // namespace

// Between 13 and 24 tiles a quarter of the distance plus 15 is used, so 13 gives 18 and 24 gives
// 21. From 25 to 74 the distance itself is returned, and 75 or more gives 0 like anything below
// 13.
std::int32_t ai_pair_divisor(std::int32_t d) {
    if (d < 13) return 0;
    const std::int32_t v = d >= 25 ? d : (d >> 2) + 15;
    return v >= 75 ? 0 : v;
}

bool ai_plan_first_line(OpContext& ctx, std::int32_t test_mode) {
    TrainStepView& view = ctx.view;
    const std::int32_t c = ctx.company;
    const bool testing = test_mode != 0;
    record_step(view.step_counters, "ai_plan_first_line");
    // Company 0 skips this gate. Any other company short of cash goes on only with a factor of at
    // least 0.7, and the negated comparison would turn a NaN away as well.
    if (c != 0 && view.read(CompanyRecord::balance[0], c) < LOW_CASH &&
        !(static_cast<double>(view.read(CompanyRecord::ai_factor, c)) >= 0.7))
        return false;

    std::vector<Candidate> cands;
    for (const std::int32_t p : pool_ids_i32(view.map, PlaceRecord::pool)) {
        if (cands.size() >= AI_FIRST_LINE_CANDIDATES) break;
        Candidate k;
        k.id = p;
        k.key = view.read(PlaceRecord::id, p);
        k.x = static_cast<std::int16_t>(view.read(PlaceRecord::x, p));
        k.y = static_cast<std::int16_t>(view.read(PlaceRecord::y, p));
        // Only a place of kind 0 that no station serves is rated. The generator is stepped for
        // these places alone, so a change to this test also shifts the later random choices.
        if (view.read(PlaceRecord::kind, p) == 0 && nth_serving_station(ctx, p, 1) == 0) {
            const auto o = static_cast<std::int32_t>(ai_place_score(ctx, p, c));
            const std::uint32_t r = GameRng::step(view.seed_word);
            // The score over 1024 is scaled by a random 0.70 to 1.30. A score of 102400 with r %
            // 61 equal to 30 gives 100 * 1.00 = 100.
            k.rating = formats::saturating_cast<std::int32_t>(static_cast<double>(o >> 10) *
                                                              (((r % 61) + 70) * 0.01));
        }
        cands.push_back(k);
    }
    const std::size_t n = cands.size();
    // Only entries with i < j are filled, and 0 means the two are not paired.
    std::vector<std::int32_t> pair(n * n, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const Candidate &a = cands[i], &b = cands[j];
            if (a.rating <= 0 || b.rating <= 0) continue;
            const std::int64_t dx = std::int64_t{a.x} - b.x, dy = std::int64_t{a.y} - b.y;
            // The sum of both offsets is limited first, so 50 by 50 is dropped although its
            // straight distance of about 70 would pass the divisor.
            if (std::llabs(dx) + std::llabs(dy) > 99) continue;
            const auto d = formats::saturating_cast<std::int32_t>(
                std::sqrt(static_cast<double>(dx * dx + dy * dy)));
            const std::int32_t v = ai_pair_divisor(d);
            if (v == 0) continue;
            // The unsigned product wraps on overflow instead of being undefined, and a negative
            // result is never picked because the search needs a value above 0. Ratings 200 and 300
            // at distance 40 give 60000 / 1600 = 37.
            const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.rating) *
                                                           static_cast<std::uint32_t>(b.rating));
            pair[i * n + j] = product / (v * v);
        }

    std::array<Slot, SLOTS> slots{};
    bool built = false;
    std::size_t built_i = 0, built_j = 0;
    bool planning = true;
    while (planning) {
        // Fill free slots while fewer than three are feasible; each slot is
        // filled at most once, so the planning ends.
        std::int32_t counted = 0;
        bool exhausted = false, filled_any = false;
        for (Slot& s : slots) {
            if (s.filled) {
                counted += s.feasible ? 1 : 0;
                continue;
            }
            // With three feasible pairs the empty slots are left alone. They can still be filled
            // in a later pass when a chosen pair fails to build.
            if (counted >= ENOUGH_FEASIBLE) continue;
            std::int32_t best = 0;
            std::size_t bi = 0, bj = 0;
            for (std::size_t i = 0; i < n; ++i) {
                if (cands[i].taken) continue;
                for (std::size_t j = i + 1; j < n; ++j)
                    if (!cands[j].taken && pair[i * n + j] > best) {
                        best = pair[i * n + j];
                        bi = i;
                        bj = j;
                    }
            }
            if (best <= 0) {
                exhausted = true;
                break;
            }
            s.filled = true;
            filled_any = true;
            std::int32_t cost = 0;
            s.feasible = ai_build_first_line(ctx, cands[bi].key, cands[bj].key, true, &cost);
            s.cost = cost;
            if (s.feasible) {
                s.i = bi;
                s.j = bj;
                ++counted;
            }
            const std::uint32_t r = GameRng::step(view.seed_word);
            // Retires one end of the pair just priced, feasible or not: the first place in four
            // cases of ten, otherwise the second. The same pair cannot come up again, yet the
            // other place may still find a new partner.
            cands[r % 10 < 4 ? bi : bj].taken = true;
        }
        if (exhausted) break;

        Slot* chosen = nullptr;
        float best_ratio = 0.0f;
        for (Slot& s : slots) {
            if (!s.filled || !s.feasible) continue;
            const double ratio = static_cast<double>(pair[s.i * n + s.j]) / s.cost;
            if (ratio > static_cast<double>(best_ratio)) {
                // The best ratio is kept as a float but compared as a double, so a later slot with
                // an equal ratio can still win when rounding lowered the stored one.
                best_ratio = static_cast<float>(ratio);
                chosen = &s;
            }
        }
        if (!chosen) {
            // Another pass can only help when this one filled a slot.
            if (counted > 0 && filled_any) continue;
            break;
        }
        // Sites are chosen afresh here, and a real build lays track instead of planning it, so a
        // pair with a good estimate can still fail.
        if (ai_build_first_line(ctx, cands[chosen->i].key, cands[chosen->j].key, testing,
                                nullptr)) {
            built = true;
            built_i = chosen->i;
            built_j = chosen->j;
            planning = false;
        } else {
            chosen->feasible = false;
        }
    }
    // A test leaves before the news flag is touched and before any notice is queued.
    if (testing) return built;

    // The first real call to get here sets the flag, whether or not a line was built, and
    // announces the founding only if there is a chairman. The connection notice therefore needs a
    // later call that builds.
    if (view.read(CompanyRecord::ai_first_line_news, c) != 0) {
        if (built) {
            record_step(view.step_counters, "ai_news_connected");
            Notice notice = notice_of_kind(NOTICE_CONNECTED);
            notice_set(notice, CompanyNotice::company, c);
            notice_set(notice, CompanyNotice::place, cands[built_i].key);
            notice_set(notice, CompanyNotice::second_place, cands[built_j].key);
            push_effect(view, notice);
        }
    } else {
        view.write(CompanyRecord::ai_first_line_news, c, 1);
        if (view.read(CompanyRecord::chairman, c) != 0) {
            if (built)
                note_deviation(view.deviation_notes, "company_name_from_towns",
                               "the new company is not renamed after nearby towns",
                               "ai_plan_first_line");
            record_step(view.step_counters, "ai_news_founded");
            Notice notice = notice_of_kind(NOTICE_FOUNDED);
            notice_set(notice, CompanyNotice::company, c);
            push_effect(view, notice);
        }
    }
    return built;
}

}  // namespace kelbo::sim
