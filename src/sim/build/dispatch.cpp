#include "sim/build/dispatch.hpp"

namespace kelbo::sim {

namespace {
constexpr std::uint64_t REFUSED_NO_SUCH_OBJECT = 0xB01;
}

std::uint64_t Sim::run_build_command(World&, const BuildCommand&) {
    // TODO: the operation context, the cost and permission checks, the
    // construction dispatcher and the triggers each command raises; until
    // then every command is refused.
    return REFUSED_NO_SUCH_OBJECT;
}

}  // namespace kelbo::sim
