#pragma once
// The simulation's clock and what runs on it: the advance driver with its day,
// week and month ends, the steps they call (the economy, the per-year input
// tables, the computer players' month), scenario triggers and the services
// the schedule calls.
//
// This header includes every header of the folder.

#include "sim/tick/advance.hpp"
#include "sim/tick/ai_trading.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/economy.hpp"
#include "sim/tick/events.hpp"
#include "sim/tick/inputs.hpp"
#include "sim/tick/month.hpp"
#include "sim/tick/month_records.hpp"
#include "sim/tick/schedule_steps.hpp"
#include "sim/tick/trigger.hpp"
#include "sim/tick/week.hpp"
