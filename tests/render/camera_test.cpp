#include "render/camera.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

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

TEST(Camera, AMoveIsKeptOverTheMapTheLeastWay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Moves from the middle of a 256 x 128 map.
    const Camera middle{128.0f, 64.0f, 5.0f, 3};
    const struct {
        float x, y;
        float want_x, want_y;
    } cases[] = {
        {100.0f, 60.0f, 100.0f, 60.0f},    // inside: unchanged
        {0.5f, 127.5f, 0.5f, 127.5f},      // over the middle of a corner tile
        {0.0f, 128.0f, 0.5f, 127.5f},      // on the border: onto its tiles
        {-40.0f, 60.0f, 0.5f, 60.0f},      // off one side
        {300.0f, -7.5f, 255.5f, 0.5f},     // off a corner
        {260.0f, 129.0f, 255.5f, 127.5f},  // past the far corner
        {nan, 60.0f, 128.0f, 64.0f},       // not a number: the map's middle
        {inf, -inf, 255.5f, 0.5f},
    };
    for (const auto& c : cases) {
        Camera cam{c.x, c.y, 5.0f, 3};
        cam.keep_over_map(256, 128, 0.0f, middle);
        EXPECT_EQ(cam.x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(cam.y, c.want_y) << c.x << "," << c.y;
        EXPECT_EQ(cam.zoom, 5.0f);
        EXPECT_EQ(cam.rotation, 3);
    }
    // With a point 200 pixels up the view, that point is kept over the map:
    // here the move took it past the corner tile at 0, 0.
    Camera up{10.0f, 10.0f, 20.0f, 0};
    up.keep_over_map(256, 128, 200.0f, Camera{40.0f, 40.0f, 20.0f, 0});
    EXPECT_NEAR(up.point_above(200.0f)[0], 0.5f, 1e-4f);
    EXPECT_NEAR(up.point_above(200.0f)[1], 0.5f, 1e-4f);
    // The point is where a pan by as many pixels up moves the centre.
    Camera panned = up;
    panned.pan_pixels(0.0f, 200.0f);
    EXPECT_NEAR(panned.x, 0.5f, 1e-4f);
    EXPECT_NEAR(panned.y, 0.5f, 1e-4f);
    // A point over the map leaves the camera as it was.
    Camera inside{40.0f, 40.0f, 20.0f, 2};
    inside.keep_over_map(256, 128, 200.0f, middle);
    EXPECT_EQ(inside, (Camera{40.0f, 40.0f, 20.0f, 2}));
    // An empty map keeps the centre at its corner.
    Camera none{12.0f, -3.0f, 5.0f, 0};
    none.keep_over_map(0, 0, 0.0f, Camera{});
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
}

TEST(Camera, AViewAlreadyOffTheMapComesNoFurtherOffAndIsNotSnappedBack) {
    // The centre 30 tiles west of the western border tiles of a 64 x 64
    // map, at y 20.
    const Camera off{-29.5f, 20.0f, 20.0f, 0};
    const struct {
        float x, y;
        float want_x, want_y;
    } cases[] = {
        {-29.5f, 20.0f, -29.5f, 20.0f},  // no move: stays
        {-28.5f, 21.0f, -28.5f, 21.0f},  // back towards the map: taken
        {-29.5f, 25.0f, -29.5f, 25.0f},  // along the border: taken
        {-31.5f, 20.0f, -29.5f, 20.0f},  // further off: held 30 tiles off
        {-31.5f, 24.0f, -29.5f, 24.0f},  // further off and along: only along
    };
    for (const auto& c : cases) {
        Camera cam{c.x, c.y, 20.0f, 0};
        cam.keep_over_map(64, 64, 0.0f, off);
        EXPECT_FLOAT_EQ(cam.x, c.want_x) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(cam.y, c.want_y) << c.x << "," << c.y;
    }
    // Off past a corner as well: 30 tiles from the corner tile, on the way
    // the move took it.
    Camera corner{-40.0f, 90.0f, 20.0f, 0};
    corner.keep_over_map(64, 64, 0.0f, off);
    const float dx = corner.x - 0.5f, dy = corner.y - 63.5f;
    EXPECT_NEAR(std::hypot(dx, dy), 30.0f, 1e-3f);
    EXPECT_NEAR(dy / dx, (90.0f - 63.5f) / (-40.0f - 0.5f), 1e-4f);
}

TEST(Camera, ZoomAboutKeepsThePointAboveTheMiddleWhereItShows) {
    // 150 pixels above the middle of an 800 x 600 view, in every turn, in and
    // out; with 0 it is zoom_by.
    for (std::uint8_t rot = 0; rot < 4; ++rot)
        for (const float factor : {1.4f, 0.71428573f, 1e6f}) {
            Camera cam{40.0f, 24.0f, 12.0f, rot};
            const Mat4 before = cam.view_proj(800, 600);
            // The ground point at clip (0, 0.5): 150 pixels up a 600-pixel view.
            Camera probe = cam;
            probe.pan_pixels(0.0f, 150.0f);
            const float gx = probe.x, gy = probe.y;
            EXPECT_NEAR(apply(before, gx, 0.0f, gy)[1], 0.5f, 1e-4);
            cam.zoom_about(factor, 150.0f);
            EXPECT_FLOAT_EQ(cam.zoom, std::min(12.0f * factor, ZOOM_MAX));
            const auto p = apply(cam.view_proj(800, 600), gx, 0.0f, gy);
            EXPECT_NEAR(p[0], 0.0f, 1e-4) << int(rot) << " " << factor;
            EXPECT_NEAR(p[1], 0.5f, 1e-4) << int(rot) << " " << factor;
            Camera plain{40.0f, 24.0f, 12.0f, rot};
            plain.zoom_about(factor, 0.0f);
            EXPECT_EQ(plain.x, 40.0f);
            EXPECT_EQ(plain.y, 24.0f);
        }
    // At the zoom's bound nothing moves.
    Camera top{40.0f, 24.0f, ZOOM_MAX, 1};
    top.zoom_about(1.4f, 150.0f);
    EXPECT_EQ(top, (Camera{40.0f, 24.0f, ZOOM_MAX, 1}));
}

}  // namespace
}  // namespace kelbo::render
