#include "sim/ai/engine.hpp"

#include <cmath>

#include "formats/data_image.hpp"
#include "formats/numeric.hpp"
#include "sim/ai/turn.hpp"
#include "sim/counters.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/rng.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint32_t ENGINE_FLAG = 0;
constexpr std::uint32_t ENGINE_CHOICE_VALUE = 20;
constexpr std::uint32_t ENGINE_SECOND_VALUE = 24;
constexpr std::uint32_t ENGINE_KIND = 40;
constexpr std::size_t ENGINE_ALLOWED = 383;

// A field of an engine row; 0 outside the table.
std::uint32_t engine_u8(const formats::DataImage& image, std::int32_t engine, std::uint32_t at) {
    if (engine < 0 || engine >= static_cast<std::int32_t>(formats::ENGINE_ROW_COUNT)) return 0;
    return image.u8_at(formats::engine_row_va(static_cast<std::uint32_t>(engine)) + at).value_or(0);
}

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
    for (std::int32_t pass = 0; pass < 3; ++pass) {
        std::int64_t best_score = -1;
        std::int32_t best = -1;
        for (std::int32_t j = 0; j < static_cast<std::int32_t>(formats::ENGINE_ROW_COUNT); ++j) {
            if (pass == 0 && engine_u8(image, j, ENGINE_KIND) == 2) continue;
            const std::int32_t h = ctx.modifier_percent(engine_category(j), ctx.company);
            const ServiceYears y = service_years(image, j);
            const bool in_years = y.first < year && y.last >= year;
            const bool new_this_year = y.first == year && y.last >= year && month >= 6;
            bool candidate =
                h > 0 || (h == 0 && engine_u8(image, j, ENGINE_FLAG) != 0 &&
                          ai_state_u8(view, ENGINE_ALLOWED + static_cast<std::size_t>(j)) != 0 &&
                          (in_years || new_this_year));
            if (pass == 2 && in_years) candidate = true;
            if (!candidate) continue;
            std::int32_t v = engine_i32(image, j, ENGINE_CHOICE_VALUE);
            if (value_kind == 0)
                v = static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(v) *
                    static_cast<std::uint32_t>(engine_i32(image, j, ENGINE_SECOND_VALUE)));
            const std::uint32_t r = GameRng::step(view.seed_word);
            const std::int64_t score =
                formats::saturating_cast<std::int64_t>(std::trunc(v * ((80 + r % 41) * 0.01)));
            if (score > best_score) {
                best_score = score;
                best = j;
            }
        }
        if (best >= 0) return best;
    }
    return 0;
}

// TODO: valuing the managers by their bonuses and hiring the best one is
// not built yet; until it is, the review only records its year and keeps
// the current manager.
void ai_review_manager(OpContext& ctx) {
    ctx.view.write(CompanyRecord::ai_review_year, ctx.company,
                   static_cast<std::int32_t>(ctx.view.year));
    record_step(ctx.view.step_counters, "ai_review_manager");
}

}  // namespace kelbo::sim
