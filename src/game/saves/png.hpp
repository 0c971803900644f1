#pragma once
// PNG images in memory for saves and screenshots. The encoder lives with the
// renderer, which encodes screenshots itself; the game uses it under its own
// names.

#include "render/png.hpp"

namespace kelbo::game {

using render::decode_png;
using render::encode_png;
using render::png_channels;
using render::PngColor;
using render::PngImage;
using render::PngLimits;

}  // namespace kelbo::game
