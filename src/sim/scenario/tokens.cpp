/*
 * Holds the vocabulary that conditions are written in and answers two questions about it: which
 * row belongs to an id, and which kinds of subject a list of ids needs. A row's position in the
 * table is its id, so the text side finds an id by searching the names, while the scope check goes
 * from an id back to its row. The table is constant and nothing here changes state, so the calls
 * may come in any order. Inserting or moving a row would shift the ids after it, away from
 * TOKEN_CONSTANT and from the numbers the value code switches on.
 */
#include "sim/scenario/tokens.hpp"

namespace kelbo::sim {

// Columns: name, alternate name, kind, class, takes a number, needs a
// company, a player, a territory.
const std::array<ScenarioToken, SCENARIO_TOKEN_COUNT> SCENARIO_TOKENS{{
    {"Random1To10000", "", TokenKind::Value, 1, 0, 0, 0, 0},                        // 0
    {"True", "", TokenKind::Value, 1, 0, 0, 0, 0},                                  // 1
    {"False", "", TokenKind::Value, 1, 0, 0, 0, 0},                                 // 2
    {"GameNumPlayers", "", TokenKind::Value, 1, 0, 0, 0, 0},                        // 3
    {"GameNumCompanies", "", TokenKind::Value, 1, 0, 0, 0, 0},                      // 4
    {"GameExistsCompanyId", "", TokenKind::Value, 1, 1, 0, 0, 0},                   // 5
    {"GameExistsPlayerId", "", TokenKind::Value, 1, 1, 0, 0, 0},                    // 6
    {"GameYearsElapsedSinceStart", "", TokenKind::Value, 1, 0, 0, 0, 0},            // 7
    {"GameStartYear", "", TokenKind::Value, 1, 0, 0, 0, 0},                         // 8
    {"GameYear", "", TokenKind::Value, 1, 0, 0, 0, 0},                              // 9
    {"GameMonth", "", TokenKind::Value, 1, 0, 0, 0, 0},                             // 10
    {"GameYearMonth", "", TokenKind::Value, 1, 0, 0, 0, 0},                         // 11
    {"GameEconomicState", "", TokenKind::Value, 1, 0, 0, 0, 0},                     // 12
    {"GameLoadsHauledThisYear", "", TokenKind::Value, 1, 0, 0, 0, 0},               // 13
    {"GameLoadsHauledLifetime", "", TokenKind::Value, 1, 0, 0, 0, 0},               // 14
    {"GameTrackCells", "", TokenKind::Value, 1, 0, 0, 0, 0},                        // 15
    {"GameSingleTrackCells", "", TokenKind::Value, 1, 0, 0, 0, 0},                  // 16
    {"GameDoubleTrackCells", "", TokenKind::Value, 1, 0, 0, 0, 0},                  // 17
    {"GameElectricTrackCells", "", TokenKind::Value, 1, 0, 0, 0, 0},                // 18
    {"GameVariable1", "", TokenKind::Value, 1, 0, 0, 0, 0},                         // 19
    {"GameVariable2", "", TokenKind::Value, 1, 0, 0, 0, 0},                         // 20
    {"GameVariable3", "", TokenKind::Value, 1, 0, 0, 0, 0},                         // 21
    {"GameVariable4", "", TokenKind::Value, 1, 0, 0, 0, 0},                         // 22
    {"CompanyCash", "", TokenKind::Value, 1, 0, 1, 0, 0},                           // 23
    {"CompanyDebt", "", TokenKind::Value, 1, 0, 1, 0, 0},                           // 24
    {"CompanyTotalAssets", "", TokenKind::Value, 1, 0, 1, 0, 0},                    // 25
    {"CompanyBookValue", "", TokenKind::Value, 1, 0, 1, 0, 0},                      // 26
    {"CompanyRevenueThisYear", "", TokenKind::Value, 1, 0, 1, 0, 0},                // 27
    {"CompanyRevenueLifetime", "", TokenKind::Value, 1, 0, 1, 0, 0},                // 28
    {"CompanyNetIncomeThisYear", "", TokenKind::Value, 1, 0, 1, 0, 0},              // 29
    {"CompanyNetIncomeLifetime", "", TokenKind::Value, 1, 0, 1, 0, 0},              // 30
    {"CompanyLoadsHauledThisYear", "", TokenKind::Value, 1, 0, 1, 0, 0},            // 31
    {"CompanyLoadsHauledLifetime", "", TokenKind::Value, 1, 0, 1, 0, 0},            // 32
    {"CompanyTrackCells", "", TokenKind::Value, 1, 0, 1, 0, 0},                     // 33
    {"CompanySingleTrackCells", "", TokenKind::Value, 1, 0, 1, 0, 0},               // 34
    {"CompanyDoubleTrackCells", "", TokenKind::Value, 1, 0, 1, 0, 0},               // 35
    {"CompanyElectricTrackCells", "", TokenKind::Value, 1, 0, 1, 0, 0},             // 36
    {"CompanyGoodwill", "", TokenKind::Value, 1, 0, 1, 0, 0},                       // 37
    {"CompanyId", "", TokenKind::Value, 1, 0, 1, 0, 0},                             // 38
    {"CompanyVariable1", "", TokenKind::Value, 1, 0, 1, 0, 0},                      // 39
    {"CompanyVariable2", "", TokenKind::Value, 1, 0, 1, 0, 0},                      // 40
    {"CompanyVariable3", "", TokenKind::Value, 1, 0, 1, 0, 0},                      // 41
    {"CompanyVariable4", "", TokenKind::Value, 1, 0, 1, 0, 0},                      // 42
    {"CompanyTerritoryConnectedToTerritory", "", TokenKind::Value, 1, 1, 1, 0, 1},  // 43
    {"CompanyTerritoryConnectedToCity", "", TokenKind::Value, 1, 1, 1, 0, 1},       // 44
    {"CompanyTerritoryGoodwill", "", TokenKind::Value, 1, 0, 1, 0, 1},              // 45
    {"CompanyTerritoryHasTrainAccess", "", TokenKind::Value, 1, 0, 1, 0, 1},        // 46
    {"CompanyTerritoryHasTrackAccess", "", TokenKind::Value, 1, 0, 1, 0, 1},        // 47
    {"CompanyTerritoryHasStationAccess", "", TokenKind::Value, 1, 0, 1, 0, 1},      // 48
    {"CompanyTerritoryHasBuildingBuyAccess", "", TokenKind::Value, 1, 0, 1, 0, 1},  // 49
    {"CompanyTerritoryHasAnyAccess", "", TokenKind::Value, 1, 0, 1, 0, 1},          // 50
    {"CompanyTerritoryTrackCells", "", TokenKind::Value, 1, 0, 1, 0, 1},            // 51
    {"CompanyTerritoryLoadsHauledThisYear", "", TokenKind::Value, 1, 0, 1, 0, 1},   // 52
    {"CompanyTerritoryLoadsHauledLifetime", "", TokenKind::Value, 1, 0, 1, 0, 1},   // 53
    {"PlayerCash", "", TokenKind::Value, 1, 0, 0, 1, 0},                            // 54
    {"PlayerStockValue", "", TokenKind::Value, 1, 0, 0, 1, 0},                      // 55
    {"PlayerNetWorth", "", TokenKind::Value, 1, 0, 0, 1, 0},                        // 56
    {"PlayerControlsAnyCompany", "", TokenKind::Value, 1, 0, 0, 1, 0},              // 57
    {"PlayerControlledCompanyId", "", TokenKind::Value, 1, 0, 0, 1, 0},             // 58
    {"PlayerId", "", TokenKind::Value, 1, 0, 0, 1, 0},                              // 59
    {"PlayerVariable1", "", TokenKind::Value, 1, 0, 0, 1, 0},                       // 60
    {"PlayerVariable2", "", TokenKind::Value, 1, 0, 0, 1, 0},                       // 61
    {"PlayerVariable3", "", TokenKind::Value, 1, 0, 0, 1, 0},                       // 62
    {"PlayerVariable4", "", TokenKind::Value, 1, 0, 0, 1, 0},                       // 63
    {"TerritoryTrackCells", "", TokenKind::Value, 1, 0, 0, 0, 1},                   // 64
    {"TerritoryLoadsHauledToThisYear", "TerritoryLoadsHauledThisYear", TokenKind::Value, 1, 0, 0, 0,
     1},  // 65
    {"TerritoryLoadsHauledToLifetime", "TerritoryLoadsHauledLifetime", TokenKind::Value, 1, 0, 0, 0,
     1},                                                                     // 66
    {"TerritoryConnectedToTerritory", "", TokenKind::Value, 1, 1, 0, 0, 1},  // 67
    {"TerritoryConnectedToCity", "", TokenKind::Value, 1, 1, 0, 0, 1},       // 68
    {"TerritoryId", "", TokenKind::Value, 1, 0, 0, 0, 1},                    // 69
    {"TerritoryVariable1", "", TokenKind::Value, 1, 0, 0, 0, 1},             // 70
    {"TerritoryVariable2", "", TokenKind::Value, 1, 0, 0, 0, 1},             // 71
    {"TerritoryVariable3", "", TokenKind::Value, 1, 0, 0, 0, 1},             // 72
    {"TerritoryVariable4", "", TokenKind::Value, 1, 0, 0, 0, 1},             // 73
    {"IsHighestInClass", "", TokenKind::ClassOperator, 0, 0, 0, 0, 0},       // 74
    {"IsLowestInClass", "", TokenKind::ClassOperator, 0, 0, 0, 0, 0},        // 75
    {">=", "", TokenKind::Comparison, 6, 0, 0, 0, 0},                        // 76
    {"<=", "", TokenKind::Comparison, 6, 0, 0, 0, 0},                        // 77
    {">", "", TokenKind::Comparison, 6, 0, 0, 0, 0},                         // 78
    {"<", "", TokenKind::Comparison, 6, 0, 0, 0, 0},                         // 79
    {"=", "", TokenKind::Comparison, 6, 0, 0, 0, 0},                         // 80
    {"!=", "", TokenKind::Comparison, 6, 0, 0, 0, 0},                        // 81
    {"(", "", TokenKind::Open, 2, 0, 0, 0, 0},                               // 82
    {")", "", TokenKind::Close, 2, 0, 0, 0, 0},                              // 83
    {"AND", "", TokenKind::Binary, 7, 0, 0, 0, 0},                           // 84
    {"OR", "", TokenKind::Binary, 7, 0, 0, 0, 0},                            // 85
    {"+", "", TokenKind::Binary, 5, 0, 0, 0, 0},                             // 86
    {"-", "", TokenKind::Binary, 5, 0, 0, 0, 0},                             // 87
    {"*", "", TokenKind::Binary, 4, 0, 0, 0, 0},                             // 88
    {"/", "", TokenKind::Binary, 4, 0, 0, 0, 0},                             // 89
    {"constant", "", TokenKind::Value, 3, 0, 0, 0, 0},                       // 90
    {"CompanyTerritoryLoadsHauledToLifetimeFromTerritory",
     "CompanyTerritoryLoadsHauledLifetimeFromTerritory", TokenKind::Value, 1, 1, 1, 0, 1},  // 91
    {"CompanyTerritoryLoadsHauledLifetimeBetweenTerritory", "", TokenKind::Value, 1, 1, 1, 0,
     1},                                                                               // 92
    {"CampaignChoice1To3", "", TokenKind::Value, 1, 0, 0, 0, 0},                       // 93
    {"CampaignDifficulty1To3", "", TokenKind::Value, 1, 0, 0, 0, 0},                   // 94
    {"StationVisited", "", TokenKind::Value, 1, 1, 0, 0, 0},                           // 95
    {"NumberOfStationsVisited", "", TokenKind::Value, 1, 0, 0, 0, 0},                  // 96
    {"CompanyIndustryProfitsThisYear", "", TokenKind::Value, 1, 0, 1, 0, 0},           // 97
    {"CompanyIndustryInvestments", "", TokenKind::Value, 1, 0, 1, 0, 0},               // 98
    {"GameIsMultiPlayer", "", TokenKind::Value, 1, 0, 0, 0, 0},                        // 99
    {"GameIsNotMultiPlayer", "", TokenKind::Value, 1, 0, 0, 0, 0},                     // 100
    {"CompanyIndustryProfitsLastYear", "", TokenKind::Value, 1, 0, 1, 0, 0},           // 101
    {"CompanyIndustryProfitsLifetime", "", TokenKind::Value, 1, 0, 1, 0, 0},           // 102
    {"CompanyTerritoryLoadsHauledFromThisYear", "", TokenKind::Value, 1, 1, 1, 0, 1},  // 103
    {"CompanyTerritoryLoadsHauledFromLifetime", "", TokenKind::Value, 1, 1, 1, 0, 1},  // 104
    {"CompanyTerritoryLoadsHauledFromLifetimeToTerritory", "", TokenKind::Value, 1, 1, 1, 0,
     1},                                                                                   // 105
    {"CompanyTerritoryTypeLoadsHauledToThisYear", "", TokenKind::Value, 1, 1, 1, 0, 1},    // 106
    {"CompanyTerritoryTypeLoadsHauledToLifetime", "", TokenKind::Value, 1, 1, 1, 0, 1},    // 107
    {"CompanyTerritoryTypeLoadsHauledFromThisYear", "", TokenKind::Value, 1, 1, 1, 0, 1},  // 108
    {"CompanyTerritoryTypeLoadsHauledFromLifetime", "", TokenKind::Value, 1, 1, 1, 0, 1},  // 109
    {"CompanyTypeLoadsHauledThisYear", "", TokenKind::Value, 1, 1, 1, 0, 0},               // 110
    {"CompanyTypeLoadsHauledLifetime", "", TokenKind::Value, 1, 1, 1, 0, 0},               // 111
    {"CompanyAverageSpeedThisYear", "", TokenKind::Value, 1, 0, 1, 0, 0},                  // 112
    {"CompanyAverageSpeedLifetime", "", TokenKind::Value, 1, 0, 1, 0, 0},                  // 113
    {"GameTrackCellsVisited", "", TokenKind::Value, 1, 0, 0, 0, 0},                        // 114
    {"TerritoryCompletelyFlooded", "", TokenKind::Value, 1, 0, 0, 0, 1},                   // 115
    {"CompanyTrackCellsRemaining", "", TokenKind::Value, 1, 0, 1, 0, 0},                   // 116
    {"CompanyHasAnyAccessTerritoryParameter", "", TokenKind::Value, 1, 1, 0, 0, 0},        // 117
}};

// Ids come from stored rules as well as from the tokenizer, so callers must be ready for a null
// result. Id 117 gives the last row, while 118 and -1 give null. The precedence column of the row
// is a class reduced lowest first: in "2 + 3 * 4 > 10 AND True" the "*" has class 4, "+" has 5,
// ">" has 6 and AND has 7, so the product is formed first and the AND joins finished comparisons.
// AND and OR share class 7, so the table itself ranks neither above the other.
const ScenarioToken* scenario_token(std::int32_t id) {
    // The sign is tested before the cast, so the comparison with the table size works on a value
    // the conversion left unchanged. The upper bound is the array's own size, which is
    // SCENARIO_TOKEN_COUNT. That count must grow with the table: one row too many does not
    // compile, but a count set too high compiles and leaves rows at the end with an empty name,
    // which this function would hand out like real ones.
    if (id < 0 || static_cast<std::size_t>(id) >= SCENARIO_TOKENS.size()) return nullptr;
    // The pointer leads into the constant array, so it stays valid for the whole run of the
    // program. The caller does not own it and must not free it. The id can be had back from it as
    // the distance to the first row, as the row itself has no field for its id.
    return &SCENARIO_TOKENS[static_cast<std::size_t>(id)];
}

// Tells a caller which subjects must be at hand before the condition can be worked out. For
// "CompanyTerritoryTrackCells < 5" the ids are 51, 79 and 90: row 51 sets company and territory,
// the other two set nothing, so the result is company and territory without player. Adding a
// PlayerCash, id 54, would set all three. Only the ids matter here; the order of the tokens, their
// values and whether they form a proper condition play no part.
TokenScope scenario_token_scope(std::span<const std::int32_t> ids) {
    // The three flags start false, so an empty list, or one with just game values, operators and
    // constants, needs no subject at all. "GameYear > 1900" is such a list, with ids 9, 78 and 90.
    TokenScope s;
    for (std::int32_t id : ids) {
        const ScenarioToken* t = scenario_token(id);
        // An unknown id is passed over and does not end the scan, so the tokens after it still
        // count: 200 followed by 23 needs a company just as 23 alone does. The check must stay
        // ahead of the reads below, which follow the pointer.
        if (!t) continue;
        // A flag once set stays set, whatever later rows say, so repeats and order make no
        // difference. The columns are small integers in which any nonzero value means yes. One row
        // may set more than one flag: 45 needs both a company and a territory.
        s.company = s.company || t->needs_company != 0;
        s.player = s.player || t->needs_player != 0;
        s.territory = s.territory || t->needs_territory != 0;
    }
    return s;
}

}  // namespace kelbo::sim
