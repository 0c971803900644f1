#include "render/camera.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace kelbo::render {
namespace {

std::array<float, 4> apply(const Mat4& m, float x, float y, float z) {
    std::array<float, 4> r{};
    for (int row = 0; row < 4; ++row)
        r[row] = m[0 * 4 + row] * x + m[1 * 4 + row] * y + m[2 * 4 + row] * z + m[3 * 4 + row];
    return r;
}

TEST(Camera, FitMap) {
    const Camera c = Camera::fit_map(256, 256, 1920, 1080);
    EXPECT_NEAR(c.zoom, 5.038136f, 1e-5);
    EXPECT_EQ(c.x, 128.0f);
    EXPECT_EQ(c.y, 128.0f);
    EXPECT_EQ(c.rotation, 0);
    EXPECT_EQ(Camera::fit_map(0, 0, 800, 600).zoom, ZOOM_MAX);
    EXPECT_EQ(Camera::fit_map(10, 10, 0, 600).zoom, ZOOM_MIN);
    EXPECT_EQ(Camera::fit_map(0, 0, 0, 0).zoom, ZOOM_MIN);
}

TEST(Camera, ZoomAndRotateStayInRange) {
    Camera c;
    for (float f : {1e9f, 1e-9f, 0.0f, -3.0f}) {
        c.zoom_by(f);
        EXPECT_GE(c.zoom, ZOOM_MIN);
        EXPECT_LE(c.zoom, ZOOM_MAX);
    }
    c.rotation = 0;
    c.rotate(-1);
    EXPECT_EQ(c.rotation, 3);
    c.rotate(5);
    EXPECT_EQ(c.rotation, 0);
}

TEST(Camera, CentreMapsToTheMiddleOfTheDepthRange) {
    for (std::uint8_t r = 0; r < 4; ++r)
        for (float zoom : {0.02f, 5.0f, 200.0f}) {
            Camera c{37.5f, 12.25f, zoom, r};
            for (auto [w, h] : {std::pair{1920u, 1080u}, std::pair{0u, 0u}}) {
                const auto p = apply(c.view_proj(w, h), c.x, 0.0f, c.y);
                // Within single-precision rounding of the eye's 3000-unit
                // distance, measured in world units.
                const float half_w = static_cast<float>(std::max(w, 1u)) / (2 * zoom);
                const float half_h = static_cast<float>(std::max(h, 1u)) / (2 * zoom);
                EXPECT_NEAR(p[0] * half_w, 0.0f, 1e-3);
                EXPECT_NEAR(p[1] * half_h, 0.0f, 1e-3);
                EXPECT_NEAR(p[2], 2999.0f / 5999.0f, 1e-5);
                EXPECT_NEAR(p[3], 1.0f, 1e-6);
            }
        }
}

TEST(Camera, RotationZeroPutsTheOriginAtTheTop) {
    const Camera c = Camera::fit_map(64, 64, 800, 600);
    const Mat4 m = c.view_proj(800, 600);
    const auto origin = apply(m, 0, 0, 0);
    const auto along_x = apply(m, 64, 0, 0);
    const auto along_y = apply(m, 0, 0, 64);
    EXPECT_NEAR(origin[0], 0.0f, 1e-4);
    EXPECT_GT(origin[1], 0.5f);
    EXPECT_GT(along_x[0], 0.5f);  // lower right
    EXPECT_NEAR(along_x[1], 0.0f, 1e-4);
    EXPECT_LT(along_y[0], -0.5f);  // lower left
}

TEST(Camera, PanPixels) {
    Camera c{10.0f, 20.0f, 200.0f, 1};
    c.pan_pixels(37.0f, 0.0f);
    c.pan_pixels(-37.0f, 0.0f);
    EXPECT_NEAR(c.x, 10.0f, 1e-5);
    EXPECT_NEAR(c.y, 20.0f, 1e-5);
    Camera d{0.0f, 0.0f, 200.0f, 0};
    d.pan_pixels(1.0f, 0.0f);
    EXPECT_NEAR(std::hypot(d.x, d.y), 1.0f / 200.0f, 1e-7);
    // Panning right moves the centre right on screen.
    const Camera before{32.0f, 32.0f, 10.0f, 2};
    Camera after = before;
    after.pan_pixels(100.0f, 0.0f);
    const auto p = apply(before.view_proj(800, 600), after.x, 0.0f, after.y);
    EXPECT_NEAR(p[0], 100.0f / 400.0f, 1e-4);
    EXPECT_NEAR(p[1], 0.0f, 1e-4);
}

}  // namespace
}  // namespace kelbo::render
