#include "render/camera.hpp"

#include <cmath>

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

Vec3 sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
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

Mat4 Camera::view_proj(std::uint32_t viewport_width, std::uint32_t viewport_height) const {
    const float vw = static_cast<float>(viewport_width == 0 ? 1 : viewport_width);
    const float vh = static_cast<float>(viewport_height == 0 ? 1 : viewport_height);
    const float t = theta();
    const float s = std::sin(t) * COS_30 * EYE_DISTANCE;
    const float c = std::cos(t) * COS_30 * EYE_DISTANCE;
    const Vec3 target{x, 0.0f, y};
    const Vec3 eye{x - s, EYE_HEIGHT, y + c};

    const Vec3 f = normalise(sub(target, eye));
    const Vec3 r = normalise(cross(f, Vec3{0.0f, 1.0f, 0.0f}));
    const Vec3 u = cross(r, f);
    const Mat4 view{r.x, u.x, -f.x, 0.0f, r.y,          u.y,          -f.y,        0.0f,
                    r.z, u.z, -f.z, 0.0f, -dot(r, eye), -dot(u, eye), dot(f, eye), 1.0f};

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
