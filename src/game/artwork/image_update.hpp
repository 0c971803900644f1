#pragma once
// A new picture for an interface image, written into the interface atlas
// before the next frame is drawn.

#include <cstdint>

#include "formats/bytes.hpp"

namespace kelbo::game {

struct ImageUpdate {
    std::uint32_t image = 0;
    formats::Bytes pixels;  // RGBA, exactly the image's size
    friend bool operator==(const ImageUpdate&, const ImageUpdate&) = default;
};

}  // namespace kelbo::game
