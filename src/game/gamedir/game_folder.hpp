#pragma once
// The fixed names inside the classic game folder (its maps and games folders,
// its credits text). Installs copied from file systems that ignore letter
// case keep names such as "MAPS" or "Credits2.LNG": a name is taken exactly
// when it is there, else the entry that differs from it only in ASCII letter
// case.

#include <filesystem>
#include <string_view>

namespace kelbo::game {

// `folder / name` when that exists; else the folder's entry whose name
// equals `name` ignoring ASCII case (the byte-wise first of several); else
// `folder / name` all the same, so that the caller's read fails as usual.
std::filesystem::path game_folder_entry(const std::filesystem::path& folder, std::string_view name);

}  // namespace kelbo::game
