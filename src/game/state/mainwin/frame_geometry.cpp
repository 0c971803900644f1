/*
 * Fits the 1024 x 768 frame into a window by the tighter of the two ratios. The frame sits on the
 * bottom edge, and spare width becomes dx, which a box adds to the edges that should follow the
 * right side.
 */
#include "game/state/mainwin/frame_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace kelbo::game {

namespace {

float frame_fit(float width, float height) {
    const float across = width / 1024.0f;
    const float down = height / 768.0f;
    // std::min would return a NaN first argument, hence the test; a NaN in down already yields
    // across.
    return std::isnan(across) ? down : std::min(across, down);
}

}  // namespace

float FrameGeometry::r(float v) const {
    return std::round(v * s);
}

ui::Placement FrameGeometry::box(float x0, float x1, float y0, float y1, bool dx0, bool dx1) const {
    // Edges are rounded before subtracting, so boxes sharing a frame measure meet without a gap.
    const float left = r(x0) + (dx0 ? dx : 0.0f);
    const float right = r(x1) + (dx1 ? dx : 0.0f);
    return ui::Placement{left, r(y0) + dy, right - left, r(y1) - r(y0)};
}

FrameGeometry frame_geometry(float width, float height) {
    FrameGeometry g;
    g.w = width;
    g.h = height;
    g.s0 = frame_fit(width, height);
    // std::max keeps the floor when the fit is NaN (both ratios unknown).
    g.s = std::max(0.3f, g.s0);
    g.fw = std::round(1024.0f * g.s);
    g.fh = std::round(768.0f * g.s);
    // Negative when the 0.3 floor wins: height 200 gives fh 230 and dy -30.
    g.dy = height - g.fh;
    g.dx = std::max(width - g.fw, 0.0f);
    return g;
}

std::vector<std::array<float, 4>> mainwin_frame_rects(float width, float height) {
    const FrameGeometry g = frame_geometry(width, height);
    const float s = g.s;
    auto r = [&](float v) { return g.r(v); };
    const float top = height - g.fh;
    const float a = g.dx;
    const float r4x = a + r(929) - 230.0f * s;
    return {
        {0.0f, top + r(470), width, height - (top + r(470))},
        {0.0f, top + r(6), r(85), (top + r(403)) - (top + r(6))},
        {a + r(954), top + r(63), (a + r(1024)) - (a + r(954)), (top + r(403)) - (top + r(63))},
        {a + r(780), top + r(425), (a + r(1024)) - (a + r(780)), (top + r(470)) - (top + r(425))},
        {r4x, top + r(14), width - r4x, 62.0f * s},
    };
}

}  // namespace kelbo::game
