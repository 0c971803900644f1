// The Reports window's tree: its scale, the frame without game state, the
// Charts page's legend, axes, hints and read-out, the Income page over no
// and ten past years, and the Rankings page scrolled.
#include <gtest/gtest.h>

#include <cmath>

#include "game/state/reports_ui/reports_ui.hpp"
#include "game/state/reports_ui/reports_view.hpp"
#include "reports_ui_fixture.hpp"

namespace kelbo::game {
namespace {

using namespace reports_test;

constexpr std::uint32_t VALUE_COLOUR = 0xffc8e4ee;

std::size_t value_labels(const ui::UiTree& tree) {
    std::size_t n = 0;
    for (const auto& [node, l] : reports_widgets<ui::Label>(tree))
        if (l.color == VALUE_COLOUR && l.align == ui::TextAlign::Right) ++n;
    return n;
}

TEST(ReportsWindow, TheScaleFitsTheWindow) {
    EXPECT_FLOAT_EQ(reports_window_scale(1280, 720), 1.1f);
    EXPECT_FLOAT_EQ(reports_window_scale(800, 600), 0.8f);  // below the nominal size
    EXPECT_FLOAT_EQ(reports_window_scale(996, 656), 1.0f);
    EXPECT_FLOAT_EQ(reports_window_scale(1976, 1296), 2.0f);
    EXPECT_FLOAT_EQ(reports_window_scale(std::nanf(""), 720), 1.1f);  // a NaN operand ignored
    for (const auto& [w, h, k] : {std::tuple{1280u, 720u, 1.1f}, std::tuple{800u, 600u, 0.8f}}) {
        ReportsGame r(w, h);
        r.open();
        const ui::NodeIndex root = r.app.ui.roots.back();
        EXPECT_NEAR(r.app.ui.rects[root].w, 980 * k, 1e-3);
        EXPECT_NEAR(r.app.ui.rects[root].h, 640 * k, 1e-3);
        EXPECT_NEAR(r.app.ui.rects[root].x, (w - 980 * k) / 2, 1e-3);
    }
    // A window too small for any scale still gets widgets of at least 1 unit.
    ReportsGame tiny(10, 10);
    tiny.open();
    for (std::size_t i = tiny.app.ui.roots.back(); i < tiny.app.ui.nodes.size(); ++i) {
        EXPECT_GE(tiny.app.ui.nodes[i].placement.w, 1.0f);
        EXPECT_GE(tiny.app.ui.nodes[i].placement.h, 1.0f);
    }
}

TEST(ReportsWindow, WithoutGameStateTheFrameAlone) {
    ReportsGame r;
    r.app.data_tables.reset();
    r.company("Alone");
    r.open();
    EXPECT_TRUE(has_label(r.app.ui, "No game state to show."));
    EXPECT_EQ(with_ids<ui::ToggleButton>(r.app.ui, 14010, 14012).size(), 3u);
    const auto bar = with_ids<ui::Button>(r.app.ui, 14163, 14163);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_FALSE(bar[0].enabled);
    EXPECT_EQ(with_ids<ui::Button>(r.app.ui, 700, 700).size(), 1u);
    EXPECT_TRUE(reports_widgets<ui::Picture>(r.app.ui).empty());
}

// 30 companies with their cash sampled in January and April; the clock in
// July, so the chart runs from January to July.
void thirty_companies(ReportsGame& r) {
    r.set_date(1853, 7);
    std::vector<CompanyFigures> january, april;
    for (int k = 0; k < 30; ++k) {
        const std::int32_t id = r.company("Company " + std::to_string(k));
        CompanyFigures f;
        f.company = static_cast<std::uint32_t>(id);
        f.cash = 500.0 * k;
        april.push_back(f);
        if (k < 3) january.push_back(f);  // only three are sampled in January
    }
    r.game().history.push(1853, 1, 1, january);
    r.game().history.push(1853, 4, 1, april);
}

TEST(ReportsWindow, TheChartsLegendAxesAndHints) {
    ReportsGame r;
    thirty_companies(r);
    ReportsDialog& d = r.open({.chart_metric = 3});
    const ui::UiTree& tree = r.app.ui;
    const auto metrics = with_ids<ui::ToggleButton>(tree, 14020, 14031);
    ASSERT_EQ(metrics.size(), 12u);
    EXPECT_EQ(metrics[3].text, "Cash");
    EXPECT_TRUE(metrics[3].selected);
    EXPECT_FALSE(metrics[0].selected);
    const auto pictures = reports_widgets<ui::Picture>(tree);
    ASSERT_EQ(pictures.size(), 15u);  // the chart and 14 swatches
    EXPECT_EQ(pictures[0].second.id, 14090u);
    EXPECT_EQ(pictures[0].second.width, 400u);
    EXPECT_EQ(pictures[1].second.width, 18u);
    EXPECT_EQ(pictures[1].second.id, 0u);
    // floor((396 - 38) / 24) = 14 legend rows; the rest counted below them.
    const auto legend = with_ids<ui::ToggleButton>(tree, 14040, 14063);
    ASSERT_EQ(legend.size(), 14u);
    EXPECT_EQ(legend[13].id, 14053u);
    EXPECT_EQ(legend[0].text, "Company 0");
    EXPECT_TRUE(has_label(tree, "... 16"));
    EXPECT_EQ(value_labels(tree), 14u);
    // Monthly ticks from January (the year alone) to July; cash up to $14,500.
    for (const char* t : {"1853", "Feb 1853", "Apr 1853", "Jul 1853", "$0", "$5K", "$15K"})
        EXPECT_TRUE(has_label(tree, t)) << t;
    EXPECT_FALSE(has_label(tree, "Jan 1853"));
    EXPECT_TRUE(has_label(tree, "Click a chart to read the values at that date."));
    const auto header = reports_widgets<ui::TextBox>(tree);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0].second.lines.front(), "Click to toggle whether or not this");

    // A read-out at the left edge snaps to January: the month is named and
    // only the companies sampled then show a value.
    d.readout = 0.0f;
    r.app.rebuild_ui();
    EXPECT_EQ(reports_widgets<ui::TextBox>(r.app.ui)[0].second.lines,
              std::vector<std::string>{"Jan 1853"});
    EXPECT_EQ(value_labels(r.app.ui), 3u);
    r.top().readout = 1.0f;
    r.app.rebuild_ui();
    EXPECT_EQ(reports_widgets<ui::TextBox>(r.app.ui)[0].second.lines,
              std::vector<std::string>{"Jul 1853"});

    // Every company hidden: the empty axes under "No data yet.", the legend
    // unselected and without values.
    r.top().hidden_companies = ~std::uint64_t{0};
    r.top().readout.reset();
    r.app.rebuild_ui();
    EXPECT_TRUE(has_label(r.app.ui, "No data yet."));
    for (const ui::ToggleButton& b : with_ids<ui::ToggleButton>(r.app.ui, 14040, 14063))
        EXPECT_FALSE(b.selected);
    EXPECT_EQ(value_labels(r.app.ui), 0u);

    // The hints by metric and the samples held.
    const auto hint_of = [&](std::uint64_t metric) {
        r.top() = ReportsDialog{.chart_metric = metric};
        r.app.rebuild_ui();
        for (const char* h : {"The last point of each yearly series is the year to date (hollow "
                              "marker).",
                              "Collected while you play: a line needs at least two samples.",
                              "Click a chart to read the values at that date."})
            if (has_label(r.app.ui, h)) return std::string(h).substr(0, 8);
        return std::string("none");
    };
    EXPECT_EQ(hint_of(0), "The last");
    EXPECT_EQ(hint_of(5), "Click a ");
    r.game().history.samples.pop_back();
    EXPECT_EQ(hint_of(5), "Collecte");
    EXPECT_EQ(hint_of(6), "Collecte");
    EXPECT_EQ(hint_of(7), "Click a ");
    EXPECT_EQ(hint_of(40), "Click a ");  // above 11 reads as 11
    EXPECT_TRUE(with_ids<ui::ToggleButton>(r.app.ui, 14031, 14031)[0].selected);
}

TEST(ReportsWindow, TheIncomePageOverNoAndTenPastYears) {
    ReportsGame fresh;
    fresh.company("Solo", true);
    fresh.open({.page = 1});
    const ui::UiTree& a = fresh.app.ui;
    EXPECT_TRUE(has_label(a, "Solo"));
    for (const char* t : {"Lifetime", "This year", "Passengers", "Revenue", "Profit"})
        EXPECT_TRUE(has_label(a, t)) << t;
    EXPECT_FALSE(has_label(a, "1849"));
    const auto arrows = with_ids<ui::Button>(a, 14091, 14092);
    ASSERT_EQ(arrows.size(), 2u);
    EXPECT_FALSE(arrows[0].enabled);  // one company: nowhere to step
    EXPECT_FALSE(arrows[1].enabled);

    ReportsGame old;
    old.set_date(1860, 3);
    old.company("First");
    const std::int32_t veteran = old.company("Veteran");
    auto c = old.company_record(veteran);
    c.set(RC::founding_year, 1845);
    c.set(RC::ledger(1, 0), 1234.0);  // passengers of 1859
    c.set(RC::ledger(0, 5), -300.0);  // track maintenance this year
    old.open({.page = 1, .income_company = static_cast<std::uint32_t>(veteran)});
    const ui::UiTree& b = old.app.ui;
    EXPECT_TRUE(has_label(b, "Veteran"));
    for (const char* year : {"1859", "1858", "1857", "1856", "1855"})
        EXPECT_TRUE(has_label(b, year)) << year;
    EXPECT_FALSE(has_label(b, "1854"));  // the five newest of ten
    EXPECT_TRUE(has_label(b, "$1,234"));
    EXPECT_TRUE(has_label(b, "-$300"));
    EXPECT_TRUE(with_ids<ui::Button>(b, 14091, 14091)[0].enabled);
    // The three totals are drawn highlighted.
    std::size_t bands = 0;
    for (const auto& [node, p] : reports_widgets<ui::Panel>(b))
        if (p.fill.color == 0x5820526Au) ++bands;
    EXPECT_EQ(bands, 3u);
    // A company that no longer exists shows the first one.
    old.top().income_company = 999;
    old.app.rebuild_ui();
    EXPECT_TRUE(has_label(old.app.ui, "First"));
}

TEST(ReportsWindow, NinetyFiveRankedStationsScrolled) {
    ReportsGame r;
    const std::int32_t owner = r.company("Owner");
    for (int k = 0; k < 95; ++k)
        r.station("S" + std::to_string(k + 1), owner, k % 8, k / 16,
                  static_cast<std::int16_t>(200 - k));
    ReportsDialog& d =
        r.open({.selected_row = 85, .page = 2, .rankings_table = 3, .scroll_offset = 80});
    const auto rows = [&] { return with_ids<ui::Hotspot>(r.app.ui, 14110, 14149); };
    const auto button = [&](std::uint32_t id) { return with_ids<ui::Button>(r.app.ui, id, id)[0]; };
    // At scale 1 the row height is 21 and 19 rows show: rows 81..95 here.
    ASSERT_EQ(rows().size(), 15u);
    EXPECT_TRUE(rows()[5].selected);
    EXPECT_FALSE(rows()[4].selected);
    EXPECT_TRUE(has_label(r.app.ui, "81-95 / 95"));
    EXPECT_TRUE(has_label(r.app.ui, "S81"));
    EXPECT_FALSE(has_label(r.app.ui, "S80"));
    EXPECT_FALSE(button(14162).enabled);
    EXPECT_TRUE(button(14161).enabled);
    EXPECT_TRUE(button(14160).enabled);
    std::size_t selections = 0;
    for (const auto& [node, p] : reports_widgets<ui::Panel>(r.app.ui))
        if (p.fill.color == 0x50309ac8u) ++selections;
    EXPECT_EQ(selections, 1u);
    const auto tables = with_ids<ui::ToggleButton>(r.app.ui, 14100, 14103);
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_TRUE(tables[3].selected);

    d.scroll_offset = 0;
    d.selected_row.reset();
    r.app.rebuild_ui();
    EXPECT_EQ(rows().size(), 19u);
    EXPECT_TRUE(has_label(r.app.ui, "1-19 / 95"));
    EXPECT_FALSE(button(14161).enabled);
    EXPECT_FALSE(button(14160).enabled);
    // An offset left past a list that shrank shows its last row alone.
    r.top().scroll_offset = 200;
    r.app.rebuild_ui();
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(has_label(r.app.ui, "95-95 / 95"));
    // No trains: the header, the empty text and no position.
    r.top().rankings_table = 0;
    r.app.rebuild_ui();
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(has_label(r.app.ui, "No trains yet."));
    EXPECT_TRUE(has_label(r.app.ui, "Company"));
    EXPECT_TRUE(has_label(r.app.ui, "Lifetime"));
}

}  // namespace
}  // namespace kelbo::game
