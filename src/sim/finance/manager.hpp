#pragma once
// Managers and chairmen: picking a manager whose salary suits a company's
// revenue, hiring one (with his traits on the company's cost modifiers),
// removing a company's chairman and grading a chairman's standing.

#include <array>
#include <cstdint>
#include <optional>

#include "formats/exe/data_image.hpp"
#include "formats/record.hpp"
#include "sim/finance/company_finance.hpp"

namespace kelbo::sim {

struct Sim;
struct CompanyRecord;

inline constexpr std::int32_t MANAGER_COUNT = 40;
// The index that stands for no manager.
inline constexpr std::int32_t NO_MANAGER = 40;

// The classic manager table in the data image, one 17-byte row a manager.
inline constexpr std::uint32_t MANAGER_TABLE_VA = 0x54FDAD;
inline constexpr std::uint32_t MANAGER_ROW_LEN = 17;

// One row of the classic manager table: the yearly salary and four trait
// pairs (cost category, percent); category 0 changes nothing.
struct ManagerRow {
    std::int32_t salary = 0;
    std::array<std::uint8_t, 4> categories{};
    std::array<std::int8_t, 4> percents{};
};
// Row m of the table in the static data; zeros without tables.
ManagerRow manager_row(const Sim& sim, std::int32_t m);
// Row m of the table in a data image; zeros for a row outside the table.
ManagerRow manager_row(const formats::DataImage& image, std::int32_t m);

struct ManagerPick {
    LedgerRow year_row{};
    std::array<LedgerRow, LEDGER_PAST_ROWS> past_rows{};
    std::array<std::uint8_t, MANAGER_COUNT> taken{};
    std::array<std::uint8_t, MANAGER_COUNT> allowed{};
    std::array<std::int32_t, MANAGER_COUNT> salaries{};
    std::int32_t year = 0;
    std::int32_t month = 1;
    std::int32_t founding_year = 0;
    std::int32_t exclude_a = -1;
    std::int32_t exclude_b = -1;
};

// The taken bytes, allowed flags and salaries of the game, the rest zero.
ManagerPick manager_pick_of(const Sim& sim);

// A manager index 0..39, or NO_MANAGER when every index is taken or excluded.
std::int32_t pick_manager(const ManagerPick& pick, std::uint32_t& rng);

// The cost category of a manager's salary.
inline constexpr std::uint32_t CAT_MANAGER_SALARY = 16;
// Half a year of the manager's salary (with the company's modifier for the
// category), in whole thousands: what hiring him costs.
std::int32_t manager_hiring_cost(const Sim& sim, std::int32_t company, std::int32_t manager);
void company_set_manager(Sim& sim, std::uint32_t& rng, std::int32_t minute, std::int32_t company,
                         std::int32_t manager, bool charge);
void manager_apply_effects(Sim& sim, std::int32_t company, std::int32_t manager, bool remove);
void company_set_chairman(Sim& sim, std::int32_t minute, std::int32_t company);
std::int32_t person_rating_level(formats::RecordView<CompanyRecord> company);

}  // namespace kelbo::sim
