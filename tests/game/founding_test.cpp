// Founding the player's railroad and renaming it on the synthetic example
// game whose player has stepped down from the chair: the typed keys, the
// refusals, the command path and the annual report's announcement.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dispatch/input_fixture.hpp"
#include "formats/bytes.hpp"
#include "formats/exe/exe_tables.hpp"
#include "formats/map/map.hpp"
#include "formats/text/latin1.hpp"
#include "game/app/app.hpp"
#include "game/app/app_overlay.hpp"
#include "game/app/app_save.hpp"
#include "game/buildtools/company_queries.hpp"
#include "game/options/options_actions.hpp"
#include "game/settings/lang.hpp"
#include "game/state/build_dialogs/purchases.hpp"
#include "game/state/build_dialogs/train_actions.hpp"
#include "game/state/build_ui/apply_tool.hpp"
#include "game/state/build_ui/build_tool.hpp"
#include "game/state/build_ui/hover_preview.hpp"
#include "game/state/build_ui/map_fingerprint.hpp"
#include "game/state/build_ui/tool_by_name.hpp"
#include "game/state/buy_ui/engine_purchase.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/founding/founding.hpp"
#include "game/state/dialogs/notices/event_history.hpp"
#include "game/state/info_ui/info_ui.hpp"
#include "game/state/mainwin/frame_geometry.hpp"
#include "game/state/mainwin/main_window.hpp"
#include "game/state/menus/game_start.hpp"
#include "game/state/menus/multiplayer/mp_menu.hpp"
#include "game/state/overview/overview_selector.hpp"
#include "game/state/saves_ui/saves_ui.hpp"
#include "game/view/place_labels.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/fincmd/found.hpp"
#include "sim/newgame/newgame.hpp"
#include "state/mp_fixture.hpp"
#include "support/install/synthetic_install.hpp"
#include "support/lng_writer.hpp"

namespace kelbo::game {
namespace {

using sim::CompanyRecord;
using sim::PersonRecord;

// The player in this save has no company, so founding is open. The calls recorded while loading
// are cleared, so a later check sees those of the test alone.
App founding_game(const Fixture& f) {
    App app = f.app();
    EXPECT_TRUE(app.start_game(f.file("found.GAM", support::synthetic_founding_save())));
    app.unbuilt_calls.clear();
    return app;
}

// Needs a running game with a simulation, since neither pointer is checked. The reference ends
// with the game, so fetch it anew after a return to the main menu or a new start.
sim::Sim& sim_of(App& app) {
    return *app.game()->world.sim;
}

std::int32_t player_person(App& app) {
    return sim::first_human_person(sim_of(app)).person;
}

// Counts the pool's records, not the roster's company_count field, which one test below sets to 36
// without adding companies.
std::size_t company_count(App& app) {
    return sim::pool_ids(sim_of(app).map.pool(CompanyRecord::pool)).size();
}

// The record on top of the stack, of the kind expected there.
template <class T = StartCompanyDialog>
const T& top(App& app) {
    // A reference into the dialog stack: copy what is needed before pushing or popping a dialog.
    return app.game()->dialogs.back().get<T>();
}

// The game's texts without the classic company names, so that the proposal
// falls back to the generic name.
void without_company_names(App& app) {
    // The table holds one entry and no TEMP_COMPANY_NAMES section, the place the classic names are
    // read from.
    app.lang = Lang::create(
        *formats::LngTable::parse(support::LngWriter().entry(1, "Zembrook").bytes()), {}, "en");
}

// On a missing proposal the test is marked failed and gets an empty record, which keeps it from
// reading an empty optional.
StartCompanyDialog proposal(App& app) {
    std::optional<StartCompanyDialog> d = propose_company(app);
    EXPECT_TRUE(d.has_value());
    return d ? *d : StartCompanyDialog{};
}

TEST(Founding, TheProposalTakesItsNameAndCapitalFromTheGame) {
    Fixture f;
    App app = founding_game(f);
    without_company_names(app);
    StartCompanyDialog d = proposal(app);
    EXPECT_EQ(d.name, "New Railroad Company");
    EXPECT_FALSE(d.message.has_value());
    const auto person = *sim::find_record<PersonRecord>(sim_of(app).map, player_person(app));
    const double standing = person.get(PersonRecord::standing);
    // The factor follows the player's standing and is held between 0.5 and 15: standing 0 gives
    // 100 x 0.1 = 10, standing 100 gives 20 and is cut to 15, and standing -100 gives 0 and is
    // raised to 0.5.
    const double factor = std::clamp((standing + 100) * 0.1, 0.5, 15.0);
    EXPECT_EQ(d.capital, CapitalForm(person.get(PersonRecord::cash), factor));

    // The classic names, chosen by the stored index modulo 40.
    support::LngWriter w;
    w.entry(1, "Zembrook").section("TEMP_COMPANY_NAMES");
    for (int i = 0; i < 40; ++i)
        w.entry(static_cast<std::uint32_t>(500 + i), "Line " + std::to_string(i));
    app.lang = Lang::create(*formats::LngTable::parse(w.bytes()), {}, "en");
    // The index is reduced to 0..39 even when negative: 42 gives 2, and -3 gives 37, where the %
    // operator alone would leave -3.
    for (const auto& [stored, name] :
         std::vector<std::pair<std::int32_t, std::string>>{{42, "Line 2"}, {-3, "Line 37"}}) {
        sim::state_block(sim_of(app).map).set(formats::StateBlock::unnamed_companies, stored);
        EXPECT_EQ(proposal(app).name, name);
    }
    // Outside a game there is nothing to propose.
    app.return_to_main_menu();
    EXPECT_FALSE(propose_company(app).has_value());
}

// Gives a company of the game a stored name, as a map or a rename would.
void name_company(App& app, std::uint64_t company, std::string_view name) {
    auto rec = sim::find_record_mut<CompanyRecord>(sim_of(app).map, company);
    ASSERT_TRUE(rec.has_value());
    // Cut to one byte less than the field, so a zero still ends the longest name.
    const formats::Bytes bytes = formats::string_to_latin1(name, CompanyRecord::name.len - 1);
    formats::MutableByteView field = rec->run_mut(CompanyRecord::name);
    // The whole field is cleared first; otherwise the end of a longer old name would remain behind
    // a shorter new one.
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    std::copy(bytes.begin(), bytes.end(), field.begin());
}

std::vector<std::uint64_t> company_ids(App& app) {
    return sim::pool_ids(sim_of(app).map.pool(CompanyRecord::pool));
}

TEST(Founding, TheProposalSkipsTheNamesCompaniesGoBy) {
    Fixture f;
    App app = founding_game(f);
    const std::vector<std::uint64_t> ids = company_ids(app);
    ASSERT_GE(ids.size(), 1u);
    // Without classic names: the fallback, then the fallback numbered.
    without_company_names(app);
    name_company(app, ids[0], "New Railroad Company");
    EXPECT_EQ(proposal(app).name, "New Railroad Company 2");
    // A second game from the same save has the same company ids, so ids[0] is valid in it too.
    App two = founding_game(f);
    without_company_names(two);
    // Names are compared without regard to case or to white space at either end, so this one still
    // blocks the fallback name.
    name_company(two, ids[0], " new RAILROAD company\t");
    EXPECT_EQ(proposal(two).name, "New Railroad Company 2");

    // With them: the stored index's name, else the next free one in turn,
    // round past the last.
    support::LngWriter w;
    w.entry(1, "Zembrook").section("TEMP_COMPANY_NAMES");
    for (int i = 0; i < 40; ++i)
        w.entry(static_cast<std::uint32_t>(500 + i), "Line " + std::to_string(i));
    app.lang = Lang::create(*formats::LngTable::parse(w.bytes()), {}, "en");
    struct Case {
        std::int32_t stored;
        std::string taken;
        std::string proposed;
    };
    for (const Case& c : {Case{2, "Line 1", "Line 2"}, Case{2, "LINE 2", "Line 3"},
                          Case{39, "line 39", "Line 0"}}) {
        sim::state_block(sim_of(app).map).set(formats::StateBlock::unnamed_companies, c.stored);
        name_company(app, ids[0], c.taken);
        EXPECT_EQ(proposal(app).name, c.proposed) << c.taken;
    }
}

TEST(Founding, ANameInUseIsRefusedInTheDialogAndByTheRules) {
    Fixture f;
    App app = founding_game(f);
    const std::vector<std::uint64_t> ids = company_ids(app);
    ASSERT_GE(ids.size(), 1u);
    name_company(app, ids[0], "Great Northern Railway");
    // The serialised map serves as a snapshot: comparing it later shows that a refusal changed no
    // byte.
    const formats::Bytes saved = sim_of(app).map.to_bytes();

    StartCompanyDialog d = proposal(app);
    d.name = "  great NORTHERN railway ";
    app.push_dialog(d);
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::Enter, std::nullopt));
    ASSERT_EQ(app.game()->dialogs.size(), 1u);
    EXPECT_EQ(top(app).message, "Another company already has this name. Choose a different one.");
    EXPECT_FALSE(player_company_id(app).has_value());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both maps on a mismatch.
    EXPECT_TRUE(sim_of(app).map.to_bytes() == saved);

    // The founding command refuses it too, sent past the dialog (as a peer's
    // or the command line's would be).
    const sim::FoundCompany request = sim::FoundCompany::create(
        player_person(app), "GREAT Northern Railway", -1, 500'000, 100'000);
    // A refusal comes back with the reason shifted up by eight bits and 1 in the low byte, so a
    // reason of 5 would read 5 x 256 + 1 = 1281.
    EXPECT_EQ(app.game()->world.found_company(request),
              (std::uint64_t{sim::FOUND_NAME_IN_USE} << 8) | 1);
    EXPECT_TRUE(sim_of(app).map.to_bytes() == saved);
    EXPECT_EQ(founding_refusal_text(app, sim::FOUND_NAME_IN_USE),
              "Another company already has this name. Choose a different one.");

    // Typing a name of its own clears the refusal and founds.
    company_name_dialog_key(app, KeyCode::Digit2, std::string("2"));
    EXPECT_FALSE(top(app).message.has_value());
    // The dialog's text now ends in "railway 2": the typed digit follows the old trailing blank,
    // which becomes part of the name, while the leading blanks are trimmed before the name is
    // stored.
    found_company(app);
    EXPECT_TRUE(app.game()->dialogs.empty());
    const auto company = player_company_id(app);
    ASSERT_TRUE(company.has_value());
    EXPECT_EQ(sim::company_name_string(sim_of(app).map.pool(CompanyRecord::pool), *company),
              "great NORTHERN railway 2");
}

// The key handler returns true when the key is used up and false when other handlers may have it.
// A key that is used up need not change the name: Backspace on an empty name and a letter after
// the 30th byte both return true.
TEST(Founding, TypingKeepsPrintableAsciiUpToThirtyBytes) {
    Fixture f;
    App app = founding_game(f);
    StartCompanyDialog d = proposal(app);
    d.name = "";
    d.message = "a refusal";
    app.push_dialog(d);
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::KeyB, std::string("B")));
    EXPECT_EQ(top(app).name, "B");
    EXPECT_FALSE(top(app).message.has_value());
    // An accented letter and a key without text go on to other handlers.
    EXPECT_FALSE(company_name_dialog_key(app, KeyCode::KeyE, std::string("\xC3\xA9")));
    EXPECT_FALSE(company_name_dialog_key(app, KeyCode::ArrowLeft, std::nullopt));
    EXPECT_EQ(top(app).name, "B");
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::Backspace, std::nullopt));
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::Backspace, std::nullopt));
    EXPECT_EQ(top(app).name, "");
    app.game()->dialogs.back().get<StartCompanyDialog>().name = std::string(30, 'x');
    // The rebuild count shows that a letter past the limit does not redraw this dialog; the logo
    // dialog's test expects one rebuild in the same case.
    const auto rebuilds = app.rebuilds;
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::KeyY, std::string("y")));
    EXPECT_EQ(top(app).name, std::string(30, 'x'));
    EXPECT_EQ(app.rebuilds, rebuilds);
    // A proposed name may hold other characters: Backspace takes a whole one.
    app.game()->dialogs.back().get<StartCompanyDialog>().name = "Caf\xC3\xA9";
    company_name_dialog_key(app, KeyCode::Backspace, std::nullopt);
    EXPECT_EQ(top(app).name, "Caf");
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::Escape, std::nullopt));
    EXPECT_TRUE(app.game()->dialogs.empty());
    EXPECT_FALSE(company_name_dialog_key(app, KeyCode::KeyB, std::string("B")));

    // The command line's name passes the same rule.
    EXPECT_EQ(company_name_typed("B\xC3\xA4r Rail\t"), "Br Rail");
    EXPECT_EQ(company_name_typed(std::string(40, 'z')), std::string(30, 'z'));
}

TEST(Founding, ABlankNameFoundsANewCompanyThroughTheCommandPath) {
    Fixture f;
    App app = founding_game(f);
    const std::size_t before = company_count(app);
    StartCompanyDialog d = proposal(app);
    // Blanks alone are no refusal: the name is trimmed to nothing and the company is stored
    // without one. The notice then falls back to "a new company", which is why its sentence starts
    // in lower case.
    d.name = "   ";
    app.push_dialog(d);
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::Enter, std::nullopt));
    EXPECT_TRUE(app.game()->dialogs.empty());
    ASSERT_EQ(company_count(app), before + 1);
    const auto company = player_company_id(app);
    ASSERT_TRUE(company.has_value());
    EXPECT_EQ(sim::company_name_string(sim_of(app).map.pool(CompanyRecord::pool), *company), "");
    const GameSession& g = *app.game();
    EXPECT_EQ(g.event_history.front().headline, "a new company was founded.");
    EXPECT_EQ(g.event_history.front().category, 1);
    EXPECT_EQ(g.status_text, "a new company was founded.");
    EXPECT_TRUE(calls(app).empty());  // the refresh after the build is no stub now

    // A second founding is refused by the rules: the text, and the dialog stays.
    sim::find_record_mut<PersonRecord>(sim_of(app).map, player_person(app))
        ->set(PersonRecord::cash, 1e6);
    // The cash raised above makes sure that the refusal comes from already having a company and
    // not from a lack of money.
    app.push_dialog(proposal(app));
    found_company(app);
    ASSERT_EQ(app.game()->dialogs.size(), 1u);
    EXPECT_EQ(top(app).message,
              "You would have to resign from your current company to start a new one.");
    EXPECT_EQ(company_count(app), before + 1);
}

TEST(Founding, RefusalsAreShownWithoutChangingTheWorld) {
    Fixture f;
    struct Case {
        double cash;
        std::int32_t companies;  // on the roster; -1 as saved
        std::string message;
    };
    // The cash limit is inclusive: 99,999 is refused and 100,000 is enough. The second case has
    // exactly enough cash, so that the full roster is what stops it.
    const Case cases[] = {
        {99'999, -1, "You need at least $100,000 in personal cash to start a company."},
        {100'000, 36, "The maximum number of companies (36) is already in the game."},
        {100'000, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cash);
        // Each case gets a fresh game, since each edits the player's cash and the last one founds
        // a company.
        App app = founding_game(f);
        sim::find_record_mut<PersonRecord>(sim_of(app).map, player_person(app))
            ->set(PersonRecord::cash, c.cash);
        if (c.companies >= 0)
            sim::state_block(sim_of(app).map).set(formats::StateBlock::company_count, c.companies);
        // Taken after the case's own edits, so a difference can come only from the founding
        // attempt.
        const formats::Bytes saved = sim_of(app).map.to_bytes();
        app.push_dialog(proposal(app));
        found_company(app);
        if (c.message.empty()) {
            EXPECT_TRUE(app.game()->dialogs.empty());  // 100,000 asks the World, which founds
            EXPECT_TRUE(player_company_id(app).has_value());
            continue;
        }
        ASSERT_EQ(app.game()->dialogs.size(), 1u);
        EXPECT_EQ(top(app).message, c.message);
        EXPECT_TRUE(sim_of(app).map.to_bytes() == saved);
    }
}

TEST(Founding, TheCommandLineFoundsOnceAndANetworkGameSendsTheCommand) {
    Fixture f;
    App app = founding_game(f);
    // A name given here founds at once, without leaving a dialog open. The accented letter is
    // dropped by the same rule as for typed keys.
    open_start_company_dialog(app, "B\xC3\xA4r Rail");
    const auto company = player_company_id(app);
    ASSERT_TRUE(company.has_value());
    EXPECT_EQ(sim::company_name_string(sim_of(app).map.pool(CompanyRecord::pool), *company),
              "Br Rail");
    EXPECT_EQ(app.game()->event_history.front().headline, "Br Rail was founded.");
    const std::size_t count = company_count(app);
    open_start_company_dialog(app, "Again");  // the player has a company now
    EXPECT_EQ(company_count(app), count);
    EXPECT_TRUE(app.game()->dialogs.empty());

    // In a network game the command goes to the session, not to the World.
    App net = founding_game(f);
    GameSession& g = *net.game();
    mp_fixtures::network_game(g, 2);
    const std::size_t before = sim::pool_ids(g.world.sim->map.pool(CompanyRecord::pool)).size();
    net.push_dialog(proposal(net));
    found_company(net);
    const auto sent = mp_fixtures::submitted(g);
    ASSERT_EQ(sent.size(), 1u);
    const auto* start = std::get_if<sim::cmd::StartCompany>(&sent[0].value);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->company.person, player_person(net));
    EXPECT_EQ(start->company.color, -1);
    // Founding in a network game submits a command and nothing more at this point, so the local
    // world must still have its old number of companies.
    EXPECT_EQ(sim::pool_ids(g.world.sim->map.pool(CompanyRecord::pool)).size(), before);
}

TEST(Founding, TheSlidersAndSteppersMoveTheForm) {
    Fixture f;
    App app = founding_game(f);
    StartCompanyDialog d = proposal(app);
    d.capital = CapitalForm(1'000'000, 10);
    app.push_dialog(d);
    app.dispatch_ui_events({picture(CAPITAL_PLAYER_BAR_ID, 1.0f, 0.5f)});
    EXPECT_EQ(top(app).capital.player_step, 9);
    EXPECT_EQ(capital_outside_investment(top(app).capital), 2'000'000);  // carried along
    app.dispatch_ui_events({picture(CAPITAL_OUTSIDE_BAR_ID, 0.25f, 0.5f)});
    EXPECT_EQ(top(app).capital.outside_step, 10);
    // Both clicks arrive in one batch and are applied in turn: the player's step goes from 9 to 8,
    // the outside step from 10 to 11.
    app.dispatch_ui_events({click(CAPITAL_PLAYER_DOWN_ID), click(CAPITAL_OUTSIDE_UP_ID)});
    EXPECT_EQ(top(app).capital.player_step, 8);
    EXPECT_EQ(top(app).capital.outside_step, 11);
    // Another dialog on top: the bars change nothing.
    const CapitalForm kept = top(app).capital;
    app.push_dialog(FileMenuDialog{});
    app.dispatch_ui_events({picture(CAPITAL_PLAYER_BAR_ID, 0.0f, 0.5f), click(721)});
    // The covered form comes back on top and must equal the copy taken before.
    app.pop_dialog();
    EXPECT_EQ(top(app).capital, kept);
}

TEST(Naming, LogosStepAroundFortyOneAndOkRenames) {
    Fixture f;
    App app = founding_game(f);
    open_start_company_dialog(app, "Bar Rail");
    const std::uint32_t company = static_cast<std::uint32_t>(*player_company_id(app));
    // A logo past the end is held at the last one, 40; taken modulo 41, 200 would have become 36.
    app.push_dialog(company_name_logo_dialog(company, "Bar Rail", 200));
    EXPECT_EQ(top<CompanyNameLogoDialog>(app).logo, 40);
    // Stepping wraps both ways over 0..40: up from 40 gives 0 and left from 0 gives 40. The three
    // clicks after that go from 40 to 0, to 1 and back to 0.
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::ArrowUp, std::nullopt));
    EXPECT_EQ(top<CompanyNameLogoDialog>(app).logo, 0);
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::ArrowLeft, std::nullopt));
    EXPECT_EQ(top<CompanyNameLogoDialog>(app).logo, 40);
    app.dispatch_ui_events({click(LOGO_NEXT_ID), click(LOGO_NEXT_ID), click(LOGO_PREVIOUS_ID)});
    EXPECT_EQ(top<CompanyNameLogoDialog>(app).logo, 0);
    // A 31st character rebuilds and changes nothing.
    app.game()->dialogs.back().get<CompanyNameLogoDialog>().name = std::string(30, 'q');
    const auto rebuilds = app.rebuilds;
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::KeyY, std::string("y")));
    EXPECT_EQ(top<CompanyNameLogoDialog>(app).name, std::string(30, 'q'));
    EXPECT_EQ(app.rebuilds, rebuilds + 1);
    app.game()->dialogs.back().get<CompanyNameLogoDialog>().name = "Caf\xC3\xA9 Line";
    app.game()->dialogs.back().get<CompanyNameLogoDialog>().logo = 7;
    // The keypad's Enter confirms the dialog: name and logo go to the company's record and the
    // dialog closes.
    EXPECT_TRUE(company_name_dialog_key(app, KeyCode::NumpadEnter, std::nullopt));
    EXPECT_TRUE(app.game()->dialogs.empty());
    const auto rec = *sim::find_record<CompanyRecord>(sim_of(app).map, company);
    EXPECT_EQ(rec.get(CompanyRecord::logo), 7);
    // Stored as Latin-1.
    const formats::ByteView stored = rec.run(CompanyRecord::name);
    // Nine bytes, since the accented letter is the single byte E9; in UTF-8 the name would take
    // ten. The zero after it ends the name.
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 9), "Caf\xE9 Line");
    EXPECT_EQ(stored[9], 0);

    // In a network game the rename goes to the session.
    GameSession& g = *app.game();
    mp_fixtures::network_game(g, 2);
    app.push_dialog(company_name_logo_dialog(company, "Oak Line", 9));
    company_logo_action(app, COMPANY_INFO_OK_ID);
    const auto sent = mp_fixtures::submitted(g);
    ASSERT_EQ(sent.size(), 1u);
    const auto* info = std::get_if<sim::cmd::SetCompanyInfo>(&sent[0].value);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->company, company);
    EXPECT_EQ(info->logo, 9);
    // Nine bytes are compared so that the zero after the eight characters of "Oak Line" is
    // included; the expected string needs its explicit length because it would otherwise stop at
    // that zero.
    EXPECT_EQ(std::string(info->name.begin(), info->name.begin() + 9),
              std::string("Oak Line\0", 9));
    // The record still has logo 7 from the rename above: the submitted command has not touched the
    // world.
    EXPECT_EQ(sim::find_record<CompanyRecord>(sim_of(app).map, company)->get(CompanyRecord::logo),
              7);
    // Ends the network session, so the next rename is again applied to the world directly.
    g.mp.reset();

    // A company that is gone: the refusal in the dialog, which stays.
    app.push_dialog(company_name_logo_dialog(250, "Nobody", 3));
    company_logo_action(app, COMPANY_INFO_OK_ID);
    ASSERT_EQ(app.game()->dialogs.size(), 1u);
    EXPECT_EQ(top<CompanyNameLogoDialog>(app).message, "That object no longer exists.");
}

TEST(Founding, PlayBeginsWithTheFoundingDialogThenTheVictoryConditions) {
    Fixture f;
    App app = founding_game(f);
    // Dialogs left from loading the save are dropped, so the list holds just what begin_play()
    // pushes.
    app.game()->dialogs.clear();
    begin_play(app);
    ASSERT_FALSE(app.game()->dialogs.empty());
    // The example scenario has goals: they come on top of the founding form.
    ASSERT_TRUE(app.game()->briefing.has_value());
    ASSERT_FALSE(app.game()->briefing->goals.empty());
    // The last dialog in the list is on top, so the player sees the victory conditions first and
    // the founding form once they are closed.
    ASSERT_EQ(app.game()->dialogs.size(), 2u);
    EXPECT_EQ(app.game()->dialogs[0].kind(), DIALOG_START_COMPANY);
    EXPECT_EQ(app.game()->dialogs[1].kind(), DIALOG_VICTORY_CONDITIONS);

    // A player who chairs a company is not offered one.
    App chair = f.app();
    ASSERT_TRUE(chair.start_game(f.file("chair.GAM", support::synthetic_save())));
    chair.game()->dialogs.clear();
    begin_play(chair);
    ASSERT_EQ(chair.game()->dialogs.size(), 1u);
    EXPECT_EQ(chair.game()->dialogs[0].kind(), DIALOG_VICTORY_CONDITIONS);
}

TEST(AnnualReport, TheTurnOfAYearAnnouncesTheReportOfTheFocusCompany) {
    Fixture f;
    App app = founding_game(f);
    app.game()->event_history.clear();
    // The player has no company in this save, so the report is that of the focus company, another
    // one in the game.
    announce_annual_report(app, 1851);
    ASSERT_FALSE(app.game()->dialogs.empty());
    ASSERT_EQ(app.game()->dialogs.back().kind(), DIALOG_ANNUAL_REPORT);
    const AnnualReportDialog& d = top<AnnualReportDialog>(app);
    EXPECT_EQ(d.page, 0u);
    EXPECT_EQ(d.year, 1851u);
    EXPECT_NE(d.company, 0u);
    EXPECT_EQ(app.game()->event_history.front().headline, "The annual report for 1851 is ready.");
    // Left open over the next year, the report names the year its figures
    // now show, and no second one opens over it.
    announce_annual_report(app, 1852);
    // The whole stack is counted, not just its top, to catch a second report underneath.
    const auto reports = std::ranges::count_if(
        app.game()->dialogs, [](const Dialog& open) { return open.is<AnnualReportDialog>(); });
    EXPECT_EQ(reports, 1);
    // The open report is updated in place, while the history gets a new entry for each year.
    EXPECT_EQ(top<AnnualReportDialog>(app).year, 1852u);
    EXPECT_EQ(app.game()->event_history.front().headline, "The annual report for 1852 is ready.");
    // A network seat without a company of its own has no report to read,
    // though another seat's company is the first in the game.
    app.game()->dialogs.clear();
    app.game()->world.session = sim::WorldSession{};
    // No company in this game belongs to seat 99, which makes the local seat one without a report.
    app.game()->world.session->local_net_id = 99;
    announce_annual_report(app, 1853);
    EXPECT_TRUE(app.game()->dialogs.empty());
    // The session is removed again, so the last check depends on the missing data alone.
    app.game()->world.session.reset();
    // Without the classic data nothing is announced.
    app.data_tables.reset();
    app.game()->dialogs.clear();
    announce_annual_report(app, 1852);
    EXPECT_TRUE(app.game()->dialogs.empty());
}

}  // namespace
}  // namespace kelbo::game
