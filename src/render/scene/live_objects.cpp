/*
 * Reads the car and anim pools of the simulation into plain snapshots, and blends two snapshots
 * for a moment `t` between them. Blending walks the current snapshot and looks up each object by
 * id in the previous one, so an object found only in the older snapshot vanishes at once and a new
 * one appears at its current place. The lookup is a binary search, while collection keeps the
 * pools' order and does not sort, so the pools' records have to ascend by id.
 */
#include "render/scene/live_objects.hpp"

#include <algorithm>

#include "sim/core/records.hpp"
#include "sim/trains/anim_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::render {

namespace {

using sim::AnimRecord;
using sim::CarRecord;

constexpr float SUB_TILE = 0.015625f;  // 1/64 tile
constexpr std::uint8_t DIRECTION_MASK = 7;
// Sub-tile bytes from 192 up stand for negative offsets (-64..-1).
constexpr std::int32_t FIRST_NEGATIVE_SUB = 192;

// Counts in 1/64 tiles: 191 stays 191, nearly three tiles ahead, while 240 becomes -16, a quarter
// tile back.
float sub_tile_offset(std::uint8_t b) {
    return static_cast<float>(b >= FIRST_NEGATIVE_SUB ? std::int32_t{b} - 256 : std::int32_t{b});
}

// `list` must ascend by id. The result points into the list, so it holds only while the list is
// unchanged; null means the id is absent.
template <typename T>
const T* find_by_id(const std::vector<T>& list, std::uint32_t id) {
    const auto it = std::lower_bound(list.begin(), list.end(), id,
                                     [](const T& o, std::uint32_t v) { return o.id < v; });
    return it != list.end() && it->id == id ? &*it : nullptr;
}

// Left squared to save the root; the limits it is compared with are squared too, so 25 for cars
// means 5 tiles.
float dist_sq(float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    return dx * dx + dy * dy;
}

}  // namespace

LiveObjects collect_live_objects(const sim::Sim& sim) {
    LiveObjects out;
    const formats::Map& map = sim.map;
    for (const formats::PoolRecord& rec : sim::kind_pool(map, sim::PoolKind::Car).records) {
        const auto car = sim::record_view<CarRecord>(map, rec.bytes);
        // A car without the field is passed over just like one whose mark is zero.
        if (!car.has(CarRecord::marks_tile) || car.get(CarRecord::marks_tile) == 0) continue;
        const std::int16_t tx = car.get(CarRecord::tile_x);
        const std::int16_t ty = car.get(CarRecord::tile_y);
        if (tx < 0 || ty < 0) continue;  // bit 15 set: off the map
        LiveCar c;
        c.id = static_cast<std::uint32_t>(rec.id);
        // Tile 12 with a pos_x of 32 gives 12.5.
        c.x = static_cast<float>(tx) + static_cast<float>(car.get(CarRecord::pos_x)) * SUB_TILE;
        c.y = static_cast<float>(ty) + static_cast<float>(car.get(CarRecord::pos_y)) * SUB_TILE;
        c.car_type = car.get(CarRecord::car_type);
        c.direction = static_cast<std::uint8_t>(car.get(CarRecord::facing) & DIRECTION_MASK);
        out.cars.push_back(c);
    }
    for (const formats::PoolRecord& rec : sim::kind_pool(map, sim::PoolKind::Anim).records) {
        const auto anim = sim::record_view<AnimRecord>(map, rec.bytes);
        // One size check up front covers the field reads below, which have no has() tests of their
        // own.
        if (anim.size() < AnimRecord::size) continue;
        const std::uint8_t kind = anim.get(AnimRecord::kind);
        if (kind != AnimRecord::kind_drifting && kind != AnimRecord::kind_rising) continue;
        if (anim.get(AnimRecord::frame) == AnimRecord::frame_unstarted) continue;
        LiveAnim a;
        a.id = static_cast<std::uint32_t>(rec.id);
        // The sub-tile byte is signed here, unlike the plain use of a car's position: tile 10 with
        // byte 240 gives 10 - 16/64 = 9.75.
        a.x = static_cast<float>(anim.get(AnimRecord::tile_x)) +
              sub_tile_offset(anim.get(AnimRecord::sub_x)) / 64.0f;
        a.y = static_cast<float>(anim.get(AnimRecord::tile_y)) +
              sub_tile_offset(anim.get(AnimRecord::sub_y)) / 64.0f;
        a.rise = static_cast<float>(anim.get(AnimRecord::height));
        a.group = anim.get(AnimRecord::sprite);
        a.column = anim.get(AnimRecord::frame);
        out.anims.push_back(a);
    }
    return out;
}

std::vector<LiveCar> blend_live_cars(const LiveObjects& previous, const LiveObjects& current,
                                     float t) {
    std::vector<LiveCar> out;
    out.reserve(current.cars.size());
    for (const LiveCar& c : current.cars) {
        const LiveCar* p = find_by_id(previous.cars, c.id);
        // A car that is new, changed type under the same id or moved too far is taken as it is
        // now, with no glide.
        if (!p || p->car_type != c.car_type || dist_sq(p->x, p->y, c.x, c.y) > CAR_GLIDE_MAX_SQ) {
            out.push_back(c);
            continue;
        }
        LiveCar b = c;
        b.x = p->x + (c.x - p->x) * t;
        b.y = p->y + (c.y - p->y) * t;
        // Directions wrap around, 7 being next to 0, so a mean of the two could point the opposite
        // way; the value switches halfway instead.
        b.direction = t < 0.5f ? p->direction : c.direction;
        out.push_back(b);
    }
    return out;
}

std::vector<LiveAnim> blend_live_anims(const LiveObjects& previous, const LiveObjects& current,
                                       float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    std::vector<LiveAnim> out;
    out.reserve(current.anims.size());
    for (const LiveAnim& c : current.anims) {
        const LiveAnim* p = find_by_id(previous.anims, c.id);
        // Only the distance, here 2 tiles, breaks the glide; a changed sprite group does not.
        if (!p || dist_sq(p->x, p->y, c.x, c.y) > ANIM_GLIDE_MAX_SQ) {
            out.push_back(c);
            continue;
        }
        // Starts from the current anim, so the id and group are its own and only place, rise and
        // column are blended.
        LiveAnim b = c;
        b.x = p->x + (c.x - p->x) * t;
        b.y = p->y + (c.y - p->y) * t;
        b.rise = p->rise + (c.rise - p->rise) * t;
        b.column = t < 0.5f ? p->column : c.column;
        out.push_back(b);
    }
    return out;
}

}  // namespace kelbo::render
