#pragma once
// The synthetic map the map view benchmarks share: 512 x 512 tiles of
// rolling ground, trees on most tiles and 2,000 buildings and stations.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/assets.hpp"
#include "support/classic_art_kit.hpp"
#include "support/scene_builder.hpp"
#include "support/terrain_map.hpp"

namespace kelbo::bench {

inline constexpr std::uint32_t MAP_VIEW_SIDE = 512;
inline constexpr std::uint32_t MAP_VIEW_BUILDINGS = 2000;

inline sim::Sim map_view_sim() {
    constexpr std::uint32_t side = MAP_VIEW_SIDE;
    support::SceneBuilder b(side, side);
    std::uint32_t s = 5;
    const auto next = [&] { return s = s * 1103515245u + 12345u; };
    b.heights([&](std::uint32_t x, std::uint32_t y) {
        return static_cast<std::int16_t>((x / 9 + y / 7) % 40);
    });
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            const std::uint32_t r = next() >> 16;
            b.ground(x, y, support::base_word(static_cast<std::uint8_t>((x / 11 + y / 13) % 9)));
            // Trees on most tiles, of the kit's two kinds.
            if (r % 10 < 8)
                b.trees(x, y, static_cast<std::uint8_t>(1 + r % 2),
                        static_cast<std::uint8_t>(r % 24));
        }
    for (std::uint32_t i = 0; i < MAP_VIEW_BUILDINGS; ++i) {
        const std::uint32_t r = next() >> 8;
        const auto type = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 54);
        b.building(i + 1, type, static_cast<std::int16_t>(r % side),
                   static_cast<std::int16_t>((r >> 9) % side), 3);
    }
    return b.sim();
}

// The kit's artwork as the one archive of a set.
inline render::SharedArchives map_view_archives() {
    std::array<formats::Bytes, render::ARCHIVE_COUNT> files;
    files[3] = support::classic_art_kit().archive();
    return std::make_shared<const render::ArchiveSet>(
        *render::ArchiveSet::from_files(std::move(files)));
}

inline std::shared_ptr<const std::vector<std::string>> map_view_car_codes() {
    return std::make_shared<const std::vector<std::string>>(
        std::vector<std::string>{"BOXCR", "COALC"});
}

}  // namespace kelbo::bench
