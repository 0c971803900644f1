/*
 * Packs synthetic pictures into an archive set; archives_with starts a kit with a palette, adds
 * the given files and goes through archives_of, while pixel_at reads back one pixel.
 */
#pragma once
// Archive sets of synthetic interface pictures for the artwork tests.

#include <gtest/gtest.h>

#include "render/assets.hpp"
#include "support/interface_art_kit.hpp"

namespace kelbo::game {

inline render::ArchiveSet archives_of(const support::ClassicArtKit& kit) {
    std::array<formats::Bytes, render::ARCHIVE_COUNT> files;
    files[3] = kit.archive();
    auto set = render::ArchiveSet::from_files(std::move(files));
    // ASSERT would not compile in a function that returns a value, so a failure is recorded here
    // and a default set returned.
    EXPECT_TRUE(set.has_value());
    return set ? std::move(*set) : render::ArchiveSet{};
}

// An archive set holding these files only.
inline render::ArchiveSet archives_with(
    std::initializer_list<std::pair<std::string, formats::Bytes>> files) {
    support::ClassicArtKit kit;
    kit.add("PALT0000.PAL", support::kit_palette_file(0));
    for (const auto& [name, bytes] : files)
        kit.add(name, bytes);
    return archives_of(kit);
}

inline std::array<std::uint8_t, 4> pixel_at(const render::SpriteImage& img, std::uint64_t x,
                                            std::uint64_t y) {
    std::array<std::uint8_t, 4> p{};
    // Four bytes per pixel, row by row: at width 10, pixel (2, 1) starts at byte 48.
    std::copy_n(&img.pixels[(y * img.width + x) * 4], 4, p.begin());
    return p;
}

}  // namespace kelbo::game
