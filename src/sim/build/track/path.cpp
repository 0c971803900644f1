/*
 * Finds the cheapest way between two tiles, either over land where track could be laid or along
 * track that is already there. A search state is a tile plus the side it was entered by, so bends
 * can be judged and priced. setup checks the request and fixes box and prices, seed queues the
 * first steps, search takes states by rising cost, walk follows the stored parents back from the
 * target, and finish_build checks and prices the whole route. The stages share the request copy,
 * the node table and the open queue, so they depend on running in that order.
 */
#include "sim/build/track/path.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "formats/exe/image_addresses.hpp"
#include "formats/numeric.hpp"
#include "sim/core/atan.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/map/tilemark.hpp"
#include "sim/track/rules.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trainstep/cost.hpp"

namespace kelbo::sim {

namespace {

using formats::Map;
using K = TrackRecord;

// Packs a tile into one key, y in the high half. The cast through uint32_t keeps a negative x from
// spreading its sign bits over y.
std::uint64_t key(std::int32_t x, std::int32_t y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32) |
           static_cast<std::uint32_t>(x);
}

// What the search knows of one tile, indexed by entry side, the direction pointing back to the
// tile before. parent holds the entry side of that earlier tile, which is enough to step back
// without stored coordinates. best and parent count just for sides whose bit is set in reached.
struct NodeRecord {
    std::array<std::uint32_t, 8> best{};
    std::array<std::uint8_t, 8> parent{};
    std::uint8_t reached = 0;
};

struct OpenEntry {
    std::uint32_t cost = 0;
    std::int32_t x = 0, y = 0;
    std::uint8_t side = 0, river = 0, ocean = 0;
};

// Buckets of width 4, each kept in ascending cost with the newest of equal
// costs first; taking scans from the bucket of the last cost taken.
class OpenBuckets {
  public:
    // Looks for the place from head on, so entries already taken are left alone. A cost of 9
    // pushed into a bucket holding 8, 9 and 11 goes between 8 and the old 9.
    void push(const OpenEntry& e) {
        const std::size_t b = e.cost / 4;
        if (b >= buckets_.size()) buckets_.resize(b + 1);
        Bucket& bucket = buckets_[b];
        auto it =
            std::find_if(bucket.items.begin() + static_cast<std::ptrdiff_t>(bucket.head),
                         bucket.items.end(), [&](const OpenEntry& o) { return o.cost >= e.cost; });
        bucket.items.insert(it, e);
        if (b < cursor_) cursor_ = b;
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    // Needs a queue that is not empty, as the scan for the next filled bucket has no end test;
    // search asks empty() first.
    OpenEntry take() {
        while (buckets_[cursor_].head == buckets_[cursor_].items.size())
            ++cursor_;
        Bucket& bucket = buckets_[cursor_];
        const OpenEntry e = bucket.items[bucket.head++];
        if (bucket.head == bucket.items.size()) {
            bucket.items.clear();
            bucket.head = 0;
        }
        --count_;
        return e;
    }

  private:
    struct Bucket {
        std::vector<OpenEntry> items;
        std::size_t head = 0;
    };
    std::vector<Bucket> buckets_;
    std::size_t cursor_ = 0;
    std::size_t count_ = 0;
};

// Holds one planning job. A run fills nodes_ and open_ and does not clear them, so
// plan_track_route makes a new object for each request.
class Planner {
  public:
    Planner(OpContext& ctx, const RouteRequest& rq) : ctx_(ctx), map_(ctx.view.map), rq_(rq) {}

    RoutePlan run();

  private:
    std::uint8_t tile_byte(std::int32_t x, std::int32_t y, std::size_t i) const {
        const formats::Tile* t = map_tile(map_, x, y);
        return t ? t->bytes[i] : 0;
    }
    std::optional<RecordView<TrackRecord>> piece(std::int32_t x, std::int32_t y) const {
        const formats::Tile* t = map_tile(map_, x, y);
        if (!t) return std::nullopt;
        return find_record<TrackRecord>(map_, t->get(formats::TileFields::track));
    }
    std::uint8_t dirs(std::int32_t x, std::int32_t y) const {
        const auto p = piece(x, y);
        return p ? p->get(K::dirs) : 0;
    }
    bool allowed(std::int32_t x, std::int32_t y, std::int32_t c, std::int32_t d, bool end,
                 std::uint8_t river = 0, std::uint8_t ocean = 0) const {
        return route_step_allowed(ctx_, st_, x, y, c, d, end, false, river, ocean);
    }
    std::uint8_t river_kind(std::int32_t x, std::int32_t y, std::int32_t dir) const {
        return river_crossing_kind(map_, st_.interior, x, y, dir);
    }
    std::uint8_t ocean_kind(std::int32_t x, std::int32_t y, std::int32_t dir) const {
        return ocean_crossing_kind(map_, x, y, dir);
    }

    // Using a direction costs 0 where the company's own track already has it, 10 on bare ground or
    // on an own piece without it, and 30 on another owner's piece. Routes are thus drawn to own
    // track.
    std::int32_t side_cost(std::int32_t x, std::int32_t y, std::uint8_t bit) const {
        const auto p = piece(x, y);
        if (!p) return 10;
        if (p->get(K::owner) != static_cast<std::uint8_t>(rq_.company)) return 30;
        return (p->get(K::dirs) & bit) ? 0 : 10;
    }

    std::int32_t step_cost(std::int32_t x, std::int32_t y, std::int32_t a, std::int32_t b) const {
        const auto ua = static_cast<std::size_t>(a & 7);
        const std::int32_t nx = x + DIR_DX[ua], ny = y + DIR_DY[ua];
        if (st_.build) {
            std::int32_t cost = st_.heading_costs[ua] + side_cost(x, y, dir_bit(a ^ 4)) +
                                side_cost(nx, ny, dir_bit(a));
            if (a != b) cost += 15;
            if (ctx_.ai_turn) {
                const std::int32_t h0 = corner_elevation(map_, x, y);
                const std::int32_t h1 = corner_elevation(map_, nx, ny);
                const std::int32_t diff = h0 - h1;
                // With ai_turn set, a height difference above 8 multiplies the price by its square
                // over 64: 16 makes the step four times as dear, 8 leaves it unchanged.
                if (std::abs(diff) > 8) cost = cost * diff * diff / 64;
            }
            return cost;
        }
        // Following costs 2 for an even direction and 3 for a diagonal, close to the ratio of
        // their lengths. For a company other than 0, track it does not own costs three times as
        // much.
        const bool odd = (a & 1) != 0;
        std::int32_t cost = odd ? 3 : 2;
        if (rq_.company != 0) {
            const auto p = piece(x, y);
            const bool own = p && p->get(K::owner) == static_cast<std::uint8_t>(rq_.company);
            if (!own) cost = odd ? 9 : 6;
        }
        // a and b are opposite just for the turn back on the spot at the end of search's loop,
        // which makes 2 into 6.
        if ((a ^ b) == 4) cost *= 3;
        return cost;
    }

    // Queues a state that lies in the box, stays within the cost limit and beats what is stored
    // for the same tile and side. An equal cost is refused, so the first way found keeps its
    // parent. An older, dearer entry stays queued until search drops it as stale.
    void node_push(std::int32_t x, std::int32_t y, std::int32_t side, std::int32_t parent,
                   std::int64_t cost, std::uint8_t river, std::uint8_t ocean) {
        if (x < st_.min_x || x > st_.max_x || y < st_.min_y || y > st_.max_y) return;
        if (cost > st_.cost_limit || cost < 0) return;
        NodeRecord& rec = nodes_[key(x, y)];
        const auto s = static_cast<std::size_t>(side & 7);
        const auto c = static_cast<std::uint32_t>(cost);
        if ((rec.reached & dir_bit(side)) && rec.best[s] <= c) return;
        rec.reached |= dir_bit(side);
        rec.best[s] = c;
        rec.parent[s] = static_cast<std::uint8_t>(parent & 7);
        open_.push({c, x, y, static_cast<std::uint8_t>(s), river, ocean});
    }

    bool setup();
    void seed();
    std::optional<std::tuple<std::int32_t, std::int32_t, std::uint8_t>> search();
    bool walk(RoutePlan& plan, std::int32_t gx, std::int32_t gy, std::uint8_t gw);
    bool finish_build(RoutePlan& plan);

    OpContext& ctx_;
    const Map& map_;
    // A copy, because seed sets unusable directions to -1 and the later stages must read the
    // changed values.
    RouteRequest rq_;
    PlannerState st_;
    std::unordered_map<std::uint64_t, NodeRecord> nodes_;
    OpenBuckets open_;
};

bool Planner::setup() {
    const std::int32_t sx = rq_.start_x, sy = rq_.start_y, tx = rq_.target_x, ty = rq_.target_y;
    if (!on_map(map_, sx, sy) || !on_map(map_, tx, ty)) return false;
    st_.build = rq_.build;
    st_.company = rq_.company;
    st_.target_x = tx;
    st_.target_y = ty;
    const double dist =
        std::sqrt(static_cast<double>((sx - tx) * (sx - tx) + (sy - ty) * (sy - ty)));
    // Both ends are tested here because search accepts the target before it gets to its own test
    // for electric track.
    if (!st_.build && rq_.electric_only) {
        for (auto [x, y] : {std::pair{sx, sy}, std::pair{tx, ty}}) {
            const auto p = piece(x, y);
            if (!p || !(p->get(K::track_flags) & K::flag_electric)) return false;
        }
    }
    if (st_.build) {
        for (auto [x, y] : {std::pair{sx, sy}, std::pair{tx, ty}})
            if (tile_is_ocean(map_, x, y) || (tile_byte(x, y, 2) & formats::TILE_BYTE2_STRUCTURE))
                return false;
        // The limit grows with distance: ten tiles allow (10 + 5) * 240 = 3600.
        st_.cost_limit = formats::trunc_i32((dist + 5.0) * 240.0);
    }
    if (rq_.company != 0) {
        const auto c = find_record<CompanyRecord>(map_, rq_.company);
        const std::uint8_t all = !c          ? 0
                                 : st_.build ? c->get(CompanyRecord::all_track_rights)
                                             : c->get(CompanyRecord::all_train_rights);
        st_.rights_needed = rq_.company < 0 || !c || all == 0;
        const std::uint8_t mask = st_.build ? 2 : 1;
        if (st_.rights_needed && (!rights_or_ocean(map_, rq_.company, mask, sx, sy) ||
                                  !rights_or_ocean(map_, rq_.company, mask, tx, ty)))
            return false;
        if (st_.build && !company_may_build_at(map_, rq_.company, sx, sy) &&
            !company_may_build_at(map_, rq_.company, tx, ty))
            return false;
    }
    const auto w = static_cast<std::int32_t>(map_.width);
    const auto h = static_cast<std::int32_t>(map_.height);
    if (st_.build) {
        // Room for detours around the two ends: 3 tiles plus half the distance, that half capped
        // at 5. A distance of 4 gives 5 tiles, 10 or more gives 8.
        const std::int32_t m = std::min(formats::trunc_i32(dist) / 2, 5) + 3;
        st_.min_x = std::min(sx, tx) - m;
        st_.max_x = std::max(sx, tx) + m;
        st_.min_y = std::min(sy, ty) - m;
        st_.max_y = std::max(sy, ty) + m;
        auto inside = [](std::int32_t v, std::int32_t n) { return v >= 7 && v <= n - 8; };
        st_.interior = inside(sx, w) && inside(tx, w) && inside(sy, h) && inside(ty, h);
    } else {
        st_.min_x = 0;
        st_.min_y = 0;
        st_.max_x = w - 1;
        st_.max_y = h - 1;
        const auto s = state_block(map_);
        using SB = formats::StateBlock;
        // Following counts as interior when the recorded track extent keeps 3 tiles clear of the
        // edges, so that the narrower box below cuts no track off. track_lay_route widens that
        // extent.
        st_.interior = s.get(SB::track_extent[0]) >= 3 && s.get(SB::track_extent[1]) >= 3 &&
                       s.get(SB::track_extent[2]) <= w - 4 && s.get(SB::track_extent[3]) <= h - 4;
    }
    const std::int32_t e = st_.interior ? 3 : 0;
    st_.min_x = std::max(st_.min_x, e);
    st_.min_y = std::max(st_.min_y, e);
    st_.max_x = std::min(st_.max_x, w - 1 - e);
    st_.max_y = std::min(st_.max_y, h - 1 - e);
    if (st_.build) {
        const std::int32_t territory = tile_byte(sx, sy, 9);
        const auto image_cost =
            static_cast<std::int32_t>(ctx_.image().u32_at(formats::PLANNER_COST_VA).value_or(0));
        ctx_.planner_cost = formats::trunc_i32(
            static_cast<double>(cost_multiplier(map_, 11, rq_.company, 0, territory)) * image_cost);
        ctx_.planner_limit = formats::trunc_i32(
            static_cast<double>(cost_multiplier(map_, 9, rq_.company, 0, territory)) * 2000.0);
        // The bearing of the target: 0 north, 90 east.
        const double slope = static_cast<double>(sy - ty) / (static_cast<double>(tx - sx) + 0.01);
        // The 0.01 keeps a target in the same column from dividing by zero. For a target 10 tiles
        // due north the slope is 1000 and the first term about -89.95; adding 90 and truncating
        // gives 0.
        const std::int32_t bearing =
            formats::trunc_i32(deterministic_atan(slope) * -57.3 + (tx < sx ? 270.0 : 90.0));
        for (std::int32_t k = 0; k < 8; ++k) {
            const std::int32_t r = (((360 + 45 * k - bearing) % 360) + 360) % 360;
            // Folds the angle between heading and target into 0 to 180, then weighs it one and a
            // half times above 100 degrees and twice above 150. With the target due north, k = 0
            // costs 20, k = 1 costs 59 with the factor for diagonals, k = 2 costs 65 and k = 4
            // costs 200.
            const std::int32_t d = r <= 180 ? r : 360 - r;
            const std::int32_t dd = d > 150 ? 2 * d : d >= 101 ? formats::trunc_i32(1.5 * d) : d;
            std::int32_t c = dd / 2 + 20;
            if (k & 1) c = formats::trunc_i32(c * 1.41);
            st_.heading_costs[static_cast<std::size_t>(k)] = c;
        }
    }
    return true;
}

void Planner::seed() {
    const std::int32_t sx = rq_.start_x, sy = rq_.start_y;
    // Following from a given side queues the start tile itself, as if it had been entered there,
    // so the first move already obeys the rules for turns.
    if (!st_.build && rq_.start_dir != -1) {
        node_push(sx, sy, rq_.start_dir, 0, 1, 0, 0);
        return;
    }
    if (st_.build) {
        // A direction is usable if track could run along it either way at that end. Otherwise it
        // becomes -1, which opens the search to all directions instead of failing it.
        auto usable = [&](std::int32_t x, std::int32_t y, std::int32_t d) {
            return d >= 0 && d <= 7 &&
                   (allowed(x, y, d, d, true) || allowed(x, y, d ^ 4, d ^ 4, true));
        };
        if (!usable(sx, sy, rq_.start_dir)) rq_.start_dir = -1;
        if (!usable(rq_.target_x, rq_.target_y, rq_.target_dir)) rq_.target_dir = -1;
        if (rq_.start_dir != -1) {
            const std::int32_t d = rq_.start_dir;
            for (std::int32_t a : {d ^ 4, d}) {
                if (!allowed(sx, sy, a, a, true)) continue;
                const auto ua = static_cast<std::size_t>(a);
                const std::int32_t nx = sx + DIR_DX[ua], ny = sy + DIR_DY[ua];
                node_push(nx, ny, a ^ 4, 0, 1, river_kind(nx, ny, a), ocean_kind(nx, ny, a));
            }
            return;
        }
    }
    const bool start_track = (tile_byte(sx, sy, 2) & formats::TILE_BYTE2_TRACK) != 0;
    for (std::int32_t u = 0; u < 8; ++u) {
        const auto uu = static_cast<std::size_t>(u);
        const std::int32_t nx = sx + DIR_DX[uu], ny = sy + DIR_DY[uu];
        if (st_.build) {
            const std::uint8_t rk = river_kind(sx, sy, u);
            const std::uint8_t ok = ocean_kind(sx, sy, u);
            // A first step on river kind 2 or 7 or ocean kind 2 is tried just where the start tile
            // has track already.
            const bool tried = (rk == 2 || rk == 7) ? start_track : (ok != 2 || start_track);
            if (!tried || !allowed(sx, sy, u, u ^ 4, true, rk, ok)) continue;
            node_push(nx, ny, u ^ 4, 0, std::int64_t{step_cost(sx, sy, u, u)} + 1,
                      river_kind(nx, ny, u), ocean_kind(nx, ny, u));
        } else if (dirs(sx, sy) & dir_bit(u)) {
            node_push(nx, ny, u ^ 4, 0, std::int64_t{step_cost(sx, sy, u, u)} + 1, 0, 0);
        }
    }
}

// Takes the cheapest state until the target comes up. As no step has a negative price, the first
// arrival accepted is also the cheapest. An empty queue means there is no route.
std::optional<std::tuple<std::int32_t, std::int32_t, std::uint8_t>> Planner::search() {
    const std::int32_t td = rq_.target_dir;
    while (!open_.empty()) {
        const OpenEntry e = open_.take();
        const std::int32_t x = e.x, y = e.y, w = e.side;
        const auto it = nodes_.find(key(x, y));
        if (it != nodes_.end() && e.cost > it->second.best[e.side]) continue;
        const std::int64_t u = e.cost;
        // The wanted side or its opposite will do. On arrival by another side the target is passed
        // through like an ordinary tile, and the search goes on.
        if (x == rq_.target_x && y == rq_.target_y &&
            (td == -1 || w == td || (w ^ (td & 7)) == 4)) {
            if (!st_.build) return std::tuple{x, y, e.side};
            // New track must also be able to run straight on through the target; if not, this
            // arrival is dropped, but one by another side may still succeed.
            if (allowed(x, y, w, w ^ 4, false, e.river, e.ocean)) return std::tuple{x, y, e.side};
            continue;
        }
        const std::uint8_t here = dirs(x, y);
        if (!st_.build) {
            if (rq_.electric_only) {
                const auto p = piece(x, y);
                if (!p || !(p->get(K::track_flags) & K::flag_electric)) continue;
            }
            if (st_.rights_needed && !(company_rights(map_, rq_.company, tile_byte(x, y, 9)) & 1) &&
                !tile_is_ocean(map_, x, y))
                continue;
        }
        auto next_of = [&](std::int32_t a) {
            const auto ua = static_cast<std::size_t>(a & 7);
            return std::pair{x + DIR_DX[ua], y + DIR_DY[ua]};
        };
        // Crossings have to be straight: no turn is made on a tile that is part of one, nor onto a
        // tile with a river kind of its own.
        auto bend = [&](std::int32_t a) {
            const auto [nx, ny] = next_of(a);
            const std::int64_t cost = u + step_cost(x, y, a, (w & 7) ^ 4);
            if (st_.build) {
                if (e.river != 0 || e.ocean != 0) return;
                if (!allowed(x, y, a, w, false)) return;
                if (river_kind(nx, ny, a) != 0) return;
                node_push(nx, ny, a ^ 4, w, cost, 0, ocean_kind(nx, ny, a));
            } else if (here & dir_bit(a)) {
                node_push(nx, ny, a ^ 4, w, cost, 0, 0);
            }
        };
        // Straight on is w ^ 4, so w + 3 and w + 5 are the turns of 45 degrees to either side; for
        // w = 0 these are 3 and 5. The order of the pushes settles ties, since the newest of equal
        // costs is taken first.
        bend((w + 3) & 7);
        {
            const std::int32_t z = w ^ 4;
            const auto [nx, ny] = next_of(z);
            const std::int64_t cost = u + step_cost(x, y, z, z);
            if (st_.build) {
                if (allowed(x, y, z, w, false, e.river, e.ocean)) {
                    std::uint8_t river = 0;
                    // A river crossing runs through its kinds in order, 1 to 2 to 3, 4 to 5, or 6
                    // to 7. The tile after 3, 5 or 7 gets 0; the map is asked for a kind when the
                    // present tile is not in a crossing.
                    if (e.river != 0) {
                        const std::uint8_t b = e.river;
                        river = (b == 3 || b == 5 || b == 7) ? 0 : static_cast<std::uint8_t>(b + 1);
                    } else {
                        river = river_kind(nx, ny, z);
                    }
                    node_push(nx, ny, w & 7, w, cost, river, ocean_kind(nx, ny, z));
                }
            } else if (here & dir_bit(z)) {
                node_push(nx, ny, w & 7, w, cost, 0, 0);
            }
        }
        bend((w + 5) & 7);
        if (!st_.build && (here & dir_bit(w))) {
            const auto [nx, ny] = next_of(w);
            node_push(nx, ny, w ^ 4, w, u + step_cost(x, y, w, w ^ 4), 0, 0);
        }
    }
    return std::nullopt;
}

// Steps back from the target through the stored parents. xs is the entry side of the present tile
// and ys that of the tile after it, so the way out is ys ^ 4: if the next tile was entered by side
// 6, this one is left in direction 2. At the target both are equal, which makes its way out
// straight ahead.
bool Planner::walk(RoutePlan& plan, std::int32_t gx, std::int32_t gy, std::uint8_t gw) {
    std::int32_t x = gx, y = gy;
    std::uint8_t xs = gw, ys = gw;
    std::uint32_t count = 0;
    const bool limited =
        header_block(map_).get(formats::HeaderBlock::limited_track) != 0 && rq_.company != 0;
    const auto company = find_record<CompanyRecord>(map_, rq_.company);
    const std::int64_t allowance = company ? company->get(CompanyRecord::track_allowance) : 0;
    // A tile has at most eight states, so a walk longer than this must be going round in a loop.
    const std::size_t guard = nodes_.size() * 8 + 8;
    const std::int32_t sd = rq_.start_dir;
    for (std::size_t step = 0;; ++step) {
        if (step > guard) return false;  // a parent chain that never reaches the start
        plan.entries.push_back({x, y, xs, static_cast<std::uint8_t>((ys ^ 4) & 7), 0, 0});
        const auto ux = static_cast<std::size_t>(xs & 7);
        const std::int32_t px = x + DIR_DX[ux], py = y + DIR_DY[ux];
        if (rq_.count_new_cells) {
            // A link counts as new unless both its tiles have track, so the first link leading off
            // old track is counted too.
            if (!(tile_byte(x, y, 2) & formats::TILE_BYTE2_TRACK) ||
                !(tile_byte(px, py, 2) & formats::TILE_BYTE2_TRACK))
                ++count;
            if (limited && allowance - count < 0) return false;
        }
        if (rq_.count_owner != 0) {
            ++ctx_.planner_count_b;
            const auto p = piece(x, y);
            if (!p || p->get(K::owner) != static_cast<std::uint8_t>(rq_.count_owner))
                ++ctx_.planner_count_a;
        }
        const auto it = nodes_.find(key(x, y));
        if (px == rq_.start_x && py == rq_.start_y) {
            // Reaching the start ends the walk, unless it is met at right angles to the wanted
            // direction (a difference of 2 or 6). Then the chain is followed on through the start
            // tile; exact_start accepts any angle.
            const std::int32_t r = (sd - xs + 8) & 7;
            if (sd == -1 || rq_.exact_start || (r != 2 && r != 6)) break;
        }
        if (it == nodes_.end()) return false;
        ys = xs;
        xs = it->second.parent[ux];
        x = px;
        y = py;
    }
    plan.entries.push_back(
        {rq_.start_x, rq_.start_y, xs, static_cast<std::uint8_t>((xs ^ 4) & 7), 0, 0});
    if (rq_.drop_start) plan.entries.pop_back();
    plan.new_cells = count;
    return true;
}

// Checks what search cannot see while it judges single steps: how the route meets itself. It runs
// from start to target because a river kind follows from the tile before.
bool Planner::finish_build(RoutePlan& plan) {
    struct Seen {
        std::uint8_t mask = 0;
        bool crossing = false;
    };
    std::unordered_map<std::uint64_t, Seen> seen;
    std::uint8_t t = 0;
    const std::uint8_t* prev_out = nullptr;
    for (auto it = plan.entries.rbegin(); it != plan.entries.rend(); ++it) {
        RouteEntry& e = *it;
        e.river = (t != 0 && t != 3 && t != 5 && t != 7) ? static_cast<std::uint8_t>(t + 1)
                                                         : river_kind(e.x, e.y, e.dir_out);
        std::uint8_t o = ocean_kind(e.x, e.y, e.dir_out);
        // Ocean kind 3 is kept just where the tile before was left in the same direction; the
        // first tile has none before it and loses the kind.
        if (o == 3 && !(prev_out && *prev_out == e.dir_out)) o = 0;
        e.ocean = o;
        Seen& s = seen[key(e.x, e.y)];
        // Gathers the directions the route uses on this tile over all its visits. The junction
        // table must permit them alone, and again when joined with the track already lying there.
        s.mask |= dir_bit(e.dir_in) | dir_bit(e.dir_out);
        if (!ctx_.params.junction_flags_a[s.mask]) return false;
        s.mask |= dirs(e.x, e.y);
        if (!ctx_.params.junction_flags_a[s.mask]) return false;
        if (s.crossing) return false;
        s.crossing = e.river != 0 || e.ocean != 0;
        t = e.river;
        prev_out = &e.dir_out;
    }
    if (plan.entries.empty()) return true;
    RouteEntry& goal = plan.entries.front();
    const bool goal_track = (tile_byte(goal.x, goal.y, 2) & formats::TILE_BYTE2_TRACK) != 0;
    // The route ends here, so river kinds 1 and 6 and ocean kind 1, which would lead on to further
    // tiles, are cleared. River kinds 2 and 4 and ocean kind 2 are accepted just where the goal
    // already has track.
    if (!goal_track && (goal.river == 2 || goal.river == 4)) return false;
    if (goal.river == 1 || goal.river == 6) goal.river = 0;
    if (!goal_track && goal.ocean == 2) return false;
    if (goal.ocean == 1) goal.ocean = 0;
    const std::size_t n = plan.entries.size();
    // walk gave both end tiles a made-up direction on their outer side; passing -1 keeps it out of
    // the price.
    for (std::size_t i = 0; i < n; ++i) {
        const RouteEntry& e = plan.entries[n - 1 - i];
        const std::int32_t out = (i + 1 == n) ? -1 : e.dir_out;
        const std::int32_t in = i == 0 ? -1 : e.dir_in;
        const TileCost c = tile_cost(ctx_, e.x, e.y, out, in, e.river, e.ocean, rq_.company);
        plan.costs.push_back(c.cost);
        plan.total_cost = static_cast<std::int32_t>(static_cast<std::uint32_t>(plan.total_cost) +
                                                    static_cast<std::uint32_t>(c.cost));
        plan.total_upgrade = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(plan.total_upgrade) + static_cast<std::uint32_t>(c.upgrade));
    }
    return true;
}

RoutePlan Planner::run() {
    RoutePlan plan;
    if (rq_.count_owner != 0) {
        ctx_.planner_count_a = 0;
        ctx_.planner_count_b = 0;
    }
    if (!setup()) return plan;
    seed();
    const auto goal = search();
    if (!goal) return plan;
    // A plain yes or no stops here with empty entries. Neither the track allowance nor the checks
    // in finish_build have been applied to such an answer.
    if (rq_.count_owner == 0 && !rq_.want_route) {
        plan.found = true;
        return plan;
    }
    const auto [gx, gy, gw] = *goal;
    if (!walk(plan, gx, gy, gw) || (st_.build && !finish_build(plan))) return RoutePlan{};
    plan.found = true;
    return plan;
}

}  // namespace

RoutePlan plan_track_route(OpContext& ctx, const RouteRequest& request) {
    return Planner(ctx, request).run();
}

}  // namespace kelbo::sim
