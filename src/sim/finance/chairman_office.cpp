/*
 * Settles the standing of a chairman who leaves and fills in the company's fields for the next;
 * grading reads chairman_since, which seating overwrites, so it must come first.
 */
#include "sim/finance/chairman_office.hpp"

#include <algorithm>

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;

constexpr std::int32_t STANDING_PER_YEAR = 7;
constexpr std::int32_t STANDING_LEAVING = 70;
constexpr std::int32_t STANDING_FLOOR = -99;
constexpr std::int32_t STANDING_YEARS_MAX = 10;

}  // namespace

void chairman_grade_leaving(formats::RecordSpan<P> person, formats::RecordView<C> company,
                            std::int32_t year) {
    const std::int32_t years =
        std::clamp(year - company.get(C::chairman_since), 0, STANDING_YEARS_MAX);
    // Four years give 28 - 70, so a standing of 20 drops to -22. Ten years just cancel the loss,
    // hence leaving never raises it.
    person.set(P::standing,
               std::max(person.get(P::standing) + STANDING_PER_YEAR * years - STANDING_LEAVING,
                        STANDING_FLOOR));
}

void chairman_seat(formats::RecordSpan<C> company, std::int32_t person, bool human,
                   std::int32_t standing, std::int32_t year) {
    company.set(C::chairman, person);
    // For a computer chairman 0.5 becomes 0.6, and 1 stays 1. After a human's 0 the next computer
    // chairman starts at 0.2.
    company.set(
        C::ai_factor,
        human ? 0.0f
              : static_cast<float>(static_cast<double>(company.get(C::ai_factor)) * 0.8 + 0.2));
    company.set(C::chairman_standing, standing);
    company.set(C::chairman_salary, CHAIRMAN_SALARY);
    company.set(C::chairman_since, static_cast<std::int16_t>(year));
}

}  // namespace kelbo::sim
