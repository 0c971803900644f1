#include "game/later/play_later.hpp"

namespace kelbo::game {

std::string engine_type_name(const formats::DataImage&, const Lang&, std::uint32_t engine_type) {
    // TODO: the text number of the data image's engine-name table (fleet screens).
    return "Engine " + std::to_string(engine_type);
}

}  // namespace kelbo::game
