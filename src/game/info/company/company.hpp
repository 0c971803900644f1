#pragma once
// The documents of companies and persons: the company overview, finance sheet
// and figures, the company list rows and logos, the players list and a
// person's page.
//
// This header includes every header of the folder.

#include "game/info/company/company_list_rows.hpp"
#include "game/info/company/company_logo.hpp"
#include "game/info/company/finance_view.hpp"
#include "game/info/company/info_company.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/company/info_player.hpp"
#include "game/info/company/info_players.hpp"
