#pragma once
// The year end: its run, the companies' yearly accounts, the board's yearly
// review and the yearly history record.
//
// This header includes every header of the folder.

#include "sim/yearend/company_year.hpp"
#include "sim/yearend/history.hpp"
#include "sim/yearend/review.hpp"
#include "sim/yearend/year.hpp"
