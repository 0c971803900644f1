#pragma once
// The context of one construction, computer-player, scenario, editor or
// flood operation: a snapshot of the classic parameter tables, the view
// through which every record is reached, the scratch state the construction
// routines share, and the effects the operation leaves for its caller.
// A context lives for one operation and is dropped afterwards.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/exe/data_image.hpp"
#include "sim/build/track/tiles.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Parameters copied out of the data image for one operation.
struct ParamSnapshot {
    // Per building type, the low byte of each footprint cell: byte m is the
    // cell (row m / 10, column m % 10).
    std::vector<std::array<std::uint8_t, 100>> building_footprints;
    // Entry k: the track-piece table entry of direction set k names a piece.
    std::array<bool, 256> junction_flags_a{};
    std::array<bool, 256> junction_flags_b{};  // the table for route ends
    std::array<std::int32_t, 12> piece_costs{};
    std::array<float, 19> terrain_factors{};
    std::array<float, 5> cost_factors{};
    std::array<std::int32_t, 3> station_reach{};
    std::array<std::uint8_t, 80> finance_block{};
    std::array<float, 3> finance_triple{};
    std::array<float, 2> finance_pair{};

    static ParamSnapshot from_image(const formats::DataImage& image);
    friend bool operator==(const ParamSnapshot&, const ParamSnapshot&) = default;
};

// The effects an operation leaves for its caller.
namespace op_effect {
struct BuyIndustry {
    std::int32_t company = 0;
    std::int32_t building = 0;
    friend bool operator==(const BuyIndustry&, const BuyIndustry&) = default;
};
struct Trigger {
    std::uint8_t kind = 0;
    friend bool operator==(const Trigger&, const Trigger&) = default;
};
}  // namespace op_effect
using OpEffect = std::variant<op_effect::BuyIndustry, op_effect::Trigger>;

// A corner index of the corner grid with its height before the grading.
struct CornerLogEntry {
    std::int32_t index = 0;
    std::int32_t height = 0;
};

struct OpContext {
    ParamSnapshot params{};
    std::vector<OpEffect> effects{};
    std::vector<std::uint8_t> triggers{};
    std::vector<std::int32_t> ai_ids{};
    std::optional<std::vector<CornerLogEntry>> corner_log{};
    std::optional<JunctionSnapshot> junction_snapshot{};
    std::optional<formats::Bytes> whole_map_junctions{};
    TrainStepView& view;
    // Set by the command runner: the Sim's flag of deferred network rebuilds.
    bool* sim_networks_changed = nullptr;
    std::int32_t dirty = 0;
    TileRect dirty_rect{};
    std::int32_t company = 0;
    float sim_factor = 0.0f;
    std::int32_t planner_count_a = 0;
    std::int32_t planner_count_b = 0;
    std::int32_t bridge = 1;
    std::int32_t planner_limit = 2000;
    std::int32_t planner_cost = 0;
    bool single = false;
    bool electric = false;
    bool networks_deferred = false;
    bool ai_turn = false;

    // A fresh context over the view (`OpContext::new`).
    static OpContext open(TrainStepView& view);

    // The data image of the view's tables; an all-zero image when the Sim
    // has no tables.
    const formats::DataImage& image() const;

    // Hands the effects out: the raised triggers follow the other effects.
    std::vector<OpEffect> finish();

    // The summed cost percentages of category k: game, company, chairman.
    std::int32_t modifier_percent(std::int32_t k, std::int32_t company) const;

    // Grows the dirty rectangle to cover r and marks the context dirty.
    void mark_dirty(const TileRect& r);

    // Re-derives the flat and uniform-light marks of the dirty rectangle.
    void refresh_dirty_rect();
};

// The tile refresh inside a context: the context's snapshot, whole-map grid
// and electric option feed it.
TileRefreshContext tile_refresh_context(const OpContext& ctx);
bool tile_track_junction(const OpContext& ctx, std::int32_t x, std::int32_t y);
// Replaces the context's snapshot with the junction results of the
// rectangle (0 for tiles off the map; an empty rectangle gives no bytes).
void track_junction_snapshot(OpContext& ctx, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                             std::int32_t y1);
void track_tiles_recompute(OpContext& ctx, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                           std::int32_t y1);

}  // namespace kelbo::sim
