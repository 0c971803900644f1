#pragma once
// The financial commands: validation against the Sim and application, and
// the open ballots the World keeps for them.

#include <cstdint>
#include <vector>

#include "sim/command.hpp"

namespace kelbo::sim {

struct MergerProposal {
    std::vector<std::uint8_t> votes;  // by the person's position in pool order
    std::vector<std::uint8_t> voted;
    std::int32_t id = 0;
    std::int16_t buyer = 0;
    std::int16_t target = 0;
    std::uint16_t extra = 0;
    friend bool operator==(const MergerProposal&, const MergerProposal&) = default;
};

struct Election {
    std::vector<std::uint8_t> votes;
    std::vector<std::uint8_t> voted;
    std::int32_t id = 0;
    std::int16_t company = 0;
    std::int16_t challenger = 0;
    friend bool operator==(const Election&, const Election&) = default;
};

// What an applied financial command did.
// TODO: the outcome fields (texts, amounts, notices) of the finance code.
struct FinanceOutcome {
    bool applied = false;
};

inline constexpr std::int32_t FINANCE_ALLOWED = -1;

}  // namespace kelbo::sim
