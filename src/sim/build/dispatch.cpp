/*
 * Runs a construction command from its raw fields to a packed result word. run_build_command
 * refuses bad fields first, opens a view, makes a context over it, asks precheck for a refusal
 * code and then lets apply call the routine for the command's type. Buildings of a bulldozed patch
 * and raised triggers are dealt with after that, with the view closed before the triggers fire.
 * build_field_check covers ranges, names and many company lookups, while the tests of trains,
 * stations and sites are largely left to apply. In the result word bit 0 alone tells failure,
 * since some successes also carry a code.
 */
#include "sim/build/dispatch.hpp"

#include <algorithm>
#include <type_traits>

#include "formats/exe/data_image.hpp"
#include "sim/build/context.hpp"
#include "sim/build/placement.hpp"
#include "sim/build/precheck.hpp"
#include "sim/build/sites/bulldoze.hpp"
#include "sim/build/sites/improve.hpp"
#include "sim/build/sites/rights.hpp"
#include "sim/build/sites/station.hpp"
#include "sim/build/track/route.hpp"
#include "sim/build/train.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/footprint.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/tick/trigger.hpp"
#include "sim/towns/growth_destroy.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/trainstep/path.hpp"

namespace kelbo::sim {

namespace {

using T = TrainRecord;
constexpr std::int32_t MAX_BULLDOZE_RADIUS = 20;
// At most 255 stops means indices 0 to 254, which keeps index 255 free to stand for all stops.
constexpr std::int32_t MAX_STOPS = 255;
constexpr std::uint8_t SIZE_MEDIUM_BIT = 2, SIZE_LARGE_BIT = 4;
constexpr std::uint8_t ALL_STOPS = 255;

// -1 stands for no direction; 0 to 7 are the directions themselves.
bool direction_or_none(std::int32_t d) {
    return d >= -1 && d <= 7;
}

bool company_present(const formats::Map& map, std::int32_t company) {
    return find_record<CompanyRecord>(map, company).has_value();
}

// The record's cars field serves here as the number of stops. A missing train counts 0, so
// stop_in_range rejects any index for it.
std::int32_t stop_count(const formats::Map& map, std::int32_t train) {
    const auto t = find_record<TrainRecord>(map, train);
    return t ? t->get(T::cars) : 0;
}

bool stop_in_range(const formats::Map& map, std::int32_t train, std::int32_t k) {
    return k >= 0 && k < stop_count(map, train);
}

// Gives 0 for a missing station; apply makes sure the station exists before it relies on the
// answer.
std::int32_t map_owner(const formats::Map& map, std::int32_t station) {
    const auto s = find_record<StationRecord>(map, station);
    return s ? s->get(StationRecord::owner) : 0;
}

}  // namespace

// Gives the first refusal found, or none. Command types without a branch here, such as DeleteStop
// or TrainThrottle, pass straight through and have their train looked up in apply. A map of
// another version is refused whatever the command is.
std::optional<std::uint64_t> build_field_check(const Sim& sim, const BuildCommand& command) {
    const formats::Map& map = sim.map;
    if (map.version != formats::MAP_VERSION_2348) return build_refused(CODE_NO_SUCH_OBJECT);
    const std::uint64_t no_such = build_refused(CODE_NO_SUCH_OBJECT);
    return std::visit(
        [&](const auto& c) -> std::optional<std::uint64_t> {
            using K = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<K, build_cmd::Bulldoze>) {
                if (c.radius < 0 || c.radius > MAX_BULLDOZE_RADIUS ||
                    !company_present(map, c.company))
                    return no_such;
            } else if constexpr (std::is_same_v<K, build_cmd::LayTrack>) {
                // An x2 of -1 means the command names no second end, and y2 is then not looked at.
                // The first end must lie on the map in either case.
                const bool ends =
                    on_map(map, c.x1, c.y1) && (c.x2 == -1 || on_map(map, c.x2, c.y2));
                if (!ends || !direction_or_none(c.d1) || !direction_or_none(c.d2) || c.bridge < 1 ||
                    c.bridge > 3 || !company_present(map, c.company))
                    return no_such;
            } else if constexpr (std::is_same_v<K, build_cmd::Build>) {
                if (c.shape < 0 ||
                    static_cast<std::uint32_t>(c.shape) >= formats::BUILDING_TYPE_COUNT ||
                    !company_present(map, c.company))
                    return no_such;
            } else if constexpr (std::is_same_v<K, build_cmd::Improve>) {
                // A station that is not found passes this check and is refused in apply. Size 0 is
                // small and 1 is medium: a station of size 1 passes with mask 4, but mask 2 or 6
                // is refused because of the medium bit.
                if (const auto s = find_record<StationRecord>(map, c.station)) {
                    const std::uint8_t size = s->get(StationRecord::size_class);
                    // Only masks that grow the station: medium from small,
                    // large from small or medium.
                    if (((c.mask & SIZE_MEDIUM_BIT) && size != 0) ||
                        ((c.mask & SIZE_LARGE_BIT) && size > 1))
                        return build_refused(CODE_CANNOT_GROW);
                }
            } else if constexpr (std::is_same_v<K, build_cmd::BuyTrain>) {
                if (c.engine < 0 ||
                    static_cast<std::size_t>(c.engine) >= formats::ENGINE_ROW_COUNT ||
                    !company_present(map, c.company))
                    return no_such;
            } else if constexpr (std::is_same_v<K, build_cmd::ReplaceEngine>) {
                if (c.engine < 0 || static_cast<std::size_t>(c.engine) >= formats::ENGINE_ROW_COUNT)
                    return no_such;
            } else if constexpr (std::is_same_v<K, build_cmd::InsertStop>) {
                // With 254 stops one more still fits; at 255 the insert is refused. A missing
                // train counts 0 stops, passes here and is refused in apply.
                if (stop_count(map, c.train) >= MAX_STOPS) return no_such;
            } else if constexpr (std::is_same_v<K, build_cmd::TerritoryRights>) {
                if (!company_present(map, c.company)) return no_such;
            } else if constexpr (std::is_same_v<K, build_cmd::TradeIndustry>) {
                if (!company_present(map, c.company)) return no_such;
            } else if constexpr (std::is_same_v<K, build_cmd::SetCompanyInfo>) {
                // Without a 0 byte the name has no end to copy up to. The name is tested before
                // the company, so a bad name for a missing company reports CODE_BAD_NAME.
                if (std::find(c.name.begin(), c.name.end(), std::uint8_t{0}) == c.name.end())
                    return build_refused(CODE_BAD_NAME);
                if (!company_present(map, c.company)) return no_such;
            } else if constexpr (std::is_same_v<K, build_cmd::TrainName>) {
                // A longer name would run into the record's speed-record flag.
                const auto nul = std::find(c.name.begin(), c.name.end(), std::uint8_t{0});
                // The limit counts the bytes before the 0, so a name of exactly
                // TRAIN_NAME_MAX_BYTES is still accepted.
                if (nul == c.name.end() ||
                    static_cast<std::size_t>(nul - c.name.begin()) > TRAIN_NAME_MAX_BYTES)
                    return build_refused(CODE_BAD_NAME);
                if (!find_record<TrainRecord>(map, c.train)) return no_such;
            }
            return std::nullopt;
        },
        command.value);
}

// A company field is returned as it stands, without a lookup, so the id may belong to no existing
// company. Ids reached through a station or train need that record to exist.
std::optional<std::int32_t> build_command_company(const Sim& sim, const BuildCommand& command) {
    const formats::Map& map = sim.map;
    auto owner_of_train = [&](std::int32_t train) -> std::optional<std::int32_t> {
        const auto t = find_record<TrainRecord>(map, train);
        if (!t) return std::nullopt;
        return t->get(T::company);
    };
    return std::visit(
        [&](const auto& c) -> std::optional<std::int32_t> {
            using K = std::decay_t<decltype(c)>;
            // The branch is picked at compile time by whether the type has a company field. A new
            // command type with neither a company nor a train field will not compile until it gets
            // a branch of its own, as Improve has.
            if constexpr (requires { c.company; }) {
                return c.company;
            } else if constexpr (std::is_same_v<K, build_cmd::Improve>) {
                const auto s = find_record<StationRecord>(map, c.station);
                if (!s) return std::nullopt;
                return s->get(StationRecord::owner);
            } else {
                return owner_of_train(c.train);
            }
        },
        command.value);
}

// Expects build_field_check to have passed: the ranges of shape, engine and directions are not
// tested again here. Branches that set ctx.company do so before calling the routine that carries
// out the work. A return of 0 is a success with neither code nor value.
std::uint64_t BuildCommand::apply(OpContext& ctx) const {
    formats::Map& map = ctx.view.map;
    const std::uint64_t no_such = build_refused(CODE_NO_SUCH_OBJECT);
    auto train_ok = [&](std::int32_t train) {
        return find_record<TrainRecord>(map, train).has_value();
    };
    return std::visit(
        [&](const auto& c) -> std::uint64_t {
            using K = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<K, build_cmd::LayTrack>) {
                ctx.company = c.company;
                const LayResult r = track_lay_route(ctx, {c.company, c.x1, c.y1, c.x2, c.y2, c.d1,
                                                          c.d2, c.bridge, c.single, c.electric});
                ctx.refresh_dirty_rect();
                // CODE_TRACK goes into the word on success as well, so callers must test bit 0 and
                // not the code. A route laid for 5000 gives failed 0, code 0x08 and value 5000.
                return build_result(r.ok == 0, CODE_TRACK, static_cast<std::uint32_t>(r.cost));
            } else if constexpr (std::is_same_v<K, build_cmd::Build>) {
                // A command builds for a company that exists; a station type
                // without a station-tile cell has nowhere to put its station.
                if (c.company < 1 || !find_record<CompanyRecord>(map, c.company)) return no_such;
                // A type byte of 0 marks a station building.
                const bool station_type =
                    building_type_byte(ctx.image(), static_cast<std::uint32_t>(c.shape)) == 0;
                if (station_type && !building_type_has_station_tile(ctx, c.shape))
                    return build_refused(CODE_PLACEMENT);
                if (building_placement_check(ctx, c.x, c.y, c.shape, c.company, true, 0, true,
                                             false) == PLACEMENT_REFUSED)
                    return build_refused(CODE_PLACEMENT);
                ctx.company = c.company;
                const std::int32_t id =
                    building_place(ctx, {c.x, c.y, c.shape, c.company, 0, c.hint, false});
                // Id 0 means that nothing was placed; any other id goes back in the value half of
                // the word.
                if (id == 0) return build_refused(CODE_CANNOT_GROW);
                return build_result(false, 0, static_cast<std::uint32_t>(id));
            } else if constexpr (std::is_same_v<K, build_cmd::TrainMark>) {
                if (!train_ok(c.train)) return no_such;
                ctx.view.write(T::wait_base, c.train, ctx.view.clock);
                ctx.view.write(T::start_ordered, c.train, 1);
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::TrainGotoStop>) {
                if (!train_ok(c.train)) return no_such;
                train_stop_cargo(ctx.view, c.train, c.stop, true);
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::SetCompanyInfo>) {
                const auto nul = std::find(c.name.begin(), c.name.end(), std::uint8_t{0});
                if (nul == c.name.end()) return build_refused(CODE_BAD_NAME);
                auto rec = find_record_mut<CompanyRecord>(map, c.company);
                if (!rec) return no_such;
                rec->set(CompanyRecord::logo, c.logo);
                // The count takes in the 0 byte, so a name of three bytes copies four. The min
                // keeps the copy inside the record's name run.
                const auto len = static_cast<std::size_t>(nul - c.name.begin()) + 1;
                formats::MutableByteView name = rec->run_mut(CompanyRecord::name);
                std::copy_n(c.name.begin(), std::min(len, name.size()), name.begin());
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::Improve>) {
                if (!find_record<StationRecord>(map, c.station)) return no_such;
                // The command has no company field, so the work is done in the name of the
                // station's owner.
                ctx.company = map_owner(map, c.station);
                const std::int32_t total = station_buy_improvements(ctx, c.station, c.mask);
                return build_result(false, 0, static_cast<std::uint32_t>(total));
            } else if constexpr (std::is_same_v<K, build_cmd::Bulldoze>) {
                ctx.company = c.company;
                // The routine's own result word is passed on unchanged. The buildings of the patch
                // are destroyed later, in run_build_command, and only if that word has its failed
                // bit clear.
                return bulldoze_building(ctx, c.company, c.x, c.y, c.radius, false);
            } else if constexpr (std::is_same_v<K, build_cmd::BuyTrain>) {
                ctx.company = c.company;
                // The train has to exist before it can get orders: train_initial_orders needs the
                // id that train_create gives back. A failed creation ends the command before any
                // orders are made.
                const TrainCreated made = train_create(ctx, c.engine, c.company);
                if (!made.ok) return build_refused(CODE_PURCHASE_FAILED);
                train_initial_orders(ctx, made.train, c.copy_from);
                return build_result(false, 0, static_cast<std::uint32_t>(made.train));
            } else if constexpr (std::is_same_v<K, build_cmd::TerritoryRights>) {
                if (c.territory < 1 || !find_record<TerritoryRecord>(map, c.territory))
                    return no_such;
                // The refusal is worked out before the purchase, because the branch returns 0
                // after territory_rights_buy without looking at an outcome.
                if (const auto refused =
                        territory_rights_refusal(map, c.company, c.territory, c.mask, c.price))
                    return build_refused(*refused);
                territory_rights_buy(ctx, c.company, c.territory, c.mask, c.price);
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::TradeIndustry>) {
                if (!find_record<IndustryRecord>(map, c.building)) return no_such;
                if (c.buy)
                    industry_buy(ctx.view, c.company, c.building);
                else
                    industry_sell(ctx, c.company, c.building);
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::InsertStop>) {
                if (!train_ok(c.train)) return no_such;
                train_stop_insert(ctx, c.train, static_cast<std::uint32_t>(c.k), std::nullopt,
                                  static_cast<std::uint16_t>(c.station), c.waypoint ? 1 : 0,
                                  static_cast<std::uint16_t>(c.x), static_cast<std::uint16_t>(c.y));
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::DeleteStop>) {
                if (!train_ok(c.train) || !stop_in_range(map, c.train, c.k)) return no_such;
                train_stop_delete(ctx, c.train, c.k);
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::DeleteTrain>) {
                if (!train_ok(c.train)) return no_such;
                train_delete(ctx, c.train);
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::ReplaceEngine>) {
                if (!train_ok(c.train)) return no_such;
                train_replace_engine(ctx, c.train, c.engine);
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::StopWait> ||
                                 std::is_same_v<K, build_cmd::StopSell>) {
                if (!train_ok(c.train)) return no_such;
                // A stop index out of range counts as success without effect here, whereas
                // DeleteStop refuses one.
                if (!stop_in_range(map, c.train, c.stop)) return 0;
                if constexpr (std::is_same_v<K, build_cmd::StopWait>)
                    stop_set_wait(ctx, c.train, c.stop, static_cast<std::uint8_t>(c.mode));
                else
                    stop_set_sell(ctx, c.train, c.stop, c.mode);
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::StopCargo> ||
                                 std::is_same_v<K, build_cmd::ConsistCars>) {
                if (!train_ok(c.train)) return no_such;
                // ALL_STOPS skips the range test, as 255 is not an index of any stop. Another
                // index out of range changes nothing and returns 0x0B00: the code for a missing
                // object with the failed bit clear.
                if (c.stop != ALL_STOPS && !stop_in_range(map, c.train, c.stop))
                    return build_result(false, CODE_NO_SUCH_OBJECT, 0);
                // Both commands share one array of eight slots. StopCargo fills the slots from its
                // cargo list and passes 6 as the number given, the rest staying 0; ConsistCars
                // supplies all eight.
                std::array<std::uint8_t, 8> slots{};
                std::uint32_t given = 8;
                if constexpr (std::is_same_v<K, build_cmd::StopCargo>) {
                    std::copy(c.cargo.begin(), c.cargo.end(), slots.begin());
                    given = 6;
                } else {
                    slots = c.cars;
                }
                stop_set_consist(ctx, c.train, c.stop, slots, given);
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::TrainClass>) {
                if (!train_ok(c.train)) return no_such;
                train_set_class(ctx, c.train, static_cast<std::uint8_t>(c.class_));
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::TrainThrottle>) {
                if (!train_ok(c.train)) return no_such;
                train_set_throttle(ctx, c.train, static_cast<float>(c.value));
                return 0;
            } else if constexpr (std::is_same_v<K, build_cmd::TrainName>) {
                auto rec = find_record_mut<TrainRecord>(map, c.train);
                if (!rec) return no_such;
                const auto nul = std::find(c.name.begin(), c.name.end(), std::uint8_t{0});
                const auto len = static_cast<std::size_t>(nul - c.name.begin());
                // The distance in len means a name length only if a 0 byte was found, so both
                // tests must pass before it is used for the copy.
                if (nul == c.name.end() || len > TRAIN_NAME_MAX_BYTES)
                    return build_refused(CODE_BAD_NAME);
                // The name and its 0 byte only: the bytes after it in the
                // record's name run keep their own meaning.
                formats::MutableByteView name = rec->run_mut(T::name);
                std::copy_n(c.name.begin(), std::min(len + 1, name.size()), name.begin());
                return 0;
            }
        },
        value);
}

// Returns the result word of the refusal or of apply. Refused fields return before a view is
// opened, so nothing is closed and no trigger fires; a refusal by precheck or apply still goes
// through the closing steps below.
std::uint64_t Sim::run_build_command(World& world, const BuildCommand& command) {
    if (const auto refused = build_field_check(*this, command)) return *refused;
    TrainStepView view = TrainStepView::open(*this, world, world.clock);
    std::uint64_t result = 0;
    std::vector<std::uint8_t> triggers;
    // What the bulldozer charges for it clears: the buildings of its patch
    // go once the command has gone through.
    std::vector<std::uint16_t> cleared;
    // The list is taken before the command runs, while the patch is still as the player's command
    // found it. For other commands it stays empty.
    if (const auto* b = std::get_if<build_cmd::Bulldoze>(&command.value))
        cleared = bulldoze_patch_buildings(view, b->x, b->y, b->radius);
    {
        // The inner block ends the context's life before the view it refers to is closed; what is
        // needed later is copied out to result and triggers.
        OpContext ctx = OpContext::open(view);
        ctx.sim_networks_changed = &sim_networks_changed;
        // 0xFF means no objection. Any other value is the refusal code itself, and apply is then
        // not called.
        const std::uint8_t pre = command.precheck(ctx);
        result = pre != 0xFF ? build_refused(pre) : command.apply(ctx);
        // finish runs even after a refusal, so a network rebuild deferred or a trigger raised
        // before a failure is still passed on. Only the kinds of Trigger effects are kept.
        for (const OpEffect& e : ctx.finish())
            if (const auto* t = std::get_if<op_effect::Trigger>(&e)) triggers.push_back(t->kind);
    }
    // Tests the failed bit and not the whole word, since a success may carry a value or a code.
    // The view must still be open here because building_destroy works with it.
    if ((result & 1) == 0)
        for (const std::uint16_t id : cleared)
            building_destroy(*this, world.seed_word, world.clock, &view, id);
    // The view is closed before the triggers fire, as event_fire_trigger is handed the Sim and the
    // world directly and not the view.
    view.close(*this);
    // Triggers fire in the order they were raised, whether or not the command succeeded.
    for (std::uint8_t kind : triggers)
        event_fire_trigger(*this, world, kind);
    return result;
}

}  // namespace kelbo::sim
