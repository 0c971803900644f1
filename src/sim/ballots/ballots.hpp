#pragma once
// The shareholder ballots: opening, casting and tallying a vote, special
// chairman elections and mergers put to the target's shareholders.
//
// This header includes every header of the folder.

#include "sim/ballots/ballot.hpp"
#include "sim/ballots/election.hpp"
#include "sim/ballots/merger.hpp"
