#pragma once
// The main view's camera: an orthographic three-quarter view looking down
// at 30 degrees, turned in quarter turns that start at -45 degrees, so that
// tiles appear as diamonds. A plain copyable value.

#include <array>
#include <cstdint>

namespace kelbo::render {

inline constexpr float ZOOM_MIN = 0.02f;
inline constexpr float ZOOM_MAX = 200.0f;
// At this zoom one native sprite pixel covers one screen pixel.
inline constexpr float ZOOM_UNIT = 90.50967f;
// Turns in radians and the cosine of the 30-degree view angle, as f32.
inline constexpr float QUARTER_TURN = 1.5707964f;
inline constexpr float EIGHTH_TURN = 0.7853982f;
inline constexpr float COS_30 = 0.8660254f;

// Column-major, as the GPU reads it.
using Mat4 = std::array<float, 16>;

struct Camera {
    float x = 0.0f;  // world X (map column) of the view centre
    float y = 0.0f;  // world Z (map row) of the view centre
    float zoom = 1.0f;
    std::uint8_t rotation = 0;  // quarter turns 0..3

    // Centred on the map, rotation 0, as large as fits with a small margin.
    static Camera fit_map(std::uint64_t map_width, std::uint64_t map_height,
                          std::uint32_t viewport_width, std::uint32_t viewport_height);

    // Positive dx shows more of the map to the right, positive dy more of
    // the map towards the top of the screen.
    void pan_pixels(float dx, float dy);
    void rotate(std::int32_t quarter_turns);
    void zoom_by(float factor);
    // `zoom_by` about the ground point `above` screen pixels above the middle
    // of the view instead of the middle itself: that point stays where it
    // shows (the main window's frame covers the bottom of the view, so the
    // part the player sees is centred higher up).
    void zoom_about(float factor, float above);
    // After a move from the camera `from`: moves the camera the least way so
    // that the ground point `above` screen pixels above the middle of the
    // view lies over a map of that many tiles, at most over the middle of a
    // border tile (x within 0.5..width - 0.5, y alike), so that this point
    // of the view shows the map. Where `from` had the point off the map
    // already, it may be as far from the map as it was, no further: a move
    // never takes the view away from the map, and a view placed off it is
    // not snapped back in one jump. A point that is not a number gives the
    // map's middle.
    void keep_over_map(std::uint64_t map_width, std::uint64_t map_height, float above,
                       const Camera& from);
    // The ground point `above` screen pixels above the middle of the view.
    std::array<float, 2> point_above(float above) const;
    // The view azimuth in radians.
    float theta() const;

    // World to clip space: x right, y up, depth 0..1.
    Mat4 view_proj(std::uint32_t viewport_width, std::uint32_t viewport_height) const;

    friend bool operator==(const Camera&, const Camera&) = default;
};

}  // namespace kelbo::render
