#pragma once
// Founding a company for a person: the checks of a request, the new company
// record, the founder's shares, and the capital arithmetic that the founding
// dialog shows before the request is sent.

#include <cstdint>

#include "formats/bytes.hpp"
#include "sim/world/command.hpp"

namespace kelbo::sim {

// Refusal codes of a founding.
inline constexpr std::uint8_t FOUND_OLD_LAYOUT = 7;
inline constexpr std::uint8_t FOUND_NO_PERSON = 11;
inline constexpr std::uint8_t FOUND_TOO_LITTLE_CAPITAL = 13;
inline constexpr std::uint8_t FOUND_BAD_AMOUNT = 16;
inline constexpr std::uint8_t FOUND_ALREADY_CHAIRMAN = 17;
inline constexpr std::uint8_t FOUND_NO_ROOM = 18;
inline constexpr std::uint8_t FOUND_TOO_SOON = 19;
// Another company already goes by the name. (Not the construction code 0x10
// for a bad name: 16 is already a founding code.)
inline constexpr std::uint8_t FOUND_NAME_IN_USE = 20;

inline constexpr std::int32_t FOUNDING_WAIT = 967680;  // two game years
inline constexpr std::int32_t FOUNDING_MIN_CAPITAL = 100000;

// Evenly spaced allowed values, as a slider offers them: trunc(first + i x
// (last - first) / (count - 1)) for i in 0..count-1 (count 1: first alone,
// count 0 or below: none).
struct StepRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int32_t count = 0;
    bool contains(std::int64_t value) const;
    friend bool operator==(const StepRange&, const StepRange&) = default;
};

struct SharePlan {
    float price = 0.0f;
    std::int32_t shares = 0;
    std::int32_t value = 0;  // trunc(price) x shares: the starting cash
};
// A capital of -1 stands for 500000.
SharePlan share_plan(std::int32_t capital);

// The outside investors' choices for a founder's investment.
StepRange outside_capital_range(double multiplier, std::int32_t investment);
// The founder's own choices for his available capital.
StepRange investment_range(std::int32_t available);

struct CapitalPlan {
    std::int32_t total = 0;
    float price = 0.0f;
    std::int32_t shares = 0;
    std::int32_t value = 0;
    std::int32_t player_shares = 0;
    std::int32_t player_cost = 0;

    static CapitalPlan compute(std::int32_t investment, std::int32_t outside);
};

struct CompanyInit {
    bool failed = false;
    std::uint8_t code = 0;
    std::int32_t id = 0;
};
CompanyInit company_init(Sim& sim, World& world, const FoundCompany& request, bool human,
                         std::uint16_t year);

// A company name as players tell names apart: the blanks at either end
// dropped and the letters of the records' Latin-1 in one case. Two names are
// the same name when their keys are equal.
formats::Bytes company_name_key(formats::ByteView latin1);
// Whether a company of the company pool goes by the name (Latin-1, up to its
// first NUL), compared by `company_name_key`. A name that is empty once
// trimmed is no company's: unnamed companies are counted apart.
bool company_name_in_use(const Sim& sim, formats::ByteView latin1);

inline constexpr std::uint8_t FOUND_ALLOWED = 0;
// The founding rules for the request on the World as it stands, changing
// nothing: FOUND_ALLOWED or the refusal code that `company_found` would give
// (a full company pool is found only when the record is made).
std::uint8_t company_found_check(const Sim& sim, const World& world, const FoundCompany& request);
// How many outside dollars each dollar of a founder's investment attracts.
double founding_multiplier(bool human, std::int32_t standing);

// The new company's id << 32 when founded, else (refusal code << 8) | 1.
std::uint64_t company_found(Sim& sim, World& world, const FoundCompany& request);

}  // namespace kelbo::sim
