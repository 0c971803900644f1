// The least bodies of the screen operations not built yet; see the header.
#include "game/later/app_dispatch_later.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/later/app_later_services.hpp"
#include "game/state/dialogs/event_history.hpp"
#include "game/state/dialogs/founding.hpp"
#include "game/state/dialogs/notice_drain.hpp"
#include "game/state/dialogs/scenario_texts.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace kelbo::game {
namespace {

template <typename... Args>
void note(App& app, fmt::format_string<Args...> what, Args&&... args) {
    app.unbuilt_calls.push_back(fmt::format(what, std::forward<Args>(args)...));
}

}  // namespace

// The page is built in the language set at the time of the call, and its number is passed on
// without a range check here.
void tips_dialog(App& app, std::uint64_t page) {
    app.push_dialog(tips_page_dialog(app.lang, page));
}

// Only forwards: the meaning of the id is settled in run_event_history_action, so new actions
// belong there.
void event_history_action(App& app, std::uint32_t id) {
    run_event_history_action(app, id);
}

}  // namespace kelbo::game
