#pragma once
// The classic installation is only ever read: whether a file the game is
// about to write, or a folder it is about to make, would lie in it.

#include <filesystem>

namespace kelbo::game {

// Whether the target is the game folder or lies below it, both resolved
// (links and ".." followed). A target that does not exist yet counts by the
// nearest of its folders that does, so the check can come before any folder
// is made. False when the game folder does not resolve.
bool inside_game_folder(const std::filesystem::path& game_dir, const std::filesystem::path& target);

}  // namespace kelbo::game
