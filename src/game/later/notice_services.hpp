#pragma once
// The services around the notices that the finance screens own: the finance
// texts and votes, the message summary and the finance view. Their homes
// are the finance dialogs' and the shared routines' headers.

#include "formats/exe_tables.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/settings/lang.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notice.hpp"
#include "sim/world/world.hpp"
