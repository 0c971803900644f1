#include "render/camera.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace kelbo::render {

namespace {

constexpr float EYE_DISTANCE = 3000.0f;
constexpr float EYE_HEIGHT = 1500.0f;
constexpr float NEAR_PLANE = 1.0f;
constexpr float FAR_PLANE = 6000.0f;

float clamp_zoom(float z) {
    // fmax gives 0.02 for a NaN zoom.
    return std::fmin(ZOOM_MAX, std::fmax(ZOOM_MIN, z));
}

struct Vec3 {
    float x, y, z;
};

float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalise(Vec3 v) {
    const float l = std::sqrt(dot(v, v));
    return {v.x / l, v.y / l, v.z / l};
}

Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

}  // namespace

Camera Camera::fit_map(std::uint64_t map_width, std::uint64_t map_height,
                       std::uint32_t viewport_width, std::uint32_t viewport_height) {
    const float d = static_cast<float>(map_width + map_height) / 1.4142135f;
    // fmin takes the first operand when the second is NaN.
    const float fit = std::fmin(static_cast<float>(viewport_width) / d,
                                static_cast<float>(viewport_height) / (d * 0.5f));
    Camera c;
    c.zoom = clamp_zoom(fit * 0.95f);
    c.x = static_cast<float>(map_width) * 0.5f;
    c.y = static_cast<float>(map_height) * 0.5f;
    c.rotation = 0;
    return c;
}

float Camera::theta() const {
    return static_cast<float>(rotation) * QUARTER_TURN - EIGHTH_TURN;
}

void Camera::pan_pixels(float dx, float dy) {
    const float t = theta();
    const float s = std::sin(t);
    const float c = std::cos(t);
    const float a = dx / zoom;
    const float b = dy / (0.5f * zoom);
    x += a * c + b * s;
    y += a * s - b * c;
}

void Camera::rotate(std::int32_t quarter_turns) {
    rotation = static_cast<std::uint8_t>((rotation + static_cast<std::uint8_t>(quarter_turns)) & 3);
}

void Camera::zoom_by(float factor) {
    zoom = clamp_zoom(zoom * factor);
}

void Camera::zoom_about(float factor, float above) {
    const auto [px, py] = point_above(above);
    const float was = zoom;
    zoom_by(factor);
    if (zoom == was) return;  // at a bound: nothing to keep
    // The point above at the new zoom lies nearer or further: the centre
    // moves by the difference.
    const auto [qx, qy] = point_above(above);
    if (!std::isfinite(px - qx) || !std::isfinite(py - qy)) return;
    x += px - qx;
    y += py - qy;
}

std::array<float, 2> Camera::point_above(float above) const {
    // `above` pixels up the view are above / (0.5 zoom) world units along
    // the view's upward ground direction.
    const float t = theta();
    const float k = above / (0.5f * zoom);
    return {x + k * std::sin(t), y - k * std::cos(t)};
}

void Camera::keep_over_map(std::uint64_t map_width, std::uint64_t map_height, float above,
                           const Camera& from) {
    // The map's extent, to the middles of its border tiles: a tile is always
    // under the point (the far border itself belongs to no tile).
    const auto extent = [](std::uint64_t tiles) {
        const float size = static_cast<float>(tiles);
        return size < 1.0f ? std::pair{size * 0.5f, size * 0.5f} : std::pair{0.5f, size - 0.5f};
    };
    const auto [x0, x1] = extent(map_width);
    const auto [y0, y1] = extent(map_height);
    struct Off {
        float nx, ny;  // the nearest point of the extent
        float dx, dy;  // and the way from it
        float d;
    };
    const auto off = [&](std::array<float, 2> p) {
        Off o{std::clamp(p[0], x0, x1), std::clamp(p[1], y0, y1), 0, 0, 0};
        o.dx = p[0] - o.nx;
        o.dy = p[1] - o.ny;
        o.d = std::hypot(o.dx, o.dy);
        return o;
    };
    const std::array<float, 2> p = point_above(above);
    if (std::isnan(p[0]) || std::isnan(p[1])) {
        // Nothing to keep: the middle of the map.
        x = (x0 + x1) * 0.5f;
        y = (y0 + y1) * 0.5f;
        return;
    }
    const Off now = off(p);
    if (now.d == 0.0f) return;
    const Off was = off(from.point_above(above));
    const float allowed = std::isfinite(was.d) ? was.d : 0.0f;
    if (now.d <= allowed) return;
    // Back to the distance it had, along its own way off the map.
    const float scale = allowed / now.d;
    const float tx = std::isfinite(now.d) ? now.nx + now.dx * scale : now.nx;
    const float ty = std::isfinite(now.d) ? now.ny + now.dy * scale : now.ny;
    x += tx - p[0];
    y += ty - p[1];
    if (!std::isfinite(x) || !std::isfinite(y)) {
        x = tx;
        y = ty;
    }
}

Mat4 Camera::view_proj(std::uint32_t viewport_width, std::uint32_t viewport_height) const {
    const float vw = static_cast<float>(viewport_width == 0 ? 1 : viewport_width);
    const float vh = static_cast<float>(viewport_height == 0 ? 1 : viewport_height);
    const float t = theta();
    const float s = std::sin(t) * COS_30 * EYE_DISTANCE;
    const float c = std::cos(t) * COS_30 * EYE_DISTANCE;
    const Vec3 target{x, 0.0f, y};
    // The eye sits at a fixed offset from the target. The view's translation
    // is taken apart into the target's part and the offset's (the same for
    // every position): the eye's large coordinates would round the
    // translation by a sizeable share of a pixel, and a pan by whole pixels
    // would then not move the picture by whole pixels.
    const Vec3 offset{-s, EYE_HEIGHT, c};

    const Vec3 f = normalise(Vec3{s, -EYE_HEIGHT, -c});
    const Vec3 r = normalise(cross(f, Vec3{0.0f, 1.0f, 0.0f}));
    const Vec3 u = cross(r, f);
    const auto along = [&](Vec3 axis) { return dot(axis, target) + dot(axis, offset); };
    const Mat4 view{r.x, u.x, -f.x, 0.0f, r.y,       u.y,       -f.y,     0.0f,
                    r.z, u.z, -f.z, 0.0f, -along(r), -along(u), along(f), 1.0f};

    const float left = -vw / (2.0f * zoom);
    const float right = vw / (2.0f * zoom);
    const float bottom = -vh / (2.0f * zoom);
    const float top = vh / (2.0f * zoom);
    const float depth = 1.0f / (NEAR_PLANE - FAR_PLANE);
    const Mat4 proj{2.0f / (right - left),
                    0.0f,
                    0.0f,
                    0.0f,
                    0.0f,
                    2.0f / (top - bottom),
                    0.0f,
                    0.0f,
                    0.0f,
                    0.0f,
                    depth,
                    0.0f,
                    -(right + left) / (right - left),
                    -(top + bottom) / (top - bottom),
                    depth * NEAR_PLANE,
                    1.0f};
    return multiply(proj, view);
}

}  // namespace kelbo::render
