#include "sim/tick/fincmd.hpp"

#include "sim/world.hpp"

namespace kelbo::sim {

std::int32_t FinanceCommand::validate(const Sim&, std::int32_t) const {
    // TODO: the checks of each financial command against the Sim; until then
    // every command is refused with code 0.
    return 0;
}

FinanceOutcome FinanceCommand::apply(Sim&, World&) const {
    // TODO: carry out the financial command.
    return {};
}

}  // namespace kelbo::sim
