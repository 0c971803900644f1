// What the Reports window does in answer to clicks, keys and the wheel; its
// opening by name; the CSV export with its refusals; and the monthly
// sample of company figures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <variant>

#include "game/reports/chart_image.hpp"
#include "game/reports/reports_csv.hpp"
#include "game/state/dialogs/open_by_name.hpp"
#include "game/state/editor/editor_ui.hpp"
#include "game/state/reports_ui/reports_ui.hpp"
#include "game/state/reports_ui/reports_view.hpp"
#include "reports_ui_fixture.hpp"

namespace kelbo::game {
namespace {

using namespace reports_test;
namespace fs = std::filesystem;

struct Click {
    std::uint32_t id;
};
struct Key {
    KeyCode key;
};
// Positive notches scroll towards the top of a list and negative ones towards its end.
struct Wheel {
    float notches;
};
using Input = std::variant<Click, Key, Wheel>;

// Sends one input the way the App receives it. A key is pressed and released at once, so no step
// leaves it held for the next. The last branch can call std::get without a test because Wheel is
// the only alternative left.
void deliver(App& app, const Input& input) {
    if (const auto* c = std::get_if<Click>(&input)) {
        app.dispatch_ui_events({click(c->id)});
    } else if (const auto* k = std::get_if<Key>(&input)) {
        app.on_key(k->key, true, false, std::nullopt);
        app.on_key(k->key, false, false, std::nullopt);
    } else {
        app.on_wheel(std::get<Wheel>(input).notches);
    }
}

// False also when the window is open beneath another dialog. The empty test comes first, as back()
// needs an element.
bool reports_on_top(ReportsGame& r) {
    return !r.game().dialogs.empty() && r.game().dialogs.back().kind() == DIALOG_REPORTS;
}

// The player's railroad with 25 stations and a train, a rival with a
// better-earning train; the window opened by its button.
TEST(ReportsInput, ClicksKeysAndTheWheelInOrder) {
    ReportsGame r;
    const std::int32_t home = r.company("Home", true);
    const std::int32_t rival = r.company("Rival");
    std::vector<std::int32_t> stations;
    // Station k moves 100 - k lots, so the ranking follows the order of creation and row k is
    // stations[k]. It stands at column k % 8, row k / 8: station 10 is at (2, 1), which the camera
    // checks rely on.
    for (int k = 0; k < 25; ++k)
        stations.push_back(r.station("St" + std::to_string(k), home, k % 8, k / 8,
                                     static_cast<std::int16_t>(100 - k)));
    // The rival earns 900 against 500, which puts its train on row 0 and the player's on row 1.
    const std::int32_t own_train = r.train("Own", home, 500);
    const std::int32_t rival_train = r.train("Fast", rival, 900);
    r.game().history.push(1850, 1, 1, {});
    r.company_record(home).set(RC::balance[RC::cash_account], 2000.0);
    // The map is centred on the middle of a tile, hence the added half: tile (2, 1) gives 2.5 and
    // 1.5. Halves are exact in a float, so plain equality works.
    const auto camera_on = [&](std::int32_t x, std::int32_t y) {
        return r.game().camera.x == x + 0.5f && r.game().camera.y == y + 0.5f;
    };
    // The read-out places the arrow keys can stop at, as fractions of the chart's width: the
    // middle of each point's pixel on a 400-pixel chart, so pixel 100 gives 100.5 / 400 = 0.25125.
    // They are worked out anew for each check, since the metric and the hidden companies change
    // which points there are. Sorting puts the earliest in front and the latest at the back.
    const auto chart_times = [&] {
        const ChartView v = chart_view(*report_data(r.app), r.game().history, r.top());
        std::vector<float> px;
        for (const ChartSeries& s : v.visible)
            for (const ChartPoint& p : s.points)
                px.push_back((chart_x(p.time, v.axes, 400) + 0.5f) / 400);
        std::sort(px.begin(), px.end());
        return px;
    };

    // One input and what must hold right after it. The steps share one App and each starts from
    // the state the last one left, so inserting, removing or moving a step changes what the later
    // ones see.
    struct Step {
        const char* what;
        Input input;
        std::function<bool()> check;
    };
    // The scroll steps trace as follows with 25 stations: 0 + 19 = 19 leaves 6 rows on screen, 19
    // + 6 = 25 is held at 24, the last row's index, one notch up gives 24 - 3 = 21, and two down
    // give 27, held at 24 again. With two companies, a step past either end of the income page
    // lands on the other one.
    const std::vector<Step> steps = {
        {"the Reports button opens the window on the player's company", Click{14000},
         [&] {
             // The dialog stores company ids unsigned while the records' ids are signed, hence the
             // casts here and below.
             return reports_on_top(r) && r.top().page == 0 &&
                    r.top().income_company == static_cast<std::uint32_t>(home);
         }},
        {"ArrowRight without a read-out: the earliest point", Key{KeyCode::ArrowRight},
         [&] { return r.top().readout == chart_times().front(); }},
        {"ArrowLeft from there stays on the earliest", Key{KeyCode::ArrowLeft},
         [&] { return r.top().readout == chart_times().front(); }},
        {"hiding a company keeps the read-out", Click{14041},
         [&] { return r.top().hidden_companies == 2 && r.top().readout.has_value(); }},
        {"another metric clears it", Click{14023},
         [&] { return r.top().chart_metric == 3 && !r.top().readout; }},
        {"ArrowLeft without a read-out: the latest point", Key{KeyCode::ArrowLeft},
         [&] { return r.top().readout == chart_times().back(); }},
        {"the legend button again shows the company", Click{14041},
         [&] { return r.top().hidden_companies == 0; }},
        {"Digit2 shows the income page", Key{KeyCode::Digit2},
         [&] { return r.top().page == 1 && r.top().chart_metric == 3; }},
        {"ArrowRight steps to the next company", Key{KeyCode::ArrowRight},
         [&] { return r.top().income_company == static_cast<std::uint32_t>(rival); }},
        {"and round to the first", Key{KeyCode::ArrowRight},
         [&] { return r.top().income_company == static_cast<std::uint32_t>(home); }},
        {"\"<\" steps back round to the last", Click{14091},
         [&] { return r.top().income_company == static_cast<std::uint32_t>(rival); }},
        {"the wheel does nothing off the rankings", Wheel{-1},
         [&] { return r.top().scroll_offset == 0 && r.top().page == 1; }},
        {"the Rankings tab", Click{14012}, [&] { return r.top().page == 2; }},
        {"the stations table", Click{14103},
         [&] { return r.top().rankings_table == 3 && r.top().scroll_offset == 0; }},
        {"Page down by the 19 rows on screen", Click{14162},
         [&] { return r.top().scroll_offset == 19; }},
        {"PageDown by the 6 now shown, to the last row alone", Key{KeyCode::PageDown},
         [&] { return r.top().scroll_offset == 24; }},
        {"the wheel towards the top by 3 rows a notch", Wheel{1},
         [&] { return r.top().scroll_offset == 21; }},
        {"two notches down, no further than the last row", Wheel{-2},
         [&] { return r.top().scroll_offset == 24; }},
        {"ArrowDown without a selection selects row 0 and scrolls to it", Key{KeyCode::ArrowDown},
         [&] {
             // Row 0 is the station at tile (0, 0), so the list and the map both return to the
             // start.
             return r.top().selected_row == 0u && r.top().scroll_offset == 0 && camera_on(0, 0);
         }},
        {"ArrowUp on row 0 stays there", Key{KeyCode::ArrowUp},
         [&] { return r.top().selected_row == 0u; }},
        {"a click on another row selects it and centres the map", Click{14110 + 10},
         [&] { return r.top().selected_row == 10u && camera_on(2, 1); }},
        {"a click on the selected row opens the player's station in its dialog", Click{14110 + 10},
         [&] {
             // as gives null for a dialog of another kind, so d is tested before it is read. The
             // Escape in the next step must not uncover the Reports window, which shows that
             // opening a station does not leave it waiting beneath.
             const auto* d = r.game().dialogs.back().as<StationDialog>();
             return d && d->station == static_cast<std::uint32_t>(stations[10]);
         }},
        {"close it", Key{KeyCode::Escape}, [&] { return !reports_on_top(r); }},
        {"open again", Click{14000}, [&] { return reports_on_top(r); }},
        {"Digit3", Key{KeyCode::Digit3}, [&] { return r.top().page == 2; }},
        {"the trains of this year; the rival's train first", Click{14100},
         [&] { return r.top().rankings_table == 0 && !r.top().selected_row; }},
        {"select it", Click{14110}, [&] { return r.top().selected_row == 0u; }},
        {"Open shows a computer company's train in the panel", Click{14160},
         [&] {
             // The panel value holds the train's id in its upper 32 bits and 3 in the lower: id 7
             // would give 7 * 2^32 + 3. The id is made unsigned first so that no sign spreads,
             // then widened, because shifting a 32-bit value by 32 is undefined.
             return !reports_on_top(r) &&
                    r.game().info_panel ==
                        (std::uint64_t{static_cast<std::uint32_t>(rival_train)} << 32 | 3);
         }},
        {"open again", Click{14000}, [&] { return reports_on_top(r); }},
        {"Digit3", Key{KeyCode::Digit3}, [&] { return r.top().page == 2; }},
        {"ArrowDown twice: the player's train", Key{KeyCode::ArrowDown},
         [&] { return r.top().selected_row == 0u; }},
        {"", Key{KeyCode::ArrowDown}, [&] { return r.top().selected_row == 1u; }},
        {"Enter opens the player's own train in the train window", Key{KeyCode::Enter},
         [&] {
             // A single dialog left shows that the train window took the place of the Reports
             // window and was not laid over it.
             const auto* d = r.game().dialogs.back().as<TrainWindowDialog>();
             return d && d->train == static_cast<std::uint32_t>(own_train) &&
                    r.game().dialogs.size() == 1;
         }},
    };
    for (const Step& s : steps) {
        deliver(r.app, s.input);
        // An assertion and not an expectation: after a failed step the later ones would start from
        // the wrong state and report errors of their own.
        ASSERT_TRUE(s.check()) << s.what;
    }
}

TEST(ReportsInput, StaleRowsAndAClosedWindowChangeNothing) {
    ReportsGame r;
    const std::int32_t home = r.company("Home", true);
    r.station("Only", home, 3, 3, 1);
    // The selection points at row 5 while the only station is row 0, as when the rows under an
    // open window have gone.
    ReportsDialog& d = r.open({.selected_row = 5, .page = 2, .rankings_table = 3});
    // The selected row vanished: Open does nothing; a row past the list is
    // not selected.
    deliver(r.app, Click{14160});
    EXPECT_TRUE(reports_on_top(r));
    // One step down from a row that no longer exists must neither move the selection nor drop it.
    reports_move_selection(r.app, 1);
    EXPECT_EQ(d.selected_row, 5u);
    // The stations table of a larger number reads as the trains' lifetime.
    d.rankings_table = 9;
    // Only tables below the stations' number and that number itself have a tab; 9 is read as
    // period 2, the lifetime one. This game has a station but no train, so the table has 0 rows
    // and shows its empty text.
    EXPECT_EQ(reports_row_count(r.app, 9), 0u);
    EXPECT_EQ(ranking_period(9), 2u);
    // The table number was written straight into the dialog, with no event to redraw the screen,
    // so the labels are rebuilt by hand.
    r.app.rebuild_ui();
    EXPECT_TRUE(has_label(r.app.ui, "No trains yet."));
    // With another dialog on top the window's actions wait.
    r.app.push_dialog(FileMenuDialog{});
    // A copy, read through dialogs[0] and not through d, because adding a dialog may have moved
    // the stored ones.
    const ReportsDialog before = r.game().dialogs[0].get<ReportsDialog>();
    // A page tab, a metric, a legend button, a table, Page down and the export. The first five
    // would change the record and the last would leave a status text, so both are checked.
    for (const std::uint32_t id : {14010u, 14025u, 14041u, 14103u, 14162u, 14163u})
        deliver(r.app, Click{id});
    deliver(r.app, Key{KeyCode::Digit2});
    EXPECT_EQ(r.game().dialogs[0].get<ReportsDialog>(), before);
    EXPECT_FALSE(r.game().status_text);
}

TEST(ReportsInput, OpenedByNameWithItsPageAndFigure) {
    // The first number is the page, held at 2. The second is the metric on page 0, held at 11, or
    // the table on page 2, held at 3; the income page has no use for it. So "reports-0-30" gives
    // metric 11, "reports-2-9" table 3 and "reports-9-1" page 2 with table 1.
    const struct {
        const char* name;
        std::uint64_t page, metric, table;
    } cases[] = {
        {"reports", 0, 0, 0},       {"reports-1-5", 1, 0, 0}, {"reports-0-+4", 0, 4, 0},
        {"reports-0-30", 0, 11, 0}, {"reports-2-9", 2, 0, 3}, {"reports-9-1", 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReportsGame r;
        r.company("Alpha");
        // Made second, so the income check tells the player's company from merely the first one.
        const std::int32_t home = r.company("Home", true);
        r.game().info_panel = 14;  // the player list names no company
        ASSERT_TRUE(open_dialog_by_name(r.app, c.name));
        EXPECT_EQ(r.top().page, c.page);
        EXPECT_EQ(r.top().chart_metric, c.metric);
        EXPECT_EQ(r.top().rankings_table, c.table);
        EXPECT_EQ(r.top().income_company, static_cast<std::uint32_t>(home));
    }
}

// Binary mode keeps line ends as they were written, so the comparisons cover them too. A file that
// can't be opened reads as an empty string.
std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ReportsExport, EachPageToItsFileAndTheRefusals) {
    ReportsGame r;
    r.set_date(1853, 4);
    const std::int32_t home = r.company("Home", true);
    const std::int32_t ab = r.company("A & B, Ltd.");
    const std::int32_t mill = r.station("Mill \"Ford\"", home, 1, 1, 12);
    r.train("Flyer", ab, 300);
    const fs::path folder = r.f.dir.path() / "out" / "reports";
    r.app.reports_dir = folder;
    const auto exported = [&](ReportsDialog record) {
        r.game().dialogs.clear();
        r.open(record);
        deliver(r.app, Click{14163});
        return r.top().status_line.value_or("<none>");
    };

    // File names are built in lower case, with each run of other characters turned into one hyphen
    // and none left at the end: "Equity (Book Value)" becomes equity-book-value, and "A & B, Ltd."
    // below becomes a-b-ltd. The month always has two digits.
    const fs::path chart = folder / "kelbo-chart-equity-book-value-1853-04.csv";
    EXPECT_EQ(exported({.chart_metric = 5}), "Exported to " + chart.string());
    EXPECT_EQ(r.game().status_text, "Exported to " + chart.string());
    EXPECT_TRUE(file_text(chart).starts_with(
        "year,month,company,metric,value,year_to_date\n1853,4,Home,Equity (Book Value),0,0\n"));

    const fs::path income = folder / "kelbo-income-a-b-ltd-1853-04.csv";
    exported({.page = 1, .income_company = static_cast<std::uint32_t>(ab)});
    // The company's name holds a comma, so it must be quoted to stay one column.
    EXPECT_TRUE(file_text(income).starts_with(
        "company,category,lifetime,year_to_date\n\"A & B, Ltd.\",Passengers,0,0\n"));
    // Without a chosen company the player's own.
    exported({.page = 1});
    EXPECT_TRUE(fs::exists(folder / "kelbo-income-home-1853-04.csv"));

    const fs::path stations = folder / "kelbo-stations-1853-04.csv";
    exported({.page = 2, .rankings_table = 3});
    // Quotes inside a field are doubled and the whole field is quoted, as CSV readers expect.
    EXPECT_EQ(file_text(stations),
              "rank,station,owner,lots_moved,lots_generated\n1,\"Mill \"\"Ford\"\"\",Home,12,0\n");
    exported({.page = 2, .rankings_table = 1});
    // The apostrophe keeps spreadsheets from taking a cell that starts with a minus sign as a
    // formula. The train is listed in last year's table although it earned nothing then.
    EXPECT_EQ(file_text(folder / "kelbo-trains-last-year-1853-04.csv"),
              "rank,train,company,engine,this_year,last_year,lifetime\n"
              "1,Flyer,\"A & B, Ltd.\",'-,300,0,0\n");  // no engine: "-", guarded

    // The same page again in the same month replaces the file, whole.
    sim::find_record_mut<sim::StationRecord>(r.sim().map, mill)
        ->set(sim::StationRecord::lots_shipped, 40);
    exported({.page = 2, .rankings_table = 3});
    EXPECT_TRUE(file_text(stations).ends_with(",Home,40,0\n"));
    // The text goes to a temporary file that then takes the place of the real one; after a
    // successful export nothing of it may remain.
    EXPECT_FALSE(fs::exists(atomic_temp_path(stations)));

    // A write that fails leaves the earlier file as it was and names it.
    fs::create_directories(atomic_temp_path(stations));
    const std::string refused = exported({.page = 2, .rankings_table = 3});
    EXPECT_TRUE(refused.starts_with("Cannot export: " + stations.string() + ": ")) << refused;
    EXPECT_TRUE(file_text(stations).ends_with(",Home,40,0\n"));
    fs::remove(atomic_temp_path(stations));

    r.app.reports_dir.reset();
    EXPECT_EQ(exported({}), "Cannot export: no data folder");
    // Refused before anything is created, which the check for the missing folder confirms.
    r.app.reports_dir = r.app.game_dir / "reports";
    EXPECT_EQ(exported({}), "Cannot export: refusing to write inside the game install");
    EXPECT_FALSE(fs::exists(r.app.game_dir / "reports"));
    // A link elsewhere that leads into the game folder is inside it too.
    fs::create_directory_symlink(r.app.game_dir, r.f.dir.path() / "link");
    // By its spelling this path lies outside the game folder, and its last part does not exist
    // yet. The refusal therefore depends on following the link in the part that does exist.
    r.app.reports_dir = r.f.dir.path() / "link" / "deeper";
    EXPECT_EQ(exported({}), "Cannot export: refusing to write inside the game install");
    // A folder that cannot be made: its parent is a file.
    std::ofstream(r.f.dir.path() / "plain") << "x";
    r.app.reports_dir = r.f.dir.path() / "plain" / "reports";
    // Here the message names the folder, while a failed write names the file.
    EXPECT_TRUE(exported({}).starts_with("Cannot export: " + r.app.reports_dir->string() + ": "));

    // Without companies there is nothing to export, and nothing is said.
    ReportsGame none;
    none.app.reports_dir = folder;
    none.open();
    deliver(none.app, Click{14163});
    EXPECT_FALSE(none.top().status_line);
    EXPECT_FALSE(none.game().status_text);
}

TEST(HistorySamples, MonthByMonthOverDaysNeverInTheEditor) {
    // From day 27 of month 5, three days: month 5 on the first chunk, month
    // 6 on its first day, nothing more.
    ReportsGame r;
    // The clock counts minutes from year 0, and months and days are added as those already past: 4
    // months give month 5, 26 days give day 27.
    r.game().world.clock =
        1850 * sim::MINUTES_PER_YEAR + 4 * sim::MINUTES_PER_MONTH + 26 * sim::MINUTES_PER_DAY;
    r.app.advance_days(3);
    // A reference to the game's own list, so the later checks see it grow and start again without
    // fetching it anew.
    const auto& samples = r.game().history.samples;
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0].month, 5);
    EXPECT_EQ(samples[0].time, report_time(1850, 5, 27));
    EXPECT_EQ(samples[1].month, 6);
    EXPECT_EQ(samples[1].time, report_time(1850, 6, 1));
    EXPECT_TRUE(samples[1].figures.empty());  // no companies: a sample all the same

    // A frame in the same month adds nothing; one in the next samples every company.
    const std::int32_t a = r.company("A");
    r.company("B");
    r.company_record(a).set(RC::balance[RC::cash_account], 750.0);
    // Zero time leaves the date alone; the frame itself is what looks for a new month.
    r.app.update(0);
    EXPECT_EQ(samples.size(), 2u);
    r.set_date(1850, 7);
    r.app.update(0);
    ASSERT_EQ(samples.size(), 3u);
    ASSERT_EQ(samples[2].figures.size(), 2u);
    EXPECT_EQ(samples[2].figures[0].company, static_cast<std::uint32_t>(a));
    // Shows that a sample takes the company's balance as it stands at that moment.
    EXPECT_EQ(samples[2].figures[0].cash, 750.0);
    // An earlier date starts the series again.
    r.set_date(1850, 2);
    // Month 2 lies before the last sample's month 7, so the three samples are dropped and this one
    // begins a new series; keeping them would put the times out of order.
    record_history_sample(r.app);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].month, 2);
    // No classic data, or the editor: no sample.
    r.set_date(1850, 9);
    r.app.data_tables.reset();
    record_history_sample(r.app);
    EXPECT_EQ(samples.size(), 1u);
    ReportsGame editor;
    // A new game with no samples yet, so even one taken in the editor would show.
    editor.game().editor = std::make_unique<EditorState>();
    record_history_sample(editor.app);
    EXPECT_TRUE(editor.game().history.samples.empty());
}

}  // namespace
}  // namespace kelbo::game
