#pragma once
// Company finance: the company and person records, a company's working finance
// view, managers and chairmen with their terms of office, cost modifiers,
// share prices and the stock market, margin calls and the serial number of the
// simulation's messages.
//
// This header includes every header of the folder.

#include "sim/finance/chairman_office.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/margin.hpp"
#include "sim/finance/message_serial.hpp"
#include "sim/finance/modifiers.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/finance/trade.hpp"
