#pragma once
// The year end's accounts of every active company: the year's history line,
// the yearly rows rolled on, the year's tallies cleared, the yearly overhead,
// the bonds due repaid, the share price committed and a stock split when
// the price is high.

#include <cstdint>

namespace kelbo::sim {

struct Sim;
struct World;

void company_year_end(Sim& sim, World& world);

// The yearly overhead from the average revenue of the last years.
std::int32_t yearly_overhead(std::int64_t average);

}  // namespace kelbo::sim
