/*
 * Formats the version text, with a fallback id when the build defines none.
 */
#include "game/startup/version.hpp"

#include <fmt/format.h>

#ifndef KELBO_BUILD_ID
#define KELBO_BUILD_ID "000000000"
#endif

namespace kelbo::game {

std::string version_text() {
    return fmt::format("0.4.1 ({})", KELBO_BUILD_ID);
}

}  // namespace kelbo::game
