#pragma once
// Snapshots of what moves on the map (rail cars and animated effects),
// taken after the simulation advanced, and their interpolation between two
// snapshots so that movement looks smooth between simulation steps.

#include <cstdint>
#include <vector>

namespace kelbo::sim {
struct Sim;
}

namespace kelbo::render {

struct LiveCar {
    std::uint32_t id = 0;
    float x = 0.0f;  // world X in tiles
    float y = 0.0f;  // world Z in tiles
    std::uint8_t car_type = 0;
    std::uint8_t direction = 0;  // eighths of a turn, 0..7
    friend bool operator==(const LiveCar&, const LiveCar&) = default;
};

struct LiveAnim {
    std::uint32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float rise = 0.0f;  // native pixels above the ground
    std::uint8_t group = 0;
    std::uint8_t column = 0;  // frame column 0..15
    friend bool operator==(const LiveAnim&, const LiveAnim&) = default;
};

// Both lists ascend by id.
struct LiveObjects {
    std::vector<LiveCar> cars;
    std::vector<LiveAnim> anims;
    friend bool operator==(const LiveObjects&, const LiveObjects&) = default;
};

// Cars further apart than this between snapshots jump instead of gliding
// (squared tiles); the same for anims.
inline constexpr float CAR_GLIDE_MAX_SQ = 25.0f;
inline constexpr float ANIM_GLIDE_MAX_SQ = 4.0f;

LiveObjects collect_live_objects(const sim::Sim& sim);

// One car per current car, in the current order; t is used as given.
std::vector<LiveCar> blend_live_cars(const LiveObjects& previous, const LiveObjects& current,
                                     float t);
// One anim per current anim; t is clamped to 0..1.
std::vector<LiveAnim> blend_live_anims(const LiveObjects& previous, const LiveObjects& current,
                                       float t);

}  // namespace kelbo::render
