#pragma once
// Industries: the building record (every building of the map, industries,
// houses and station buildings alike), the yearly input rows of the industry
// types, the weekly production and what an industry costs a company.
//
// This header includes every header of the folder.

#include "sim/industries/industry.hpp"
#include "sim/industries/industry_production.hpp"
#include "sim/industries/industry_purchase.hpp"
#include "sim/industries/industry_record.hpp"
