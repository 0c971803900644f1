#pragma once
// The notices of a running game and what keeps them: their decoding and
// texts, the drain that turns them into dialogs, and the event history with
// its window and tips.
//
// This header includes every header of the folder.

#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "game/state/dialogs/notices/notice_drain.hpp"
#include "game/state/dialogs/notices/notice_text.hpp"
