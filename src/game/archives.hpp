#pragma once
// The opened classic archives of a game folder, shared read-only by the
// application, the map scenes and the renderer.
//
// TODO: the artwork subsystem owns this set and the artwork loaded from it;
// until it exists only the archives are opened (no interface images, no skin).

#include <expected>
#include <filesystem>
#include <memory>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/pk2.hpp"
#include "game/app_error.hpp"

namespace kelbo::game {

struct ArchiveSet {
    // The file bytes each archive views; kept at stable addresses.
    std::vector<std::unique_ptr<formats::Bytes>> files;
    std::vector<formats::Pk2> archives;  // in search order
};

using SharedArchives = std::shared_ptr<const ArchiveSet>;

// Opens data/KB3_11AX.PK2, data/KB3_09BV.PK2, data/KB3_06.PK2 and
// data/KB3.PK2 in this order, each that exists; data/KB3.PK2 is required.
std::expected<ArchiveSet, AppError> open_archives(const std::filesystem::path& game_dir);

// The interface artwork loaded from the archives.
// TODO: the classic interface images and the skin built from them.
struct Artwork {
    std::vector<std::uint32_t> image_ids;
    std::optional<std::uint32_t> front_end_backdrop;
};
struct Skin {};

}  // namespace kelbo::game
