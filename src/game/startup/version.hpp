#pragma once
// The program's version text. It names the commit the program was built
// from, so its file is the only one that a new commit compiles again.

#include <string>

namespace kelbo::game {

// The version text: "0.4.1 (<nine hex digits of the build's commit>)".
std::string version_text();

}  // namespace kelbo::game
