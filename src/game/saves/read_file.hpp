#pragma once
// Reading a whole file, with the path as the error's outermost message.

#include <expected>
#include <filesystem>

#include "formats/bytes.hpp"
#include "game/app/app_error.hpp"

namespace kelbo::game {

std::expected<formats::Bytes, AppError> read_file(const std::filesystem::path& path);

}  // namespace kelbo::game
