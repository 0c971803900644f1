/*
 * Builds a session's settings by value: the name is cut to NAME_CHARS, while the identity and
 * speed factors are taken over as given.
 */
#include "net/session.hpp"
#include "net/session_hello.hpp"

namespace kelbo::net {

SessionSettings SessionSettings::create(std::string_view name, std::uint32_t identity,
                                        const std::array<float, sim::SPEED_COUNT>& speed_factors) {
    SessionSettings settings;
    settings.player_name = cut_to_chars(name, NAME_CHARS);
    settings.identity = identity;
    settings.speed_factors = speed_factors;
    return settings;
}

}  // namespace kelbo::net
