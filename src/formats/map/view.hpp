#pragma once
// The saved camera of a map image: the classic view record kept in the last
// 64 header bytes (an isometric screen offset at a zoom level with a
// rotation), and its conversion to and from a camera centre in tile units.

#include <array>
#include <cstdint>

namespace kelbo::formats {

// The saved camera: the last 64 header bytes, as 16 words. Words 0 and 9..15
// are kept as read and never interpreted.
struct MapView {
    std::array<std::uint32_t, 16> words{};

    static constexpr std::size_t BYTES = 64;
    static constexpr std::int32_t MIN_LEVEL = 2;
    static constexpr std::int32_t MAX_LEVEL = 7;
    static constexpr std::int32_t STORED_VIEW_WIDTH = 1024;
    static constexpr std::int32_t STORED_VIEW_HEIGHT = 508;

    std::int32_t level() const { return static_cast<std::int32_t>(words[1]); }
    std::int32_t x_offset() const { return static_cast<std::int32_t>(words[2]); }
    std::int32_t y_offset() const { return static_cast<std::int32_t>(words[3]); }
    std::int32_t view_width() const { return static_cast<std::int32_t>(words[4]); }
    std::int32_t view_height() const { return static_cast<std::int32_t>(words[5]); }
    std::uint32_t rotation() const { return words[6]; }
    std::uint32_t map_width() const { return words[7]; }
    std::uint32_t map_height() const { return words[8]; }

    // True when the level is a usable zoom level (2..7).
    bool is_valid() const;

    struct Centre {
        float x;
        float y;
    };
    // The camera centre in tile units; an unusable level counts as the
    // nearest usable one.
    Centre to_camera(std::uint32_t map_width, std::uint32_t map_height) const;
    // Rewrites level, offsets, view size, rotation and map size from a camera
    // centre; the uninterpreted words keep their values, so start from the
    // view read from the map.
    void from_camera(float x, float y, std::int32_t level, std::uint32_t rotation,
                     std::uint32_t map_width, std::uint32_t map_height);
    friend bool operator==(const MapView&, const MapView&) = default;
};

}  // namespace kelbo::formats
