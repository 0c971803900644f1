#pragma once
// A running game for the Reports window's tests: the synthetic 8 x 8 save
// with companies, stations and trains added record by record, the window
// opened over it, and the widgets of its tree looked up by kind.

#include <string>
#include <string_view>
#include <vector>

#include "dialog_layer.hpp"
#include "dispatch/input_fixture.hpp"
#include "game/state/dialogs/dialog.hpp"
#include "notice_fixture.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/tick/clock.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::game::reports_test {

using RC = sim::CompanyRecord;

struct ReportsGame {
    Fixture f;
    App app;

    // A window of 996 x 656 units gives the window scale 1.
    explicit ReportsGame(std::uint32_t w = 996, std::uint32_t h = 656) : app(running(f)) {
        app.window_width = w;
        app.window_height = h;
    }
    sim::Sim& sim() { return *app.game()->world.sim; }
    GameSession& game() { return *app.game(); }
    ReportsDialog& top() { return game().dialogs.back().get<ReportsDialog>(); }

    // The clock at day 1 of a month.
    void set_date(std::int32_t year, std::int32_t month) {
        game().world.clock = year * sim::MINUTES_PER_YEAR + (month - 1) * sim::MINUTES_PER_MONTH;
    }
    // An active company with shares (so it is priced), founded this year; a
    // human chairman makes it the player's.
    std::int32_t company(std::string_view name, bool human = false) {
        sim::Sim& s = sim();
        const std::int32_t id = add_record<RC>(s);
        put_name(s, id, RC::name, name);
        auto c = *sim::find_record_mut<RC>(s.map, id);
        c.set(RC::active, 1);
        c.set(RC::shares, 100000);
        c.set(RC::founding_year, sim::clock_year(game().world.clock));
        if (human) {
            const std::int32_t p = add_record<sim::PersonRecord>(s);
            auto person = *sim::find_record_mut<sim::PersonRecord>(s.map, p);
            person.set(sim::PersonRecord::human, 1);
            person.set(sim::PersonRecord::exists, 1);
            person.set(sim::PersonRecord::chaired_company, id);
            c.set(RC::chairman, p);
        }
        return id;
    }
    sim::RecordSpan<RC> company_record(std::int32_t id) {
        return *sim::find_record_mut<RC>(sim().map, id);
    }
    std::int32_t station(std::string_view name, std::int32_t owner, std::int32_t x, std::int32_t y,
                         std::int16_t shipped) {
        using S = sim::StationRecord;
        const std::int32_t id = add_record<S>(sim());
        put_name(sim(), id, S::name, name);
        auto r = *sim::find_record_mut<S>(sim().map, id);
        r.set(S::owner, owner);
        r.set(S::station_x, x);
        r.set(S::station_y, y);
        r.set(S::lots_shipped, shipped);
        return id;
    }
    std::int32_t train(std::string_view name, std::int32_t owner, std::int32_t this_year) {
        using T = sim::TrainRecord;
        const std::int32_t id = add_record<T>(sim());
        put_name(sim(), id, T::name, name);
        auto r = *sim::find_record_mut<T>(sim().map, id);
        r.set(T::company, owner);
        r.set(T::tally_a[0], this_year);
        return id;
    }
    // Opens the window with that record and draws it.
    ReportsDialog& open(ReportsDialog record = {}) {
        app.push_dialog(std::move(record));
        return top();
    }
};

// The widgets of a kind in the dialog layer, in creation order, with their
// nodes.
template <typename W>
std::vector<std::pair<ui::NodeIndex, W>> reports_widgets(const ui::UiTree& tree) {
    std::vector<std::pair<ui::NodeIndex, W>> out;
    for (ui::NodeIndex i = test::dialog_backdrop_node(tree); i < tree.nodes.size(); ++i)
        if (const W* w = std::get_if<W>(&tree.nodes[i].widget)) out.emplace_back(i, *w);
    return out;
}

inline std::vector<std::string> reports_label_texts(const ui::UiTree& tree) {
    std::vector<std::string> out;
    for (const auto& [node, label] : reports_widgets<ui::Label>(tree))
        out.push_back(label.text);
    return out;
}

inline bool has_label(const ui::UiTree& tree, std::string_view text) {
    const auto texts = reports_label_texts(tree);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The toggle buttons and buttons with ids in [first, last].
template <typename W>
std::vector<W> with_ids(const ui::UiTree& tree, std::uint32_t first, std::uint32_t last) {
    std::vector<W> out;
    for (const auto& [node, w] : reports_widgets<W>(tree))
        if (w.id >= first && w.id <= last) out.push_back(w);
    return out;
}

}  // namespace kelbo::game::reports_test
