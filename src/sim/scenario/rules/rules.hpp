#pragma once
// The scenario rule records and what they do: the decoded rule and its fixed
// block, the effect table, the rule run with its effects and outcome, the
// running game's host, the scenario options, messages and the flood.
//
// This header includes every header of the folder.

#include "sim/scenario/rules/edit.hpp"
#include "sim/scenario/rules/effect.hpp"
#include "sim/scenario/rules/event_record.hpp"
#include "sim/scenario/rules/flood.hpp"
#include "sim/scenario/rules/message.hpp"
#include "sim/scenario/rules/options.hpp"
#include "sim/scenario/rules/rule_effects.hpp"
#include "sim/scenario/rules/rule_run.hpp"
#include "sim/scenario/rules/sim_host.hpp"
