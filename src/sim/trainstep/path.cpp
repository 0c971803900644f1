#include "sim/trainstep/path.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "formats/terrain/terrain.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/records.hpp"
#include "sim/core/whole_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/map/tile_objects.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/physics.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/motion.hpp"

namespace kelbo::sim {
namespace {

using T = TrainRecord;

// The fix under which the search writes defined values into the high bits
// of the route flags.
constexpr std::uint64_t FIX_ROUTE_STEP_FLAGS = 1ull << 13;
constexpr std::int32_t MAX_COST = 999999999;
constexpr std::int32_t FRESH_BUDGET = 32;

// One tile the search reached: per arrival direction its cost and the
// predecessor's own arrival direction (valid where `mask` has the bit), and
// what the tile's piece offers, read once at the tile's first expansion.
struct PathNode {
    std::array<std::int32_t, 8> cost{};
    std::array<std::uint8_t, 8> from{};
    std::int32_t x = 0, y = 0;
    std::uint8_t mask = 0;
    bool piece_read = false;
    bool open = false;      // the engine may run on the piece and the company enter the tile
    bool foreign = false;   // steps off the tile cost three times the base
    std::uint8_t dirs = 0;  // the piece's direction bits
};

// The nodes in the order they were made, found by tile through an index of
// one slot per map tile, so that finding a tile's node costs one multiply
// and one load. The index is taken from the allocator zeroed, which for a
// large map hands out fresh pages that stay untouched until a search reaches
// them, so that a Sim pays for the part of the map its searches cover, not
// for the whole map. Nothing walks the index, so its layout cannot change a
// route; a node keeps its number while others are added, so that the queue
// holds numbers instead of tiles. The tables outlive one search: `clear`
// empties the index by starting a new generation, and a slot of an older one
// reads as empty. Tiles off the map have no node.
class PathNodes {
  public:
    // The number of the tile's node, made with all costs 0 and mask 0 when
    // the tile has none. The tile lies on the map the index was cleared for.
    std::uint32_t at(std::int32_t x, std::int32_t y) {
        Slot& slot = index_[slot_of(x, y)];
        if (slot.stamp == generation_) return slot.node;
        const auto i = static_cast<std::uint32_t>(nodes_.size());
        slot = {generation_, i};
        PathNode& n = nodes_.emplace_back();
        n.x = x;
        n.y = y;
        return i;
    }
    PathNode& operator[](std::uint32_t i) { return nodes_[i]; }
    PathNode* find(std::int32_t x, std::int32_t y) {
        if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width_ ||
            static_cast<std::uint32_t>(y) >= height_)
            return nullptr;
        const Slot& slot = index_[slot_of(x, y)];
        return slot.stamp == generation_ ? &nodes_[slot.node] : nullptr;
    }
    std::size_t size() const { return nodes_.size(); }
    // Empties the tables for a search over a map of that size.
    void clear(std::uint32_t width, std::uint32_t height) {
        nodes_.clear();
        if (width != width_ || height != height_ || !index_) {
            width_ = width;
            height_ = height;
            const std::size_t n = std::max<std::size_t>(std::size_t{width} * height, 1);
            index_.reset(static_cast<Slot*>(std::calloc(n, sizeof(Slot))));
            if (!index_) throw std::bad_alloc();
            generation_ = 1;
            return;
        }
        if (++generation_ == 0) {
            std::fill_n(index_.get(), std::size_t{width_} * height_, Slot{});
            generation_ = 1;
        }
    }

  private:
    struct Slot {
        std::uint32_t stamp = 0;  // the generation that wrote the slot
        std::uint32_t node = 0;
    };
    static_assert(std::is_trivially_copyable_v<Slot>, "zeroed memory is an empty slot");
    struct FreeSlots {
        void operator()(Slot* p) const { std::free(p); }
    };
    std::size_t slot_of(std::int32_t x, std::int32_t y) const {
        return std::size_t{static_cast<std::uint32_t>(y)} * width_ + static_cast<std::uint32_t>(x);
    }
    std::unique_ptr<Slot[], FreeSlots> index_;
    std::vector<PathNode> nodes_;
    std::uint32_t width_ = 0, height_ = 0;
    std::uint32_t generation_ = 1;
};

// The most a step can cost: a diagonal reversal off the company's track.
constexpr std::uint32_t MAX_STEP_COST = 27;

// The queue. Entries of equal cost form a stack (the one queued last is
// taken first, as the ordered buckets of width four give), and the stacks
// lie in a ring by cost: every entry is queued at most MAX_STEP_COST + 1
// above the lowest one queued (a seed costs a step and 1), so within the
// ring no two queued costs share a stack.
class PathQueue {
  public:
    struct Entry {
        std::uint32_t cost;
        std::uint32_t node;
        std::uint8_t dir;
    };
    void push(std::uint32_t cost, std::uint32_t node, std::uint8_t dir) {
        std::uint32_t& top = top_[cost % RING];
        entries_.push_back({{cost, node, dir}, top});
        top = static_cast<std::uint32_t>(entries_.size());
        ++queued_;
    }
    // Takes the entry of lowest cost, the one queued last among equals;
    // false when none is queued.
    bool take(Entry& out) {
        if (queued_ == 0) return false;
        while (top_[scan_ % RING] == 0)
            ++scan_;
        std::uint32_t& top = top_[scan_ % RING];
        const Linked& e = entries_[top - 1];
        top = e.next;
        --queued_;
        out = e.entry;
        return true;
    }
    void clear() {
        entries_.clear();
        top_.fill(0);
        queued_ = 0;
        scan_ = 0;
    }

  private:
    static constexpr std::uint32_t RING = 32;
    static_assert(MAX_STEP_COST + 1 < RING);
    struct Linked {
        Entry entry;
        std::uint32_t next;  // the entry below in its stack, + 1; 0: none
    };
    std::vector<Linked> entries_;            // every entry queued in this search
    std::array<std::uint32_t, RING> top_{};  // per cost mod RING: the top entry + 1; 0: empty
    std::size_t queued_ = 0;
    std::uint32_t scan_ = 0;  // the cost taken last; no entry lies below it
};

struct WayEntry {
    std::int32_t x, y;
    std::uint8_t dir_a, dir_b;
};

// The entries of a way (goal first) that a search writes into the ring:
// the ring takes at most FRESH_BUDGET slots from the start's end, each
// looking at most one entry further, so the entries before those are never
// read and a remembered way keeps only the rest.
constexpr std::size_t WAY_END = FRESH_BUDGET + 8;

// A way of `size` entries of which the last `held` lie at `entries`.
struct WayEnd {
    const WayEntry* entries = nullptr;
    std::size_t held = 0, size = 0;
    const WayEntry& operator[](std::size_t k) const { return entries[k - (size - held)]; }
};

struct KeptWay {
    std::vector<WayEntry> end;  // the last entries, at most WAY_END
    std::size_t size = 0;       // 0: no way was found
    WayEnd view() const { return {end.data(), end.size(), size}; }
};

// Everything a search reads besides the map's track, rights and ground:
// the states it starts from, its goal and bounds, and what the train may
// run on.
struct WayKey {
    std::int32_t start_x = 0, start_y = 0, goal_x = 0, goal_y = 0;
    std::int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    std::int32_t company = 0;
    std::uint8_t prev_dir = 8;  // 8: a fresh route, started in every direction of the piece
    bool constrained = false, electric = false, rights = false;
    friend bool operator==(const WayKey&, const WayKey&) = default;
};

struct WayKeyHash {
    std::size_t operator()(const WayKey& k) const {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        const auto mix = [&](std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
        mix(static_cast<std::uint32_t>(k.start_x) |
            std::uint64_t{static_cast<std::uint32_t>(k.start_y)} << 32);
        mix(static_cast<std::uint32_t>(k.goal_x) |
            std::uint64_t{static_cast<std::uint32_t>(k.goal_y)} << 32);
        mix(static_cast<std::uint32_t>(k.min_x) | std::uint64_t{static_cast<std::uint32_t>(k.min_y)}
                                                      << 32);
        mix(static_cast<std::uint32_t>(k.max_x) | std::uint64_t{static_cast<std::uint32_t>(k.max_y)}
                                                      << 32);
        mix(static_cast<std::uint32_t>(k.company) | std::uint64_t{k.prev_dir} << 32 |
            std::uint64_t{k.constrained} << 40 | std::uint64_t{k.electric} << 41 |
            std::uint64_t{k.rights} << 42);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// The ways searches found (goal first, as the search leaves them; empty
// when there was none), by what they started from. Trains on a line search
// again and again from the same slots to the same stops, and a search is a
// pure function of its key and of the track, rights and ground of the map
// it ran on, so the way stays right while that map keeps its track mark.
// Nothing walks the table, so its order cannot change a route.
class RememberedWays {
  public:
    const KeptWay* find(const formats::Map& map, const WayKey& key) {
        follow(map);
        const auto it = ways_.find(key);
        return it == ways_.end() ? nullptr : &it->second;
    }
    void keep(const formats::Map& map, const WayKey& key, const std::vector<WayEntry>& way) {
        follow(map);
        // A bound on the memory, far above the searches of a month of a
        // large game between two changes of its track.
        if (ways_.size() >= MAX_WAYS) ways_.clear();
        const std::size_t from = way.size() - std::min(way.size(), WAY_END);
        ways_.insert_or_assign(
            key, KeptWay{{way.begin() + static_cast<std::ptrdiff_t>(from), way.end()}, way.size()});
    }
    void clear() { ways_.clear(); }

  private:
    static constexpr std::size_t MAX_WAYS = 8192;
    void follow(const formats::Map& map) {
        if (map_ == &map && mark_ == map.track_mark.value()) return;
        ways_.clear();
        map_ = &map;
        mark_ = map.track_mark.value();
    }
    const formats::Map* map_ = nullptr;
    std::uint64_t mark_ = 0;
    std::unordered_map<WayKey, KeptWay, WayKeyHash> ways_;
};

}  // namespace

// The state of a search. The Sim keeps one for all its searches (in the
// train step's scratch), so that the tables are allocated once, not per
// search or per pass; `reset` makes it as good as new.
struct PathSearch {
    PathNodes nodes;
    PathQueue queue;
    std::int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    std::vector<WayEntry> way;
    RememberedWays remembered;
    // How many searches took a remembered way. Kept here rather than among
    // the Sim's step counts, which runs are compared by: a search counts
    // there the same either way.
    std::uint64_t reused = 0;

    void reset(std::uint32_t width, std::uint32_t height) {
        nodes.clear(width, height);
        queue.clear();
        way.clear();
    }
    PathNode* find(std::int32_t x, std::int32_t y) { return nodes.find(x, y); }
};

PathSearch& PathTables::get() {
    if (!tables_) tables_ = std::make_shared<PathSearch>();
    return *tables_;
}

PathTables& PathTables::operator=(const PathTables& o) {
    if (tables_) tables_->remembered.clear();
    reuse_ = o.reuse_;
    return *this;
}

std::uint64_t path_ways_reused(PathTables& tables) {
    return tables.get().reused;
}

void PathTables::set_reuse(bool on) {
    reuse_ = on;
    if (tables_) tables_->remembered.clear();
}

namespace {

// Offers a state; only a strictly lower cost improves a state, and among
// equal costs the entry queued last is taken first.
void train_path_relax(PathSearch& s, std::int32_t x, std::int32_t y, std::uint8_t dir,
                      std::uint8_t from, std::int32_t cost) {
    if (x < s.min_x || x > s.max_x || y < s.min_y || y > s.max_y || cost > MAX_COST) return;
    const std::uint32_t i = s.nodes.at(x, y);
    PathNode& n = s.nodes[i];
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << dir);
    if ((n.mask & bit) && cost >= n.cost[dir]) return;
    n.mask |= bit;
    n.cost[dir] = cost;
    n.from[dir] = from;
    s.queue.push(static_cast<std::uint32_t>(cost), i, dir);
}

struct Tile2 {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const Tile2&, const Tile2&) = default;
};

bool electrified(const TrainStepView& view, std::int32_t x, std::int32_t y) {
    auto track = find_record<TrackRecord>(view.map, view.tile_track_piece(x, y));
    return track && (track->get(TrackRecord::track_flags) & TrackRecord::flag_electric) != 0;
}

Tile2 stop_goal(const TrainStepView& view, std::int32_t train, std::int32_t cur) {
    const auto k = static_cast<std::uint32_t>(cur);
    if (view.stop_get(train, k, TrainStop::flags) & TrainStop::flag_waypoint)
        return {view.stop_get(train, k, TrainStop::tile_x),
                view.stop_get(train, k, TrainStop::tile_y)};
    const std::uint16_t station = view.stop_get(train, k, TrainStop::station);
    if (station == 0) return {};
    return {view.read(StationRecord::station_x, station),
            view.read(StationRecord::station_y, station)};
}

bool fails_search(TrainStepView& view, std::int32_t train) {
    view.write(T::path_failed, train, 1);
    view.write(T::path_retry, train, 0);
    return false;
}

}  // namespace

std::uint8_t tile_track_dirs(const TrainStepView& view, std::int32_t x, std::int32_t y) {
    auto track = find_record<TrackRecord>(view.map, view.tile_track_piece(x, y));
    return track ? track->get(TrackRecord::dirs) : 0;
}

namespace {
// Whether steps off the piece (none: no track) cost as off the company's
// own track.
bool foreign_piece(const std::optional<RecordView<TrackRecord>>& track, std::int32_t company) {
    return company != 0 && (!track || track->get(TrackRecord::owner) != company);
}
std::int32_t step_cost_of(bool foreign, std::uint8_t exit, std::uint8_t travel) {
    std::int32_t base = (exit & 1) ? 3 : 2;
    if (foreign) base *= 3;
    return (exit ^ travel) == 4 ? 3 * base : base;
}
}  // namespace

std::int32_t train_path_step_cost(const TrainStepView& view, std::int32_t x, std::int32_t y,
                                  std::uint8_t exit, std::uint8_t travel, std::int32_t company) {
    return step_cost_of(
        foreign_piece(find_record<TrackRecord>(view.map, view.tile_track_piece(x, y)), company),
        exit, travel);
}

void train_route_init(TrainStepView& view, std::int32_t train) {
    formats::TrainExtras* e = view.extras_mut(train);
    if (!e)
        return view.note_violation("train_no_extras",
                                   fmt::format("train {} has no extras for a route", train));
    constexpr std::array<std::uint8_t, 4> pattern{0x0D, 0xF0, 0xAD, 0xBA};
    e->route.assign(8 * T::route_slots, 0);
    for (std::size_t i = 0; i < e->route.size(); ++i)
        e->route[i] = pattern[i % 4];
    view.write(T::route_steps, train, T::route_slots);
    view.write(T::route_tail, train, -1);
    view.write(T::route_count, train, 0);
    view.write(T::route_flag, train, 1);
}

namespace {

enum class WaySearch : std::uint8_t { Found, None, Broken };

// The search itself: from the key's start to its goal over the map's track,
// leaving the way found in `s.way`, goal first. Reads nothing of the train
// but its id, for the note on a broken chain.
WaySearch search_way(TrainStepView& view, PathSearch& s, const WayKey& key, std::int32_t train) {
    s.reset(view.map.width, view.map.height);
    s.min_x = key.min_x;
    s.min_y = key.min_y;
    s.max_x = key.max_x;
    s.max_y = key.max_y;
    const Tile2 start{key.start_x, key.start_y};
    const Tile2 goal{key.goal_x, key.goal_y};
    const std::optional<std::uint8_t> prev_dir =
        key.prev_dir < 8 ? std::optional<std::uint8_t>(key.prev_dir) : std::nullopt;
    const bool constrained = key.constrained, electric = key.electric, rights = key.rights;
    const std::int32_t company = key.company;

    if (!prev_dir) {
        const std::uint8_t bits = tile_track_dirs(view, start.x, start.y);
        for (std::uint8_t d = 0; d < 8; ++d)
            if (bits & (1u << d))
                train_path_relax(s, start.x + DIR_DX[d], start.y + DIR_DY[d], d ^ 4, 0,
                                 train_path_step_cost(view, start.x, start.y, d, d, company) + 1);
    } else {
        train_path_relax(s, start.x, start.y, *prev_dir, 0, 1);
    }

    std::optional<std::uint8_t> found;
    for (PathQueue::Entry e; s.queue.take(e);) {
        PathNode& n = s.nodes[e.node];
        if (n.x == goal.x && n.y == goal.y) {
            found = e.dir;
            break;
        }
        const std::uint8_t d = e.dir;
        // An entry whose state was improved after it was queued: the better
        // entry was taken first, so nothing this one offers is lower.
        if (static_cast<std::int32_t>(e.cost) != n.cost[d]) continue;
        if (!n.piece_read) {
            const auto track = find_record<TrackRecord>(view.map, view.tile_track_piece(n.x, n.y));
            n.piece_read = true;
            n.open = (!electric || (track && (track->get(TrackRecord::track_flags) &
                                              TrackRecord::flag_electric) != 0)) &&
                     (!rights || view.tile_open_to_company(company, n.x, n.y));
            n.foreign = foreign_piece(track, company);
            n.dirs = track ? track->get(TrackRecord::dirs) : 0;
        }
        if (!n.open) continue;
        // Copied: a relax may add nodes and move this one.
        const std::int32_t x = n.x, y = n.y;
        const std::uint8_t bits = n.dirs;
        const bool foreign = n.foreign;
        const std::uint8_t travel = d ^ 4;
        for (const std::uint8_t exit : {static_cast<std::uint8_t>((d + 3) % 8), travel,
                                        static_cast<std::uint8_t>((d + 5) % 8), d}) {
            if (!(bits & (1u << exit))) continue;
            train_path_relax(
                s, x + DIR_DX[exit], y + DIR_DY[exit], exit ^ 4, d,
                static_cast<std::int32_t>(e.cost) + step_cost_of(foreign, exit, travel));
        }
    }
    if (!found) return WaySearch::None;

    // The way back from the goal, goal first.
    std::vector<WayEntry>& way = s.way;
    {
        std::uint8_t d = *found;
        std::uint8_t prev_exit = d ^ 4;
        Tile2 at = goal;
        // Every state is reached at most once per direction, so a walk longer
        // than eight steps per node is a broken chain.
        const std::size_t guard = 8 * s.nodes.size() + 8;
        // The node of the tile just appended, found once: it is the node
        // the step before looked up for the tile it moved to.
        const PathNode* left = s.find(at.x, at.y);
        for (;;) {
            way.push_back({at.x, at.y, d, prev_exit});
            at = {at.x + DIR_DX[d], at.y + DIR_DY[d]};
            const bool right_angle =
                prev_dir && (*prev_dir == (d + 2) % 8 || *prev_dir == (d + 6) % 8);
            if (at == start && (!constrained || !right_angle)) break;
            const PathNode* next = s.find(at.x, at.y);
            if (!left || !next || way.size() > guard) {
                view.note_violation(
                    "path_no_node",
                    fmt::format("the way of train {} breaks off at ({}, {})", train, at.x, at.y));
                return WaySearch::Broken;
            }
            prev_exit = d ^ 4;
            d = left->from[d];
            left = next;
        }
        way.push_back({start.x, start.y, d, static_cast<std::uint8_t>(d ^ 4)});
    }

    return WaySearch::Found;
}

}  // namespace

bool train_path_search(TrainStepView& view, std::int32_t train) {
    if (train < 1 || !find_record<TrainRecord>(view.map, train)) return false;
    const std::int32_t cars = view.read(T::cars, train);
    if (cars == 0) return false;
    if (view.read(T::path_failed, train) != 0 && view.read(T::path_retry, train) == 0) return false;

    // Start and budget.
    const bool has_route = view.read(T::route_flag, train) != 0;
    const std::int32_t head = view.read(T::head_car, train);
    std::int32_t budget = FRESH_BUDGET;
    Tile2 start;
    if (has_route && view.read(T::route_count, train) > 0) {
        budget = FRESH_BUDGET - view.read(T::route_count, train);
        if (budget < 1) return false;
        const auto tail = static_cast<std::uint32_t>(view.read(T::route_tail, train));
        start = {static_cast<std::int32_t>(view.route_get(train, RouteColumn::X, tail)),
                 static_cast<std::int32_t>(view.route_get(train, RouteColumn::Y, tail))};
    } else if (head > 0) {
        start = {view.read(CarRecord::tile_x, head), view.read(CarRecord::tile_y, head)};
    }

    // Goal: stops on the start tile are passed over, at most cars + 1 times.
    Tile2 goal = stop_goal(view, train, view.read(T::current_stop, train));
    for (std::int32_t same = 0; goal == start;) {
        const std::int32_t cur = view.read(T::current_stop, train);
        train_stop_cargo(view, train, (cur + 1) % cars, false);
        if (++same == cars + 1) return false;
        goal = stop_goal(view, train, view.read(T::current_stop, train));
    }

    // The previous slot: its arrival direction, and whether it ended a stretch.
    std::optional<std::uint8_t> prev_dir;
    bool prev_goal = false;
    const bool have_prev = has_route;
    if (has_route) {
        const auto tail = static_cast<std::uint32_t>(view.read(T::route_tail, train));
        prev_dir = static_cast<std::uint8_t>(view.route_get(train, RouteColumn::DirA, tail));
        prev_goal = (view.route_flags_low(train, tail) & 9) == 9;
    }

    const formats::DataImage& image = view_image(view);
    const std::int8_t engine =
        car_type_row(image, view.read(CarRecord::car_type, head), view.map.record_faults)
            .get(CarTypeRow::engine_type);
    const bool electric = engine_type_bytes(image, engine, view.map.record_faults)
                              .get(EngineTypeBytes::engine_kind) == EngineTypeBytes::kind_electric;
    const std::int32_t company = view.read(T::company, train);

    if (!on_map(view.map, start.x, start.y) || !on_map(view.map, goal.x, goal.y))
        return fails_search(view, train);
    if (electric && (!electrified(view, start.x, start.y) || !electrified(view, goal.x, goal.y)))
        return fails_search(view, train);
    bool rights = false;
    if (company != 0) {
        auto c = find_record<CompanyRecord>(view.map, company);
        rights = !(company > 0 && c && c->get(CompanyRecord::all_train_rights) != 0);
    }
    if (rights && (!view.tile_open_to_company(company, start.x, start.y) ||
                   !view.tile_open_to_company(company, goal.x, goal.y)))
        return fails_search(view, train);

    // Counted and timed from here, where the search itself begins, so that a
    // run can report the share of its time the searches take.
    record_step(view.step_counters, "train_path_search");
    const StepTimer timer(view.step_times, "train_path_search");
    PathSearch& s = view.scratch.path_tables.get();
    const bool constrained = have_prev && !prev_goal;
    WayKey key{.start_x = start.x,
               .start_y = start.y,
               .goal_x = goal.x,
               .goal_y = goal.y,
               .company = company,
               .prev_dir = prev_dir.value_or(8),
               .constrained = constrained,
               .electric = electric,
               .rights = rights};
    {
        const auto state = state_block(view.map);
        std::array<std::int32_t, 4> extent{};
        for (std::size_t i = 0; i < 4; ++i)
            extent[i] = state.get_or_zero(formats::StateBlock::track_extent[i]);
        const auto w = static_cast<std::int32_t>(view.map.width);
        const auto h = static_cast<std::int32_t>(view.map.height);
        const std::int32_t margin =
            (extent[0] > 2 && extent[1] > 2 && extent[2] <= w - 4 && extent[3] <= h - 4) ? 3 : 0;
        key.min_x = key.min_y = margin;
        key.max_x = w - margin - 1;
        key.max_y = h - margin - 1;
    }
    // A train limited to the territories its company holds rights in reads
    // the ground, territory and rights of every tile it passes, which change
    // without the track mark: its searches are always made afresh.
    const bool reuse = view.scratch.path_tables.reuse() && !rights;
    const KeptWay* known = reuse ? s.remembered.find(view.map, key) : nullptr;
    if (known) {
        ++s.reused;
    } else {
        switch (search_way(view, s, key, train)) {
            case WaySearch::Found:
                break;
            case WaySearch::None:
                if (reuse) s.remembered.keep(view.map, key, {});
                return fails_search(view, train);
            case WaySearch::Broken:
                return fails_search(view, train);
        }
        if (reuse) s.remembered.keep(view.map, key, s.way);
    }
    if (known && known->size == 0) return fails_search(view, train);
    const WayEnd way = known ? known->view() : WayEnd{s.way.data(), s.way.size(), s.way.size()};

    if (!has_route) train_route_init(view, train);
    const auto m = static_cast<std::int32_t>(way.size) - (constrained ? 1 : 0);
    const auto n = static_cast<std::int32_t>(view.route_len(train));
    const std::int32_t limit = std::min(budget, n - view.read(T::route_count, train));
    const bool fix = (view.fix_bits & FIX_ROUTE_STEP_FLAGS) != 0;
    // The ring's end is kept here while the way is written and stored once
    // after; the route columns are looked up once for all the slots.
    std::int32_t count = view.read(T::route_count, train);
    std::int32_t tail = view.read(T::route_tail, train);
    formats::TrainExtras* const ex = view.extras_mut(train);
    const std::uint32_t un = view.route_len(train);
    const TrainRoute route{ex, un};
    // A cell the block does not hold is left to the view, which notes it.
    auto set = [&](RouteColumn column, std::uint32_t slot, std::uint32_t value) {
        if (!route.set(column, slot, value)) view.route_set_in(ex, un, train, column, slot, value);
    };
    auto append = [&](const WayEntry& w, std::uint8_t dir_a, std::uint8_t dir_b) {
        const std::int32_t slot = (tail + 1) % n;
        ++count;
        tail = slot;
        const auto u = static_cast<std::uint32_t>(slot);
        set(RouteColumn::X, u, static_cast<std::uint16_t>(w.x));
        set(RouteColumn::Y, u, static_cast<std::uint16_t>(w.y));
        set(RouteColumn::DirA, u, dir_a);
        set(RouteColumn::DirB, u, dir_b);
        return u;
    };
    std::int32_t written = 0;
    for (std::int32_t i = 0; limit > 0 && i < m; ++i) {
        const std::int32_t k = m - 1 - i;
        const WayEntry& w = way[static_cast<std::size_t>(k)];
        const std::uint32_t slot = append(w, w.dir_a, w.dir_b);
        // A cell that cannot be written reads 0 and stays 0 when cleaned, so
        // the cleaned value is what the slot reads after the clean-up.
        const std::uint32_t cleaned = route.step(slot).flags & (fix ? 0x3F06u : 0xFFF6u);
        set(RouteColumn::Flags, slot, cleaned);
        const auto low = static_cast<std::uint8_t>(cleaned);
        const auto mark = [&](std::uint8_t value) {
            set(RouteColumn::Flags, slot, (cleaned & 0xFF00u) | value);
        };
        if (i == m - 1) {
            mark(low | 9);
        } else if (i == 0 && prev_goal) {
            mark(low | 8);
        } else if (k >= 1 && count >= 2 && [&] {
                       const RouteCells before = route.step((slot + un - 1) % un);
                       const WayEntry& next = way[static_cast<std::size_t>(k - 1)];
                       return before.x == next.x && before.y == next.y;
                   }()) {
            mark(low | 1);
            set(RouteColumn::DirB, slot, (w.dir_b & 7) ^ 4);
            if (written + 1 < limit) {
                const std::uint32_t again = append(w, (w.dir_a & 7) ^ 4, w.dir_b);
                view.route_set_flags_low(route, train, again, route.flags_low(again) & 0xFE);
                ++written;
            }
        } else {
            mark(low & 0xFE);
        }
        if (i == 0 && !have_prev) {
            const auto t = static_cast<std::uint32_t>(tail);
            set(RouteColumn::DirA, t, (route.step(t).dir_b & 7) ^ 4);
            view.route_set_flags_low(route, train, t, route.flags_low(t) | 1);
        }
        ++written;
        if (written >= limit) break;
    }
    if (written > 0) {
        view.write(T::route_count, train, count);
        view.write(T::route_tail, train, tail);
    }

    view.write(T::planned_tiles, train,
               static_cast<std::int16_t>(view.read(T::entered_tiles, train) + m));
    view.write(T::path_failed, train, 0);
    view.write(T::path_retry, train, 0);
    return true;
}

void train_stop_cargo(TrainStepView& view, std::int32_t train, std::int32_t k, bool free_route) {
    if (k < 0 || k >= view.read(T::cars, train)) k = 0;
    if (view.read(T::current_stop, train) == static_cast<std::int8_t>(k)) return;
    const std::int32_t head = view.read(T::head_car, train);
    // A train in the loading state keeps its wait timer.
    if (view.read(CarRecord::marks_tile, head) != 0 && view.read(T::state, train) != STATE_LOADING)
        view.write(T::wait_timer, train, 0);
    view.write(T::current_stop, train, static_cast<std::int8_t>(k));
    view.write(T::planned_tiles, train, 0);
    view.write(T::entered_tiles, train, 0);
    view.write(T::trip_steps_own, train, 0);
    view.write(T::trip_owner_count, train, 0);
    view.write(T::redraw_tile_x, train, -1);
    // The tile under the head counts as the first of the new leg.
    if (view.read(CarRecord::marks_tile, head) != 0)
        tile_redraw(view, train, view.read(CarRecord::tile_x, head),
                    view.read(CarRecord::tile_y, head));
    view.write(T::path_retry, train, 0);
    view.write(T::path_failed, train, 0);
    for (std::int32_t car = head, guard = 0; car > 0 && guard < 10000; ++guard) {
        view.write(CarRecord::target_x, car, -1);
        car = view.read(CarRecord::next_car, car);
    }
    if (free_route) train_route_free(view, train);
    if (view.option_34545 != 0)
        note_deviation(view.deviation_notes, "train_stop_cargo_570229",
                       "the cargo lists of the train are not rebuilt under this option",
                       "trains: sending a train to a stop");
    view.write(T::consist_cache, train, 0);
}

std::uint8_t tile_station_cargo_flag(const TrainStepView& view, std::int32_t x, std::int32_t y,
                                     std::uint8_t d) {
    const auto p = find_record<TrackRecord>(view.map, view.tile_track_piece(x, y));
    if (!p || !(p->get(TrackRecord::track_flags) & TrackRecord::flag_double)) return 0;
    return train_constants(view_image(view), view.map.record_faults)
        .get(TrainConstants::lane_variant[d]);
}

namespace {

// The improvements that refill a train's levels.
constexpr std::int32_t SANDING_TOWER = 0x400;
constexpr std::int32_t WATER_TOWER = 0x800;
constexpr std::int32_t ROUNDHOUSE = 0x200000;

float worn(float level, double wear) {
    return static_cast<float>(static_cast<double>(level) - wear);
}

// A slot's lane bits taken from the piece under it.
void refresh_lane(TrainStepView& view, const TrainRoute& route, std::int32_t train,
                  std::uint32_t slot) {
    const RouteCells step = route.step(slot);
    const std::uint8_t v = tile_station_cargo_flag(view, step.x, step.y, step.dir_a);
    view.route_set_flags_low(
        route, train, slot,
        static_cast<std::uint8_t>(((v * 2) & 6) | (static_cast<std::uint8_t>(step.flags) & 0xF9)));
}

std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

void route_trim_behind_tail(TrainStepView& view, std::int32_t train, std::uint32_t slot) {
    const std::int32_t d =
        ((view.read(T::route_tail, train) - static_cast<std::int32_t>(slot)) % 32 + 32) % 32;
    if (view.read(T::route_count, train) - d - 1 > 8) view.write(T::route_count, train, d + 9);
}

namespace {

// The step of `route_step` over the car and its train looked up once,
// through either view.
template <typename CarSpan, typename TrainSpan>
bool route_step_on(TrainStepView& view, std::int32_t car, const CarSpan& c, std::int32_t train,
                   const TrainSpan& t) {
    using C = CarRecord;
    const std::int32_t cx = c.get(C::tile_x), cy = c.get(C::tile_y);
    if (train_route_current(t, c.get(C::route_index)) && !train_path_search(view, train))
        return false;
    const bool head = t.get(T::head_car) == car;
    const auto next = static_cast<std::uint32_t>((c.get(C::route_index) + 1) % 32);
    // Looked up after the search, which may lay the route out afresh;
    // nothing below adds or drops a train's extras.
    const TrainRoute route = view.route_of(train, t.get(T::route_steps));
    const RouteCells step = route.step(next);
    const std::int32_t x = step.x, y = step.y;
    const std::uint8_t a = step.dir_a, b = step.dir_b;
    if (head) {
        if (track_held_by_other(view, x, y, t.get(T::occupancy_key), a, b).first) {
            train_set_state(view, train, true, 1, STATE_WAIT_TRACK);
            return false;
        }
        train_set_state(view, train, false, 0, STATE_RUNNING);
        t.set(T::territory, view.tile_byte(x, y, 9));
        const auto cur =
            static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.get(C::route_index)));
        if (t.get(T::being_built) != 0) {
            refresh_lane(view, route, train, cur);
            c.set(C::track_variant, static_cast<std::uint8_t>((route.flags_low(cur) >> 1) & 3));
        } else {
            const auto k = train_constants(view_image(view), view.map.record_faults);
            t.set(T::weight_tiles, wrapping_add(t.get(T::weight_tiles), t.get(T::train_weight)));
            t.set(T::condition_b,
                  worn(t.get(T::condition_b), k.get(TrainConstants::wear_maintenance)));
            t.set(T::condition_c, worn(t.get(T::condition_c), k.get(TrainConstants::wear_water)));
            const double g = train_grade(view, train);
            t.set(T::condition_a,
                  worn(t.get(T::condition_a), std::abs(g) * k.get(TrainConstants::wear_sand)));
        }
        if (view.option_34545 != 0 && (view.tile_byte(cx, cy, 6) & formats::TILE_BYTE6_STATION))
            note_deviation(view.deviation_notes, "route_step_570229",
                           "the station cargo lists kept under this option are not updated",
                           "trains: route step");
        if (view.tile_byte(x, y, 6) & formats::TILE_BYTE6_STATION) {
            const std::int32_t station = view.tile_kind4_ref(x, y);
            if (station > 0 && find_record<StationRecord>(view.map, station)) {
                const std::int32_t imp = view.read(StationRecord::improvements, station);
                if (imp & SANDING_TOWER) t.set(T::condition_a, 100.0f);
                if (imp & WATER_TOWER) t.set(T::condition_c, 100.0f);
                if (imp & ROUNDHOUSE) t.set(T::condition_b, 100.0f);
            }
        }
        refresh_lane(view, route, train, next);
    } else if (c.get(C::unload_mark) != 0) {
        // The check clears a mark; most cars carry none.
        car_block_check(view, car, train);
    }
    const bool probing = c.get(C::probe_depth) != 0;
    const std::int16_t id = c.get(C::car_id);
    if (!probing) view.tile_remove_object(cx, cy, OBJECT_CAR, id);
    c.set(C::route_index, static_cast<std::int16_t>(next));
    if (t.get(T::tail_car) == car) route_trim_behind_tail(view, train, next);
    c.set(C::tile_x, static_cast<std::int16_t>(x));
    c.set(C::tile_y, static_cast<std::int16_t>(y));
    c.set(C::dir_in, a);
    c.set(C::dir_out, b);
    c.set(C::track_variant, static_cast<std::uint8_t>((route.flags_low(next) >> 1) & 3));
    if (head) tile_redraw(view, train, x, y);
    if (!probing) view.tile_add_object(x, y, OBJECT_CAR, id);
    return true;
}

}  // namespace

bool route_step(TrainStepView& view, std::int32_t car) {
    // The car and its train are looked up once: a route step frees neither,
    // and their bytes stay where they are while other records come and go.
    // Without either there is no route to step along.
    const auto c = find_record_mut<CarRecord>(view.map, car);
    if (!c) return false;
    const std::int32_t train = c->get(CarRecord::train);
    const auto t = find_record_mut<TrainRecord>(view.map, train);
    if (!t) return false;
    const auto whole_c = WholeRecordSpan<CarRecord>::of(*c);
    const auto whole_t = WholeRecordSpan<TrainRecord>::of(*t);
    if (whole_c && whole_t) return route_step_on(view, car, *whole_c, train, *whole_t);
    return route_step_on(view, car, *c, train, *t);
}

namespace {

// `tile_redraw` over the train looked up once, through either view.
template <typename TrainSpan>
void tile_redraw_on(TrainStepView& view, std::int32_t train, TrainSpan& t, std::int32_t x,
                    std::int32_t y) {
    if (x == t.get(T::redraw_tile_x) && y == t.get(T::redraw_tile_y)) return;
    t.set(T::redraw_tile_x, static_cast<std::int16_t>(x));
    t.set(T::redraw_tile_y, static_cast<std::int16_t>(y));
    t.set(T::entered_tiles, static_cast<std::int16_t>(t.get(T::entered_tiles) + 1));
    t.set(T::motion_count, static_cast<std::int16_t>(t.get(T::motion_count) + 1));
    auto piece = find_record_mut<TrackRecord>(view.map, view.tile_track_piece(x, y));
    if (!piece)
        return view.note_violation(
            "redraw_without_track",
            fmt::format("train {} entered ({}, {}) without track", train, x, y));
    // The traffic figures are summed as 32-bit integers in their bytes.
    const std::int32_t weight = t.get(T::train_weight);
    for (const auto f : {TrackRecord::traffic_a, TrackRecord::traffic_b})
        piece->set(f, std::bit_cast<float>(
                          wrapping_add(std::bit_cast<std::int32_t>(piece->get(f)), weight)));
    const std::uint8_t flags = piece->get(TrackRecord::track_flags);
    if (!(flags & TrackRecord::flag_visited)) {
        piece->set(TrackRecord::track_flags,
                   static_cast<std::uint8_t>(flags | TrackRecord::flag_visited));
        const auto header = header_block(view.map);
        if (header.has(formats::HeaderBlock::byte_34544) &&
            header.get(formats::HeaderBlock::byte_34544) != 0)
            note_deviation(view.deviation_notes, "tile_redraw_570228",
                           "the tile of a first visit is not redrawn under this option",
                           "trains: tile redraw");
    }
    const std::int32_t owner = piece->get(TrackRecord::owner);
    const std::int32_t company = t.get(T::company);
    const std::uint8_t may_run = t.get(T::may_run);
    std::uint8_t mark = 0;
    if (t.get(T::throttle) > train_constants(view_image(view), view.map.record_faults)
                                 .get(TrainConstants::right_of_way_throttle)) {
        mark = may_run;
        if (may_run != 0 && t.get(T::active) != 0 && owner == company)
            mark = static_cast<std::uint8_t>(may_run + 4);
    }
    t.set(T::incident_mark, mark);
    const std::uint8_t listed = t.get(T::trip_owner_count);
    auto own_step = [&] {
        t.set(T::trip_steps_own, static_cast<std::int16_t>(t.get(T::trip_steps_own) + 1));
    };
    if (owner == company) {
        own_step();
    } else {
        for (std::uint8_t i = 0; i < listed && i < 4; ++i)
            if (t.get(T::trip_owner[i]) == owner) {
                // A listed owner's tile counts there and nowhere else.
                t.set(T::trip_owner_steps[i],
                      static_cast<std::int16_t>(t.get(T::trip_owner_steps[i]) + 1));
                return;
            }
        if (listed < 4) {
            t.set(T::trip_owner[listed], static_cast<std::uint16_t>(owner));
            t.set(T::trip_owner_steps[listed], 1);
            t.set(T::trip_owner_count, static_cast<std::uint8_t>(listed + 1));
        } else {
            own_step();
        }
    }
    if (t.get(T::crashed) != 0 || t.get(T::broken) != 0 || t.get(T::incident_guard) != 0)
        t.set(T::incident_mark, 20);
    t.set(T::month_tiles, t.get(T::month_tiles) + 1);
}

}  // namespace

void tile_redraw(TrainStepView& view, std::int32_t train, std::int32_t x, std::int32_t y) {
    // The train is looked up once: nothing here adds or frees a record.
    if (const auto r = find_record_mut<TrainRecord>(view.map, train))
        if (auto whole = WholeRecordSpan<TrainRecord>::of(*r))
            return tile_redraw_on(view, train, *whole, x, y);
    FoundRecord<TrainRecord> t(view, train);
    tile_redraw_on(view, train, t, x, y);
}

void car_block_check(TrainStepView& view, std::int32_t car, std::int32_t train) {
    using C = CarRecord;
    if (!find_record<CarRecord>(view.map, car) || view.read(C::unload_mark, car) == 0) return;
    const std::int32_t n = view.read(C::prev_car, car);
    if (n > 0) {
        if (view.read(C::unload_mark, n) != 0) return;
        if (view.read(C::last_x, car) != -1 &&
            (view.read(C::last_x, car) != view.read(C::last_x, n) ||
             view.read(C::last_y, car) != view.read(C::last_y, n)))
            return;
    }
    const std::int32_t key = view.read(T::occupancy_key, train);
    if (track_held_by_other(view, view.read(C::tile_x, car), view.read(C::tile_y, car), key,
                            view.read(C::dir_in, car), view.read(C::dir_out, car))
            .first)
        return;
    const std::int32_t own = view.read(C::train, car);
    if (view.read(T::route_flag, own) != 0) {
        std::int64_t r = std::int64_t{view.read(C::position, car)} -
                         car_half_length(view, view.read(C::car_type, car));
        std::int32_t s = view.read(C::route_index, car);
        const std::int32_t oldest =
            (view.read(T::route_tail, own) + 33 - view.read(T::route_count, own)) % 32;
        for (std::int32_t guard = 0; r < 0 && s != oldest && guard < 33; ++guard) {
            s = (s + 31) % 32;
            const auto u = static_cast<std::uint32_t>(s);
            const RouteCells step = view.route_step(own, u);
            const std::uint8_t a = step.dir_a, b = step.dir_b;
            r += std::int64_t{track_piece_length(view_image(view), a, b,
                                                 (static_cast<std::uint8_t>(step.flags) >> 1) & 3)}
                 << 16;
            if (track_held_by_other(view, step.x, step.y, key, a, b).first) return;
        }
    }
    view.write(C::unload_mark, car, 0);
}

}  // namespace kelbo::sim
