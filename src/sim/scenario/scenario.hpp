#pragma once
// Scenario rules: the rule language (tokens, splitting, evaluation, the values
// it reads of the game and its placeholders) and the rules editor's checks;
// the rule records, the rule run and its effects are in rules/.
//
// This header includes every header of the folder.

#include "sim/scenario/check.hpp"
#include "sim/scenario/eval.hpp"
#include "sim/scenario/finance_reads.hpp"
#include "sim/scenario/host.hpp"
#include "sim/scenario/placeholders.hpp"
#include "sim/scenario/rules/rules.hpp"
#include "sim/scenario/tokenize.hpp"
#include "sim/scenario/tokens.hpp"
#include "sim/scenario/values.hpp"
