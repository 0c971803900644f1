/*
 * Lets a map through only when its train records pass the simulation's check, otherwise returning
 * the check's message under the file's path.
 */
#include "game/app/map_checks.hpp"

#include "sim/trains/record_check.hpp"

namespace kelbo::game {

std::expected<void, AppError> check_opened_map(const std::filesystem::path& path,
                                               const formats::Map& map) {
    if (auto ok = sim::check_train_records(map); !ok)
        return std::unexpected(AppError::of(path.string(), {ok.error().message()}));
    return {};
}

}  // namespace kelbo::game
