#include "game/state/dialogs/founding/founding.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/text/latin1.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/info/company/info_finance.hpp"
#include "game/info/dates.hpp"
#include "game/info/focus_company.hpp"
#include "game/info/info_ctx.hpp"
#include "game/info/local_player.hpp"
#include "game/info/money.hpp"
#include "game/info/record_names.hpp"
#include "game/options/options_actions.hpp"
#include "game/reports/ui_routines.hpp"
#include "game/saves/unicode_text.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/result_texts.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "game/state/dialogs/fin/finance_news.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/dialogs/notices/notice.hpp"
#include "game/state/editor/terrain_types.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/view/place_labels.hpp"
#include "sim/build/dispatch.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/fincmd/found.hpp"
#include "sim/newgame/newgame.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/command.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {
namespace {

constexpr std::int32_t PROPOSED_NAMES = 40;
constexpr double NON_HUMAN_FACTOR = 10.0;
constexpr std::string_view FALLBACK_COMPANY_NAME = "New Railroad Company";
// Numbered fallbacks from 2 up: with at most 36 companies one is free.
constexpr int FALLBACK_NUMBERS = 40;

// The World the local player's commands reach, in a network game too (its
// session runs this one).
const sim::World& local_world(const GameSession& g) {
    return g.world;
}

template <class T>
T* top_of_kind(App& app) {
    GameSession* g = app.game();
    return g ? top_dialog<T>(g->dialogs) : nullptr;
}

// A classic text's "%s" as the first placeholder.
std::string classic_first_placeholder(std::string text) {
    for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2))
        text.replace(at, 2, "%1");
    return text;
}

bool printable_ascii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 32 && u <= 126;
}

// The last character of a UTF-8 text removed.
void drop_last_character(std::string& text) {
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

// Whether a company already goes by the typed name as the founding would
// store it (trimmed, its first 30 bytes in Latin-1).
bool typed_name_in_use(const sim::Sim& sim, std::string_view typed) {
    return sim::company_name_in_use(
        sim, formats::string_to_latin1(trim_white_space(typed), COMPANY_NAME_MAX_BYTES));
}

// The proposed founding name: the classic name at the stored index (the
// fallback when it is missing or empty) unless a company goes by it; then
// the next classic names in turn, then the fallback, then the fallback
// numbered.
std::string proposed_company_name(const App& app, const sim::Sim& sim, std::uint32_t index) {
    std::string first = lng_section_text(app.lang, "TEMP_COMPANY_NAMES", index, "");
    if (first.empty()) first = FALLBACK_COMPANY_NAME;
    if (!typed_name_in_use(sim, first)) return first;
    for (std::int32_t k = 1; k < PROPOSED_NAMES; ++k) {
        const auto at = static_cast<std::uint32_t>((index + k) % PROPOSED_NAMES);
        std::string name = lng_section_text(app.lang, "TEMP_COMPANY_NAMES", at, "");
        if (!name.empty() && !typed_name_in_use(sim, name)) return name;
    }
    if (!typed_name_in_use(sim, FALLBACK_COMPANY_NAME)) return std::string(FALLBACK_COMPANY_NAME);
    for (int n = 2; n < FALLBACK_NUMBERS; ++n) {
        std::string name = std::string(FALLBACK_COMPANY_NAME) + " " + std::to_string(n);
        if (!typed_name_in_use(sim, name)) return name;
    }
    return first;
}

// In a network game the seats found at the same time from the same
// state: each seat's proposal starts that many names on, by the number of
// human persons before its own in list order, so that no two propose the
// same name. Alone it is 0.
std::int32_t seat_rank(const sim::World& world, std::uint32_t person) {
    if (!world.session || !world.sim) return 0;
    std::int32_t rank = 0;
    const formats::Map& map = world.sim->map;
    for (const std::uint64_t id : map.pool(sim::PersonRecord::pool).order) {
        if (id == person) return rank;
        if (is_human_person(map, static_cast<std::int32_t>(id))) ++rank;
    }
    return 0;
}

std::uint8_t logo_stepped(std::uint8_t logo, std::int32_t delta) {
    const std::int32_t n = LOGO_LAST + 1;
    const std::int32_t from = std::min<std::int32_t>(logo, LOGO_LAST);
    return static_cast<std::uint8_t>(((from + delta) % n + n) % n);
}

}  // namespace

std::string company_name_typed(std::string_view text) {
    std::string out;
    for (const char c : text)
        if (printable_ascii(c) && out.size() < COMPANY_NAME_MAX_BYTES) out.push_back(c);
    return out;
}

std::string founding_refusal_text(const App& app, std::uint8_t code) {
    switch (code) {
        case sim::FOUND_OLD_LAYOUT:
        case sim::FOUND_NO_PERSON:
            return tr(app.lang, "There is no player who can start a company.");
        case sim::FOUND_TOO_LITTLE_CAPITAL:
            return fill_placeholders(
                classic_first_placeholder(lng_text(
                    app.lang, 145, "You need at least %1 in personal cash to start a company.")),
                {format_money(FOUNDING_MONEY_MIN)});
        case sim::FOUND_BAD_AMOUNT:
            return tr(app.lang, "The investment values are not valid for this person.");
        case sim::FOUND_ALREADY_CHAIRMAN:
            return lng_text(
                app.lang, 2863,
                "You would have to resign from your current company to start a new one.");
        case sim::FOUND_NO_ROOM:
            return fill_placeholders(
                classic_first_placeholder(lng_text(
                    app.lang, 144, "The maximum number of companies (%1) is already in the game.")),
                {"36"});
        case sim::FOUND_TOO_SOON:
            return lng_text(app.lang, 2708,
                            "No government will grant you a charter so soon after founding your "
                            "last company. Wait two years.");
        case sim::FOUND_NAME_IN_USE:
            return tr(app.lang, "Another company already has this name. Choose a different one.");
        default:
            return tr(app.lang, "The company could not be started.");
    }
}

void set_founding_message(App& app, std::string text) {
    StartCompanyDialog* d = top_of_kind<StartCompanyDialog>(app);
    if (!d) return;
    d->message = std::move(text);
    app.rebuild_ui();
}

std::optional<StartCompanyDialog> propose_company(App& app) {
    GameSession* g = app.game();
    if (!g) return std::nullopt;
    const sim::World& world = local_world(*g);
    if (!world.sim) return std::nullopt;
    const std::optional<LocalPlayerInfo> player = local_player_info(world);
    if (!player) return std::nullopt;
    const formats::Map& map = world.sim->map;
    const auto person = sim::find_record<sim::PersonRecord>(map, player->person);
    const double cash = person ? person->get_or_zero(sim::PersonRecord::cash) : 0.0;
    const double factor =
        player->human && person
            ? sim::founding_multiplier(true, person->get_or_zero(sim::PersonRecord::standing))
            : NON_HUMAN_FACTOR;
    const std::int32_t stored =
        sim::state_block(map).get_or_zero(formats::StateBlock::unnamed_companies) +
        seat_rank(world, player->person);
    const auto index =
        static_cast<std::uint32_t>((stored % PROPOSED_NAMES + PROPOSED_NAMES) % PROPOSED_NAMES);
    StartCompanyDialog d;
    d.name = proposed_company_name(app, *world.sim, index);
    d.capital = CapitalForm(cash, factor);
    return d;
}

void found_company(App& app) {
    GameSession* g = app.game();
    if (!g || !top_dialog<StartCompanyDialog>(g->dialogs)) return;
    const StartCompanyDialog form = g->dialogs.back().get<StartCompanyDialog>();
    if (form.capital.cash < FOUNDING_MONEY_MIN) {
        set_founding_message(app, founding_refusal_text(app, sim::FOUND_TOO_LITTLE_CAPITAL));
        return;
    }
    const sim::World& world = local_world(*g);
    if (!world.sim) return;
    const std::optional<LocalPlayerInfo> player = local_player_info(world);
    if (!player) return;

    const std::int32_t invested = capital_player_investment(form.capital);
    const std::int32_t outside = capital_outside_investment(form.capital);
    const std::string name = trim_white_space(form.name);
    const sim::FoundCompany request = sim::FoundCompany::create(
        player->person, name, -1, sim::CapitalPlan::compute(invested, outside).total, invested);
    if (const std::uint8_t code = sim::company_found_check(*world.sim, world, request);
        code != sim::FOUND_ALLOWED) {
        set_founding_message(app, founding_refusal_text(app, code));
        return;
    }
    const bool network = g->mp != nullptr;
    app.send_world_command({sim::cmd::StartCompany{request}});
    // Outside a network game the command has been applied: the rules held,
    // so only a full company pool can have refused it. In a network game
    // every peer applies it in the same order, under the same rules.
    if (!network && !player_company_id(app)) {
        set_founding_message(app, founding_refusal_text(app, sim::FOUND_NO_ROOM));
        return;
    }
    app.pop_dialog();
    const std::string text =
        tr_fmt(app.lang, "%1 was founded.", {name.empty() ? tr(app.lang, "a new company") : name});
    add_finance_event(app, text);
    if (GameSession* now = app.game()) now->set_status(text);
    refresh_after_build(app);
}

void open_start_company_dialog(App& app, const std::string& name) {
    const GameSession* g = app.game();
    if (!g || !local_world(*g).sim || player_company_id(app)) return;
    std::optional<StartCompanyDialog> proposed = propose_company(app);
    if (!proposed) return;
    proposed->name = company_name_typed(name);
    app.push_dialog(std::move(*proposed));
    found_company(app);
}

CompanyNameLogoDialog company_name_logo_dialog(std::uint32_t company, std::string name,
                                               std::uint32_t logo) {
    CompanyNameLogoDialog d;
    d.company = company;
    d.name = std::move(name);
    d.logo = static_cast<std::uint8_t>(std::min<std::uint32_t>(logo, LOGO_LAST));
    return d;
}

void company_logo_action(App& app, std::uint32_t id) {
    if (id == LOGO_PREVIOUS_ID || id == LOGO_NEXT_ID) {
        if (CompanyNameLogoDialog* d = top_of_kind<CompanyNameLogoDialog>(app)) {
            d->logo = logo_stepped(d->logo, id == LOGO_NEXT_ID ? 1 : -1);
            d->message.reset();
        }
        app.rebuild_ui();
        return;
    }
    if (id != COMPANY_INFO_OK_ID) return;
    CompanyNameLogoDialog* d = top_of_kind<CompanyNameLogoDialog>(app);
    if (!d) return;
    const sim::World& world = local_world(*app.game());
    // The Latin-1 encoder of the founding request makes the 31-byte field:
    // at most 30 bytes, the rest zero.
    const sim::Name31 name = sim::FoundCompany::create(0, d->name, -1, 0, 0).name;
    const sim::cmd::SetCompanyInfo command{static_cast<std::uint8_t>(d->company), name,
                                           std::min<std::uint8_t>(d->logo, LOGO_LAST)};
    const sim::BuildCommand as_build{
        sim::build_cmd::SetCompanyInfo{static_cast<std::int32_t>(d->company), name, command.logo}};
    std::optional<std::uint64_t> refused;
    if (!world.sim || d->company > 0xFF)
        refused = sim::build_refused(sim::CODE_NO_SUCH_OBJECT);
    else
        refused = sim::build_field_check(*world.sim, as_build);
    if (refused) {
        // A rename costs nothing, so no money text of its own.
        d->message = command_refusal_text(app.lang, static_cast<std::uint8_t>(*refused >> 8), 0);
        app.rebuild_ui();
        return;
    }
    app.send_world_command({command});
    app.pop_dialog();
}

namespace {

// A key typed into the founding form or the company name and logo form,
// whose name fields are edited alike.
template <class Form>
bool name_form_key(App& app, Form& d, KeyCode key, const std::optional<std::string>& text) {
    constexpr bool founding = std::is_same_v<Form, StartCompanyDialog>;
    auto edited = [&] {
        d.message.reset();
        app.rebuild_ui();
        return true;
    };
    switch (key) {
        case KeyCode::Backspace:
            drop_last_character(d.name);
            return edited();
        case KeyCode::Enter:
        case KeyCode::NumpadEnter:
            if constexpr (founding)
                found_company(app);
            else
                company_logo_action(app, COMPANY_INFO_OK_ID);
            return true;
        case KeyCode::Escape:
            app.pop_dialog();
            return true;
        case KeyCode::ArrowLeft:
        case KeyCode::ArrowDown:
        case KeyCode::ArrowRight:
        case KeyCode::ArrowUp:
            if constexpr (!founding) {
                const bool up = key == KeyCode::ArrowRight || key == KeyCode::ArrowUp;
                d.logo = logo_stepped(d.logo, up ? 1 : -1);
                return edited();
            }
            break;
        default:
            break;
    }
    if (!text || text->empty() || !printable_ascii(text->front())) return false;
    if (d.name.size() >= COMPANY_NAME_MAX_BYTES) {
        if (!founding) app.rebuild_ui();
        return true;
    }
    d.name.push_back(text->front());
    return edited();
}

}  // namespace

bool company_name_dialog_key(App& app, KeyCode key, const std::optional<std::string>& text) {
    GameSession* g = app.game();
    if (!g) return false;
    if (StartCompanyDialog* d = top_dialog<StartCompanyDialog>(g->dialogs))
        return name_form_key(app, *d, key, text);
    if (CompanyNameLogoDialog* d = top_dialog<CompanyNameLogoDialog>(g->dialogs))
        return name_form_key(app, *d, key, text);
    return false;
}

void announce_annual_report(App& app, std::int32_t year) {
    const GameSession* g = app.game();
    if (!g || !local_world(*g).sim || !app.data_tables) return;
    // A network seat reads the report of its own company only; without one
    // it has none to read.
    const sim::World& world = local_world(*g);
    const std::optional<std::uint32_t> company =
        world.session ? player_company_id(world) : focus_company_id(world);
    if (!company || *company == 0) return;
    add_finance_event(
        app, tr_fmt(app.lang, "The annual report for %1 is ready.", {std::to_string(year)}));
    // Dated by the year it follows, not by the minute this frame saw the new
    // year: the computers of a network game see it at different minutes.
    if (GameSession* now = app.game(); now && !now->event_history.empty())
        now->event_history.front().date =
            format_date(app.lang, static_cast<std::int32_t>((year + 1) * sim::MINUTES_PER_YEAR));
    // A report left open shows the figures of the year just ended now: its
    // title follows them, and no second report opens over it.
    bool open = false;
    if (GameSession* now = app.game())
        for (Dialog& d : now->dialogs)
            if (AnnualReportDialog* report = d.as<AnnualReportDialog>()) {
                report->year = static_cast<std::uint32_t>(year);
                report->company = *company;
                open = true;
            }
    if (open) {
        app.rebuild_ui();
        return;
    }
    AnnualReportDialog d;
    d.page = 0;
    d.year = static_cast<std::uint32_t>(year);
    d.company = *company;
    app.push_dialog(std::move(d));
}

}  // namespace kelbo::game
