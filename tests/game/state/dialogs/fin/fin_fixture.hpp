/*
 * Builds a small finance world on top of the reports fixture and lets a test drive its dialogs as
 * a player would. The constructor fills the state block, the person and the two companies directly
 * in the simulation's records. A test then changes records through the span helpers, sends clicks
 * through the app's event dispatch and reads the outcome from the dialog stack or a freshly drawn
 * view. Person and company ids are kept as members, because commands, dialogs and records all
 * refer to them by id.
 */
#pragma once
// A running game for the finance dialogs' tests: the synthetic save with a
// scenario that allows every financial action, a human chairman "Ann" of
// "Home" (100,000 shares) and a second company "Rival" (50,000 shares),
// both at a fixed share price of 20 and in the rosters; classic texts
// chosen by the test.

#include <map>
#include <string>
#include <vector>

#include "../../reports_ui_fixture.hpp"
#include "formats/map/map_blocks.hpp"
#include "game/state/dialogs/fin/finance_actions.hpp"
#include "game/state/dialogs/fin/finance_apply.hpp"
#include "game/state/dialogs/fin/finance_draw.hpp"
#include "sim/core/records.hpp"
#include "sim/fincmd/finance_quotes.hpp"

namespace kelbo::game::fin_test {

using formats::StateBlock;
using RC = sim::CompanyRecord;
using RP = sim::PersonRecord;
using D = FinanceDialogKind;

struct FinGame : reports_test::ReportsGame {
    std::int32_t person = 0, home = 0, other = 0;

    // The order matters: the person must exist before the company that names it as chairman, and
    // its own link back can be set once the company has an id. Short selling is not among the
    // switches set here, so a test that needs it sets it.
    FinGame() : ReportsGame(1024, 664) {
        EXPECT_TRUE(app.load_data_tables());
        auto st = state();
        for (auto b :
             {StateBlock::allow_bankruptcy, StateBlock::allow_stock_issue,
              StateBlock::allow_buyback, StateBlock::allow_bond_issue, StateBlock::allow_bond_repay,
              StateBlock::allow_dividend_change, StateBlock::allow_chairman_challenge,
              StateBlock::allow_resign, StateBlock::allow_merger, StateBlock::allow_train_retire,
              StateBlock::stock_buy_allowed, StateBlock::stock_sell_allowed,
              StateBlock::invest_others})
            st.set(b, 1);
        st.set(StateBlock::share_price_factor, 1e30f);
        st.set(StateBlock::base_interest, 0.09f);
        person = add_person(1e6, true, "Ann");
        home = add_company("Home", 100000, person);
        other = add_company("Rival", 50000, 0);
        // Chairmanship is stored on both sides, in the company and in the person, and the two must
        // agree.
        person_record(person).set(RP::chaired_company, home);
    }
    sim::RecordSpan<StateBlock> state() { return sim::state_block(sim().map); }
    // The id must belong to an existing person, since the lookup's result is dereferenced
    // unchecked.
    sim::RecordSpan<RP> person_record(std::int32_t id) {
        return *sim::find_record_mut<RP>(sim().map, id);
    }
    std::int32_t add_person(double cash, bool human, std::string_view name) {
        const std::int32_t id = add_record<RP>(sim());
        put_name(sim(), id, RP::name, name);
        auto p = person_record(id);
        p.set(RP::exists, 1);
        p.set(RP::human, human ? 1 : 0);
        p.set(RP::cash, cash);
        // The count is also the next free slot in the roster: with n people the new id goes to
        // index n and the count becomes n + 1. The roster must have room for it.
        const std::int32_t n = state().get(StateBlock::person_count);
        state().set(StateBlock::person_ids[static_cast<std::size_t>(n)],
                    static_cast<std::uint16_t>(id));
        state().set(StateBlock::person_count, n + 1);
        return id;
    }
    // A chairman of 0 means none, as for "Rival". The shares are a plain count, and the opening
    // balance is 1,000,000.
    std::int32_t add_company(std::string_view name, std::int32_t shares, std::int32_t chairman) {
        const std::int32_t id = add_record<RC>(sim());
        put_name(sim(), id, RC::name, name);
        auto c = company_record(id);
        c.set(RC::company_id, id);
        c.set(RC::active, 1);
        c.set(RC::shares, shares);
        c.set(RC::stored_price, 20.0f);
        c.set(RC::founding_price, 20.0f);
        c.set(RC::chairman, chairman);
        c.set(RC::founding_year, 1800);
        // Stamping the cached value with the current clock makes it count as fresh, so the 20
        // stored beside it can be used as it is.
        c.set(RC::value_time, game().world.clock);
        c.set(RC::value_cache, 20.0);
        c.set(RC::balance[0], 1e6);
        const std::int32_t n = state().get(StateBlock::company_count);
        state().set(StateBlock::company_ids[static_cast<std::size_t>(n)],
                    static_cast<std::uint16_t>(id));
        state().set(StateBlock::company_count, n + 1);
        return id;
    }
    // Replaces the whole merged table, so texts from an earlier call are gone.
    void classic_texts(std::map<std::uint32_t, std::string> texts) {
        formats::LngTable t;
        t.texts = std::move(texts);
        app.lang.merged = std::move(t);
    }
    std::vector<Dialog>& dialogs() { return game().dialogs; }
    // There must be a dialog on the stack, because back() on an empty vector is undefined.
    const Dialog& top_dialog() { return game().dialogs.back(); }
    // The full name is needed because this member hides the free function click, which builds the
    // event.
    void click(std::uint32_t id) { app.dispatch_ui_events({kelbo::game::click(id)}); }
    // The top dialog must be a finance dialog. The view is drawn anew on each call, so it shows
    // the World after the latest click, and it is empty when the dialog's subject is gone.
    std::optional<FinanceView> view() {
        return draw_finance_dialog(app, top_dialog().get<FinanceDialog>());
    }
};

}  // namespace kelbo::game::fin_test
