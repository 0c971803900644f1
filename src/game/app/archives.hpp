#pragma once
// The opened classic archives of a game folder, shared read-only by the
// application, the map scenes and the renderer: the renderer's archive set.

#include <memory>

#include "render/assets.hpp"

namespace kelbo::game {

using render::ArchiveSet;
using SharedArchives = std::shared_ptr<const ArchiveSet>;

}  // namespace kelbo::game
