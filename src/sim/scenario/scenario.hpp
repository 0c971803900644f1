#pragma once
// Scenario rules: the rule language (tokens, splitting, evaluation, the values
// it reads of the game and its placeholders), the rule records, the rule run
// at each trigger and the effects a fired rule applies, the rules editor's
// checks and conversions, scenario options and the scenario flood.
//
// This header includes every header of the folder.

#include "sim/scenario/check.hpp"
#include "sim/scenario/edit.hpp"
#include "sim/scenario/effect.hpp"
#include "sim/scenario/eval.hpp"
#include "sim/scenario/event_record.hpp"
#include "sim/scenario/finance_reads.hpp"
#include "sim/scenario/flood.hpp"
#include "sim/scenario/host.hpp"
#include "sim/scenario/message.hpp"
#include "sim/scenario/options.hpp"
#include "sim/scenario/placeholders.hpp"
#include "sim/scenario/rule_effects.hpp"
#include "sim/scenario/rule_run.hpp"
#include "sim/scenario/sim_host.hpp"
#include "sim/scenario/tokenize.hpp"
#include "sim/scenario/tokens.hpp"
#include "sim/scenario/values.hpp"
