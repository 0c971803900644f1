#pragma once
// The classic 1024 x 768 main-window frame fitted into a window: its scale,
// its bottom alignment and the extra width of a wider window, and the boxes
// placed by frame measures.

#include <array>
#include <vector>

#include "ui/ui.hpp"

namespace kelbo::game {

struct FrameGeometry {
    float w = 0, h = 0;  // the window in logical units
    float s0 = 0;        // the unclamped fit
    float s = 0;         // the frame scale, at least 0.3
    float fw = 0, fh = 0;
    float dx = 0, dy = 0;

    // A frame measure in logical units: v x S rounded half away from zero.
    float r(float v) const;
    // The frame box x0..x1 x y0..y1 (each x edge moved by dx when marked).
    ui::Placement box(float x0, float x1, float y0, float y1, bool dx0 = false,
                      bool dx1 = false) const;
};

FrameGeometry frame_geometry(float width, float height);

// The five rectangles (x, y, w, h) that the frame covers over the map: the
// bottom band, the left and right columns, the box above the band and the
// top right corner.
std::vector<std::array<float, 4>> mainwin_frame_rects(float width, float height);

}  // namespace kelbo::game
