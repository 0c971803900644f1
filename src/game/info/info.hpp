#pragma once
// The information documents' shared reading: the context every document is
// built from, names, dates, money, the local player, the focus company, the
// panel keys, and the documents with their layout in the widget tree.
//
// This header includes every header of the folder.

#include "game/info/classic_names.hpp"
#include "game/info/dates.hpp"
#include "game/info/documents.hpp"
#include "game/info/focus_company.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/page_layout.hpp"
#include "game/info/panel_keys.hpp"
#include "game/info/record_names.hpp"
#include "game/info/station_improvements.hpp"
