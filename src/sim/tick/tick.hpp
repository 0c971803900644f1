#pragma once
// The simulation's clock and what runs on it: the advance driver with its day,
// week, month and year ends, the steps they call (production, lot expiry, the
// economy, town growth and bonuses, industry and company years, reviews, the
// computer players' month), the financial commands with ballots, elections,
// mergers, stock issues, founding, liquidation and retirement, the history
// record, triggers, the editor's building steps and the set-up of a new game.
//
// This header includes every header of the folder.

#include "sim/tick/advance.hpp"
#include "sim/tick/ai_trading.hpp"
#include "sim/tick/ballot.hpp"
#include "sim/tick/chairman.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/company_year.hpp"
#include "sim/tick/economy.hpp"
#include "sim/tick/editor.hpp"
#include "sim/tick/election.hpp"
#include "sim/tick/events.hpp"
#include "sim/tick/finance_quotes.hpp"
#include "sim/tick/finance_reads.hpp"
#include "sim/tick/fincmd.hpp"
#include "sim/tick/found.hpp"
#include "sim/tick/history.hpp"
#include "sim/tick/industry_year.hpp"
#include "sim/tick/inputs.hpp"
#include "sim/tick/liquidate.hpp"
#include "sim/tick/lot_expiry.hpp"
#include "sim/tick/merger.hpp"
#include "sim/tick/month.hpp"
#include "sim/tick/month_records.hpp"
#include "sim/tick/newgame.hpp"
#include "sim/tick/newgame_start.hpp"
#include "sim/tick/retire.hpp"
#include "sim/tick/review.hpp"
#include "sim/tick/schedule_steps.hpp"
#include "sim/tick/stock_issue.hpp"
#include "sim/tick/town.hpp"
#include "sim/tick/town_bonus.hpp"
#include "sim/tick/trigger.hpp"
#include "sim/tick/week.hpp"
#include "sim/tick/year.hpp"
