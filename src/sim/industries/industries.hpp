#pragma once
// Industries: the building record (every building of the map, industries,
// houses and station buildings alike), the yearly input rows of the industry
// types, the weekly production, what an industry costs a company, and the
// year end's engine benchmark and industry accounts.
//
// This header includes every header of the folder.

#include "sim/industries/industry.hpp"
#include "sim/industries/industry_production.hpp"
#include "sim/industries/industry_purchase.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/industries/industry_year.hpp"
