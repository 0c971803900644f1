/*
 * Wraps single construction operations for callers that have only the Sim and the World. The
 * changing adapters share one helper that opens a view, builds a context on it, runs the operation
 * and closes the view again. The read-only placement query opens its own view and has nothing to
 * hand back.
 */
#include "sim/convert/adapters.hpp"

#include "sim/build/context.hpp"
#include "sim/build/placement.hpp"
#include "sim/build/sites/demolish.hpp"
#include "sim/build/sites/rights.hpp"
#include "sim/build/train.hpp"
#include "sim/core/records.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

// Opens the view and a context on it, runs `f(ctx)` and closes both; the
// context's effects are dropped, the view's notices and freed cars go back
// to the Sim.
template <typename F>
auto run_in_context(Sim& sim, World& world, F&& f) {
    // The declaration order matters: the context is destroyed first, then the closer hands the
    // view's lists back, and the view itself goes last. Because a destructor does the closing, it
    // also happens when `f` throws, and after the return value has been computed.
    TrainStepView view = TrainStepView::open(sim, world, world.clock);
    struct Closer {
        TrainStepView& view;
        Sim& sim;
        ~Closer() { view.close(sim); }
    } closer{view, sim};
    OpContext ctx = OpContext::open(view);
    return f(ctx);
}

// The build tools' question: any answer but a refusal lets the building stand.
bool placement_allowed(const OpContext& ctx, std::int32_t type, std::int32_t x, std::int32_t y) {
    // Both placement queries come through here, so a preview and the real check ask with the same
    // options.
    return building_placement_check(ctx, x, y, type, 0, true, 0, true, false) != PLACEMENT_REFUSED;
}

}  // namespace

bool check_building_placement(Sim& sim, World& world, std::int32_t type, std::int32_t x,
                              std::int32_t y) {
    return run_in_context(sim, world,
                          [&](OpContext& ctx) { return placement_allowed(ctx, type, x, y); });
}

bool building_placement_allowed(const Sim& sim, const World& world, std::int32_t type,
                                std::int32_t x, std::int32_t y) {
    // Opened read-only and never closed into the Sim, which is what lets both arguments stay
    // const.
    TrainStepView view = TrainStepView::open_read_only(sim, world, world.clock);
    const OpContext ctx = OpContext::open(view);
    return placement_allowed(ctx, type, x, y);
}

void scenario_remove_track_and_trains(Sim& sim, World& world, std::int32_t company,
                                      std::int32_t value) {
    // Both removals run in one context, so the trains are removed from a view that already has the
    // track changes.
    run_in_context(sim, world, [&](OpContext& ctx) {
        remove_company_track(ctx, company, value, true);
        remove_company_trains(ctx, company, value);
    });
}

void scenario_remove_assets(Sim& sim, World& world, std::int32_t company, std::int32_t value,
                            std::int32_t kind, std::int32_t flag) {
    run_in_context(sim, world, [&](OpContext& ctx) {
        // Only the low eight bits of `kind` are passed on, and any nonzero `flag` counts as true.
        remove_company_assets(ctx, company, value, static_cast<std::uint8_t>(kind), flag != 0);
    });
}

void scenario_remove_buildings(Sim& sim, World& world, std::int32_t company, std::int32_t value) {
    run_in_context(sim, world,
                   [&](OpContext& ctx) { remove_company_buildings(ctx, company, value); });
}

void scenario_train_delete(Sim& sim, World& world, std::int32_t train) {
    if (train < 1 || !find_record<TrainRecord>(sim.map, train)) return;
    run_in_context(sim, world, [&](OpContext& ctx) { train_delete(ctx, train); });
}

void scenario_grant_rights(Sim& sim, World& world, std::int32_t territory, std::uint8_t rights,
                           bool grant, std::int32_t company) {
    run_in_context(sim, world, [&](OpContext& ctx) {
        territory_rights_apply(ctx, territory, rights, grant, company, false);
    });
}

void scenario_in_context(Sim& sim, World& world, const std::function<void(OpContext&)>& f) {
    // `f` runs before this returns, so it may capture the caller's locals by reference; it must
    // not keep the context, which ends with the call.
    run_in_context(sim, world, f);
}

}  // namespace kelbo::sim
