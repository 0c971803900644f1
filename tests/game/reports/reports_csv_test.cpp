// The four CSV files byte for byte, the fields' quoting and their guard
// against spreadsheet formulas, and the file names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/reports/reports_csv.hpp"

namespace kelbo::game {
namespace {

TEST(ReportsCsv, FieldsQuotedGuardedAndSlugged) {
    // A comma, a double quote, a line feed or a carriage return brings on the quoting, and quotes
    // inside the field are doubled, so the one that ends Mill "Ford" becomes three in a row.
    const struct {
        std::string_view field, quoted;
    } quotes[] = {
        {"", ""},
        {"Plain", "Plain"},
        {"a,b", "\"a,b\""},
        {"Mill \"Ford\"", "\"Mill \"\"Ford\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"Z\xc3\xbcrich", "Z\xc3\xbcrich"},  // other characters never quote
    };
    for (const auto& q : quotes)
        EXPECT_EQ(csv_quote(q.field), q.quoted) << q.field;
    // A name from a save or a peer never starts a formula; numbers are not
    // text fields and keep their sign.
    const struct {
        // Only the first character counts, so A=B passes unchanged. A leading tab or carriage
        // return is guarded just like the signs.
        std::string_view field, guarded;
    } texts[] = {{"=HYPERLINK(1)", "'=HYPERLINK(1)"},
                 {"+1", "'+1"},
                 {"-5", "'-5"},
                 {"@SUM", "'@SUM"},
                 {"\tTab", "'\tTab"},
                 {"\rCR", "'\rCR"},
                 {"A=B", "A=B"},
                 {"", ""}};
    for (const auto& t : texts)
        EXPECT_EQ(csv_text(t.field), t.guarded) << t.field;
    // csv_text only guards and csv_line only quotes, so text has to go through the guard first:
    // =1,2 becomes '=1,2 and is then quoted for its comma. The bare -3 shows that csv_line adds no
    // guard of its own.
    EXPECT_EQ(csv_line(std::vector<std::string>{csv_text("=1,2"), "-3", ""}), "\"'=1,2\",-3,\n");
    const struct {
        // A run of anything but ASCII letters and digits becomes one hyphen, and none is left at
        // either end, so "A & B, Ltd." gives a-b-ltd. The two bytes of an accented letter make a
        // single hyphen too.
        std::string_view text, slug;
    } slugs[] = {{"Equity (Book Value)", "equity-book-value"},
                 {"5 Year Weighted Return", "5-year-weighted-return"},
                 {"A & B, Ltd.", "a-b-ltd"},
                 {"!!!", ""},
                 {"Caf\xc3\xa9 Z\xc3\xbcrich", "caf-z-rich"},
                 {"--Trail--", "trail"}};
    for (const auto& s : slugs)
        EXPECT_EQ(file_slug(s.text), s.slug) << s.text;
    EXPECT_EQ(report_file_name("trains-last-year", 1853, 4), "kelbo-trains-last-year-1853-04.csv");
    // The name goes in as it is. With an empty slug, as "!!!" gives, it ends in a hyphen of its
    // own, hence two in a row.
    EXPECT_EQ(report_file_name("income-", 1860, 12), "kelbo-income--1860-12.csv");
    // Halves round away from zero, where printf would normally turn the exact tie 50.5 into 50. A
    // value that rounds to zero loses its minus sign, and NaN prints as zero.
    EXPECT_EQ(csv_number(50.5, 0), "51");
    EXPECT_EQ(csv_number(-0.2, 0), "0");
    EXPECT_EQ(csv_number(0.126, 4), "0.1260");
    EXPECT_EQ(csv_number(std::nan(""), 2), "0.00");
}

TEST(ReportsCsv, ChartPointsByYearAndMonth) {
    ChartSeries a;
    a.name = "=Alpha, Inc.";
    // A past year's total lies at the start of the next year; the running
    // total of this year is the year-to-date point.
    a.points = {{400, 1852.0f, 0}, {300.4, report_time(1853, 4, 1), 1}};
    ChartSeries b;
    b.name = "Beta";
    // Day 28 is the last of the month in a 336-day year, so this time must still be read as
    // December 1853 and not as the next January.
    b.points = {{-12.346, report_time(1853, 12, 28), 0}};
    EXPECT_EQ(write_reports_csv(ReportMetric::Revenue, std::vector<ChartSeries>{a, b}),
              "year,month,company,metric,value,year_to_date\n"
              "1852,1,\"'=Alpha, Inc.\",Revenue,400,0\n"
              "1853,4,\"'=Alpha, Inc.\",Revenue,300,1\n"
              "1853,12,Beta,Revenue,-12,0\n");
    // The metric alone sets the decimals: the same -12.346 is -12 as revenue and -12.35 as a share
    // price.
    EXPECT_EQ(write_reports_csv(ReportMetric::SharePrice, std::vector<ChartSeries>{b}),
              "year,month,company,metric,value,year_to_date\n"
              "1853,12,Beta,Share Price,-12.35,0\n");
    EXPECT_EQ(write_reports_csv(ReportMetric::WeightedReturn, {}),
              "year,month,company,metric,value,year_to_date\n");
}

TEST(ReportsCsv, TheIncomeStatementOverItsYears) {
    CompanySummary s;
    s.name = "A & B, Ltd.";
    s.lifetime[0] = 1000.4;
    s.lifetime[5] = -200;
    s.this_year[1] = 50.5;
    CompanyYearFigures y1852, y1851;
    y1852.year = 1852;
    y1852.ledger[0] = 300;
    y1851.year = 1851;
    // Index 12 is the last expense category. Its label, Miscellaneous, is also that of a revenue
    // row, so the -7 must turn up in the second of the two and not in the first.
    y1851.ledger[12] = -7;
    s.years = {y1852, y1851};
    const std::string n = "\"A & B, Ltd.\"";
    std::string want = "company,category,lifetime,year_to_date,1852,1851\n";
    want += n + ",Passengers,1000,0,300,0\n";
    want += n + ",Freight,0,51,0,0\n";
    for (const char* c : {"Station", "Industry Profits", "Miscellaneous"})
        want += n + "," + c + ",0,0,0,0\n";
    want += n + ",Revenue,1000,51,300,0\n";
    want += n + ",Track Maintenance,-200,0,0,0\n";
    for (const char* c :
         {"Engine Maintenance", "Car Maintenance", "Fuel", "Interest", "Overhead", "Salaries"})
        want += n + "," + c + ",0,0,0,0\n";
    want += n + ",Miscellaneous,0,0,0,-7\n";
    want += n + ",Expenses,-200,0,0,-7\n";
    // Expenses are stored negative, so profit is a plain sum: 1000.4 - 200 = 800.4, printed as
    // 800.
    want += n + ",Profit,800,51,300,-7\n";
    EXPECT_EQ(income_statement_csv(s, INCOME_CATEGORY_LABELS), want);

    // Founded this year: the four fixed fields alone, on every line.
    CompanySummary fresh;
    fresh.name = "New";
    const std::string text = income_statement_csv(fresh, INCOME_CATEGORY_LABELS);
    EXPECT_TRUE(text.starts_with("company,category,lifetime,year_to_date\nNew,Passengers,0,0\n"))
        << text;
    // The header, five revenue and eight expense categories and three totals make 17 lines. Three
    // commas on each show that no year column was added.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17);
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 17 * 3);
}

TEST(ReportsCsv, StationAndTrainRankings) {
    StationVolumeRow mill;
    mill.station_name = "Mill \"Ford\"";
    mill.owner_name = "Coast & Western";
    mill.lots_moved = 12;
    mill.lots_generated = 3;
    StationVolumeRow home;
    home.station_name = "@home";
    home.owner_name = "Valley";
    EXPECT_EQ(stations_csv(std::vector<StationVolumeRow>{mill, home}),
              "rank,station,owner,lots_moved,lots_generated\n"
              "1,\"Mill \"\"Ford\"\"\",Coast & Western,12,3\n"
              "2,'@home,Valley,0,0\n");
    TrainReportRow flyer;
    flyer.train_name = "Flyer";
    flyer.company_name = "Valley";
    flyer.engine_name = "4-4-0";
    flyer.this_year = 1200;
    flyer.last_year = -50;
    TrainReportRow odd;
    odd.train_name = "-x";
    odd.lifetime = 9;
    // A revenue that was not set leaves its field blank, which tells it apart from a real 0, and
    // the commas stay so that the columns line up. The engine 4-4-0 starts with a digit and needs
    // no guard, and -50 is a number and keeps its sign.
    EXPECT_EQ(trains_csv(std::vector<TrainReportRow>{flyer, odd}),
              "rank,train,company,engine,this_year,last_year,lifetime\n"
              "1,Flyer,Valley,4-4-0,1200,-50,\n"
              "2,'-x,,,,,9\n");
    EXPECT_EQ(stations_csv({}), "rank,station,owner,lots_moved,lots_generated\n");
}

}  // namespace
}  // namespace kelbo::game
