#pragma once
// A chairman's terms of office, shared by every routine that changes a
// company's chairman: what leaving does to his standing, and the company's
// chairman fields when a new one (or none) takes the chair.

#include <cstdint>

#include "formats/record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::sim {

inline constexpr std::int32_t CHAIRMAN_SALARY = 10000;

// The leaving chairman gains 7 points a year in office (at most 10 years)
// and loses 70, never falling below -99.
void chairman_grade_leaving(formats::RecordSpan<PersonRecord> person,
                            formats::RecordView<CompanyRecord> company, std::int32_t year);

// The company's chairman becomes `person` (0: none) in `year`; a human
// chairman zeroes the computer's weight, else it drifts towards 1.
void chairman_seat(formats::RecordSpan<CompanyRecord> company, std::int32_t person, bool human,
                   std::int32_t standing, std::int32_t year);

}  // namespace kelbo::sim
