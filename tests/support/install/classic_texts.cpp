// The texts of the synthetic default2.lng beside the engine names: what the
// construction, fleet, report, finance and information screens ask for by
// number, the names of the cargos, terrains, places, station buildings and
// building types, the engines' figure words, the managers and the personas.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/install/classic_tables.hpp"

namespace kelbo::support {

namespace {

// Pairs a text number with its words. The views point at string literals, which live as long as
// the program, so the table owns no memory.
struct Text {
    // Sixteen bits hold every number used here, the highest in this table being 3412.
    std::uint16_t number;
    // Copied to the writer as it stands, with its %1 and %2 marks and its line breaks still in it.
    std::string_view text;
};

// The screens' texts by classic number.
constexpr Text SCREEN_TEXTS[] = {
    {19, "Other Investors"},
    // A player without a persona is named by this word and its number.
    {20, "Player"},
    {23, "That action is not allowed in this scenario."},
    {27, "%1 is new chairman of %2!"},
    {31, "Cash"},
    {35, "Expenses"},
    {36, "Profit"},
    {38, "Assets"},
    {40, "Stock Holdings"},
    {41, "Stock"},
    {43, "Price"},
    {45, "Share Value"},
    {56, "Market Overview"},
    {57, "Bonds outstanding"},
    {58, "Year Matures"},
    {59, "Amount"},
    {60, "Interest Rate"},
    {63, "Votes in favor"},
    {64, "Votes against"},
    {103, "Cities"},
    {111, "Finances"},
    {112, "Chairman"},
    {113, "Salary %1/year"},
    {116, "Manager"},
    {117, "Balance Sheet"},
    {118, "Income Statement"},
    {119, "Go ahead and issue the stock?"},
    {120, "Go ahead and buy back the stock?"},
    {121, "Go ahead and issue the bond?"},
    {137, "Cost %1\n(Available %2)"},
    {146, "Start New Company"},
    {151, "Supplies"},
    {152, "Demands"},
    {154, "Cost"},
    {156, "Acceleration"},
    {157, "Fuel"},
    {159, "Price per share:"},
    {160, "Shares Outstanding:"},
    {161, "Total Price:"},
    {163, "Funds Available %1"},
    {168, "%1 takes over %2!"},
    {170, "Annual Report"},
    {178, "Company"},
    {181, "Net Worth"},
    {182, "%1 has declared bankruptcy!"},
    {190, "Industry"},
    {191, "Supply"},
    {192, "Demand"},
    {209, "%1 / year"},
    {216, "Name"},
    {224, "Signing Bonus %1"},
    {242, "Double Track"},
    {243, "Single Track"},
    {267, "Share Price"},
    {276, "The price of the new stock issue would be %1."},
    {278, "You've already issued stock within the last year."},
    {279, "Underwriters offer to issue stock as follows:"},
    {280, "Shares"},
    {281, "Price"},
    {282, "Underwriting Fees"},
    {283, "Total Proceeds"},
    {284, "There are no publicly held shares available."},
    {285, "Brokers are able to locate the following shares on the market:"},
    {286, "Brokerage Fees"},
    {287, "Total Cost"},
    {289, "You have %1 bonds outstanding."},
    {290, "Your credit rating is '%1'; it must be at least '%2'."},
    {291, "Underwriters offer to issue the following bond:"},
    {292, "Amount"},
    {293, "Your company doesn't have enough money."},
    {294, "Dividend Rate"},
    {295, "Total Annual Dividends"},
    {296, "Change Dividend Rate"},
    {297, "You declared bankruptcy in %1.  You may not declare it again until %2."},
    {301, "Next"},
    {303, "Previous"},
    {305, "Buy"},
    {307, "Sell"},
    {321, "Attempt Merger"},
    {337, "You can't lay track if you don't control a company."},
    {341, "Your company doesn't have enough money to build a new station!"},
    {345, "Your company doesn't have enough money to build that!"},
    {346,
     "The adjoining land (on the main map) onto which the station must expand is blocked.  "
     "Try bulldozing it first."},
    {352, "You can't add a train until you have at least 2 stations"},
    {353, "Your company doesn't have enough money to build that!"},
    {354, "Your company doesn't have enough money to purchase another train!"},
    {355, "There are currently no engines available for purchase"},
    {360, "The company does not have enough money."},
    {361, "You don't have enough cash to repay this bond."},
    {364, "You've already tried unsuccessfully to change jobs once in the last year."},
    {386, "Your company doesn't have that much money!"},
    {387, "There are no other companies to merge with!"},
    {388, "Your company has already made one unsuccessful merger attempt recently."},
    {394, "Your company doesn't have enough money to build a new station!"},
    {396, "Your company doesn't have enough money to lay that track!"},
    {421, "Click to toggle whether or not this number is graphed"},
    {427, "Retire"},
    {429, "Replace engine"},
    {441, "Top speed (mph)"},
    {443, "Grade"},
    {451, "OK"},
    {452, "Yes"},
    {453, "No"},
    {454, "Cancel"},
    {458, "Hire"},
    {496, "Managers"},
    {529, "Target Company"},
    {530, "Offer Price"},
    {531, "the shareholder's committee"},
    {535,
     "You can't put a station here!  (It must be on clear ground, next to existing "
     "track.)"},
    {541, "Player Investment"},
    {542, "Outside Investment"},
    {543, "Company Name"},
    {544, "Company Logo:"},
    {545, "Size"},
    {961, "Passengers"},
    {962, "Freight"},
    {963, "Station"},
    {964, "Miscellaneous"},
    {965, "Track Maintenance"},
    {966, "Engine Maintenance"},
    {967, "Car Maintenance"},
    {968, "Fuel"},
    {969, "Interest"},
    {970, "Overhead"},
    {971, "Industry Profits"},
    {972, "Salaries"},
    {973, "Miscellaneous"},
    {974, "Cash"},
    {978, "Trains"},
    {979, "Debt"},
    {980, "Equity (Book Value)"},
    {984, "Revenue"},
    {1005, "Share Price"},
    {1006, "Book Value Per Share"},
    {1007, "Revenue Per Share"},
    {1008, "Earnings Per Share"},
    {1009, "Dividend Per Share"},
    {1010, "5 Year Weighted Return"},
    {1011, "Credit Rating"},
    {1121,
     "You can't bulldoze the track that is a station's primary outlet.  (Try bulldozing "
     "the station first.)"},
    {1122, "You can't bulldoze another company's track."},
    {1123, "You can't bulldoze track if there's a train on it."},
    {1125, "Bulldozing that would result in an illegal track layout."},
    {1126, "Your company doesn't have enough funds to bulldoze that."},
    {1127, "You can't bulldoze a building owned by another company."},
    {1128, "You can't bulldoze a building within another company's station radius."},
    {1853, "Add Station"},
    {1912, "Purchase"},
    {1943, "Bulldoze"},
    {1962, "Lay single track."},
    {1963, "Lay double track."},
    {1964, "Lay ordinary, non-electrified track."},
    {1965, "Lay electrified track, to allow electric trains."},
    {2222, "Train #%1 has suffered a breakdown!"},
    {2223, "Train #%1 has crashed!"},
    {2261, "Purchasing Power"},
    {2266, "You don't have rights to lay track in %1"},
    {2287, "Your company already owns this building."},
    {2288, "This building is not for sale."},
    {2289, "Your company doesn't have enough money to buy this."},
    {2325, "Territory"},
    {2326, "None"},
    {2332, "Owned by no one"},
    {2333, "Profitability"},
    {2334, "Purchase Price"},
    {2335, "Buy"},
    {2337, "Sell"},
    {2340, "Reliability"},
    {2350, "Purchase rights"},
    {2368, "Lifetime"},
    {2369, "Territories"},
    {2370, "The board refuses to let you raise the dividend rate."},
    {2453, "Lay Track"},
    {2502, "Steam"},
    {2503, "Diesel"},
    {2504, "Electric"},
    {2556, "Change the station direction dynamically, to try to best fit nearby track."},
    {2704, "Cost %1\n(Available %2)"},
    {2705, "You can't buy back the last %1 shares."},
    {2709, "Set manager to %1"},
    {2747, "Cars @ %1 tons each"},
    {3412, "The bankruptcy judge won't let you declare bankruptcy."},
};

// The economy's headlines, by economy state.
constexpr std::uint16_t ECONOMY_TEXT = 1215;
// Ordered from worst to best, and the position is the state: state 0 is text 1215, "Depression",
// and state 4 is text 1219, "Boom Times". Reordering the words changes which state each one names.
constexpr std::array<std::string_view, 5> ECONOMY_NAMES{"Depression", "Recession", "Normal Times",
                                                        "Prosperity", "Boom Times"};
// The engine purchase screen's words for the acceleration classes (by
// fives of the row's figure, the days a full change of speed takes) and the
// reliability classes.
constexpr std::uint16_t ACCELERATION_TEXT = 1251, RELIABILITY_TEXT = 2475;
// Runs from best to worst, since a small figure means a quick change of speed: class 0 is text
// 1251, "Excellent", and class 11 is text 1262, "Poor". By the fives above, a figure of 12 falls
// in class 2, "Quick". The declared size must match the list, because a missing word would become
// an empty text rather than a compile error.
constexpr std::array<std::string_view, 12> ACCELERATION_WORDS{
    "Excellent", "Very Quick",    "Quick", "Brisk",     "Good",     "Fair",
    "Average",   "Below Average", "Slow",  "Very Slow", "Sluggish", "Poor"};
// Runs the other way from the acceleration words, worst first: class 0 is text 2475, "Terrible",
// and class 10 is text 2485, "Flawless".
constexpr std::array<std::string_view, 11> RELIABILITY_WORDS{
    "Terrible", "Very Poor", "Poor",      "Below Average", "Average", "Fair",
    "Good",     "Very Good", "Excellent", "Superb",        "Flawless"};
// January is 1441 and December 1452, which ends before the managers' texts start at 1456.
constexpr std::uint16_t MONTH_TEXT = 1441;
// Position 0 is January, so a month counted from 1 must be lowered by one before it is added to
// the base number.
constexpr std::array<std::string_view, 12> MONTHS{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};

// Sections the screens read by index.
constexpr std::uint16_t CARGO_TEXT = 3100, TERRAIN_TEXT = 3150, COMPANY_NAME_TEXT = 3170;
// The two runs lie close together: three kinds fill 1146 to 1148 and five sizes 1152 to 1156. A
// seventh kind would take the number of the first size.
constexpr std::uint16_t PLACE_KIND_TEXT = 1146, PLACE_SIZE_TEXT = 1152;
// The position is the cargo id and must agree with the CARGO_ constants: grain is at 3, logs at
// 12, lumber at 13, coal at 15 and goods at 17. Inserting a name in the middle would shift every
// later cargo. The 44 names take 3100 to 3143, and there is room for 50 before the terrain names
// begin at 3150.
constexpr std::array<std::string_view, 44> CARGO_NAMES{
    "passengers", "mail",       "troops",   "grain",    "livestock",  "produce",   "milk",
    "meat",       "food",       "cotton",   "textiles", "wool",       "logs",      "lumber",
    "paper",      "coal",       "iron ore", "goods",    "steel",      "oil",       "petroleum",
    "chemicals",  "fertilizer", "sugar",    "rubber",   "tires",      "autos",     "aluminum",
    "bauxite",    "cement",     "gravel",   "coffee",   "cattle",     "furniture", "weapons",
    "munitions",  "machinery",  "tools",    "salt",     "copper ore", "copper",    "nitrates",
    "uranium",    "diamonds"};
// Numbered 3150 for "Beach" to 3163 for "Water". Up to 20 names fit before the company names at
// 3170.
constexpr std::array<std::string_view, 14> TERRAIN_NAMES{
    "Beach",  "Meadow", "Pasture", "Farmland",  "Prairie",   "Grassland", "Woodland",
    "Forest", "Scrub",  "Hills",   "Highlands", "Mountains", "Marsh",     "Water"};
// "City" here is a kind of place, text 1146; the same word among the sizes below is a separate
// entry, text 1154.
constexpr std::array<std::string_view, 3> PLACE_KINDS{"City", "Region", "Label"};
// Smallest to largest, so a higher size index is a bigger place.
constexpr std::array<std::string_view, 5> PLACE_SIZES{"Village", "Town", "City", "Large City",
                                                      "Metropolis"};
// Eight names at 3170 to 3177. They are separate from the names that the example companies' own
// records receive.
constexpr std::array<std::string_view, 8> COMPANY_NAMES{
    "Valley Line",      "Northern Pacific Rail", "Lakeshore Railway", "Midland Railroad",
    "Grand Trunk Line", "Prairie Express",       "Coastal Railway",   "Western & Southern"};

// Building type names: 920 + type below 38, 2972 + type from 38 on.
constexpr std::uint16_t building_name_number(std::uint32_t type) {
    // The numbering has a gap in it: type 37 gives 957, while type 38 gives 2972 + 38 = 3010. The
    // lower run thus stops short of the screen texts at 961. The upper run stays below the cargo
    // names at 3100 up to type 127; the highest type named here, 113, gives 3085.
    return static_cast<std::uint16_t>(type < 38 ? 920 + type : 2972 + type);
}
// One name shared by a run of building types, so that the eight directions of a station need a
// single row.
struct BuildingName {
    // Both ends are included; a row for one type repeats it, as 24, 24 does.
    std::uint32_t first, last;
    std::string_view name;
};
// The station rows follow station_type: size 1 with direction 3 is type 11, a "Medium Station".
// The commerce types 98 to 113 are split into two runs of eight, "Shops" and "Market". A type in
// no row, such as 37 or 39, gets no text from this table, so a new building type needs a row here
// as well.
constexpr BuildingName BUILDING_NAMES[] = {
    {0, 7, "Small Station"},  {8, 15, "Medium Station"}, {16, 23, "Large Station"},
    {24, 24, "Lumber Mill"},  {25, 32, "House"},         {33, 36, "Grain Farm"},
    {38, 38, "Textile Mill"}, {52, 52, "Coal Mine"},     {68, 68, "Logging Camp"},
    {90, 97, "Town Hall"},    {98, 105, "Shops"},        {106, 113, "Market"},
};

// The managers and the personas: a name and a line about each.
constexpr std::uint16_t MANAGER_TEXT = 1456, PERSONA_TEXT = 1539;
// Ten first names against nine last names; person_name steps through the two lists at different
// rates.
constexpr std::array<std::string_view, 10> FIRST_NAMES{
    "Amos", "Bertha", "Cyrus", "Delia", "Elias", "Flora", "Gideon", "Hattie", "Isaac", "Jemima"};
// Nine is a multiple of the step of 3 used by person_name, so one salt reaches only three of these
// names.
constexpr std::array<std::string_view, 9> LAST_NAMES{"Whitcomb", "Pryor",    "Langdon",
                                                     "Ashby",    "Merritt",  "Thorne",
                                                     "Calloway", "Drummond", "Fenwick"};

// Builds a repeatable name from a person's number, with the salt shifting the start in both lists.
// Person 1 with salt 0 takes first name 1 and last name 3, "Bertha Ashby". The pairs repeat after
// 30 people, so a name does not identify a person. Salts 0 and 5 reach different last names
// (positions 0, 3, 6 against 5, 8, 2), so no manager shares a full name with a persona; salts that
// differ by a multiple of 3 would lose that.
std::string person_name(std::uint32_t k, std::uint32_t salt) {
    // The modulo keeps each index inside its list for any k, so callers need no upper limit.
    return std::string(FIRST_NAMES[(k + salt) % FIRST_NAMES.size()]) + " " +
           std::string(LAST_NAMES[(3 * k + salt) % LAST_NAMES.size()]);
}

}  // namespace

// Writes the loose screen texts first, then the named sections, then the building, manager and
// persona texts. A section call has to come directly before its own entries, so a new loose text
// belongs above the first section call.
void add_classic_texts(LngWriter& texts) {
    // Some messages stand under two numbers, such as 345 and 353, and both entries are written
    // because a screen asks by number.
    for (const Text& t : SCREEN_TEXTS)
        texts.entry(t.number, t.text);
    // The sum has the type of k, which may be wider than 32 bits, hence the cast here and in the
    // loops like it.
    for (std::size_t k = 0; k < ECONOMY_NAMES.size(); ++k)
        texts.entry(static_cast<std::uint32_t>(ECONOMY_TEXT + k), ECONOMY_NAMES[k]);
    for (std::size_t k = 0; k < ACCELERATION_WORDS.size(); ++k)
        texts.entry(static_cast<std::uint32_t>(ACCELERATION_TEXT + k), ACCELERATION_WORDS[k]);
    for (std::size_t k = 0; k < RELIABILITY_WORDS.size(); ++k)
        texts.entry(static_cast<std::uint32_t>(RELIABILITY_TEXT + k), RELIABILITY_WORDS[k]);
    for (std::size_t k = 0; k < MONTHS.size(); ++k)
        texts.entry(static_cast<std::uint32_t>(MONTH_TEXT + k), MONTHS[k]);

    // A section's entries are consecutive numbers from its first.
    texts.section("STATION_BUILDINGS");
    // Names and descriptions go out in two passes so that each run stays together; a single loop
    // would alternate between 1043 + index and 1076 + index. The number comes from the
    // improvement's own index and not from its place in the table. An index of 33 or more would
    // put a name on a description's number.
    for (const ClassicImprovement& i : CLASSIC_IMPROVEMENTS)
        texts.entry(IMPROVEMENT_NAME_TEXT + i.index, i.name);
    for (const ClassicImprovement& i : CLASSIC_IMPROVEMENTS)
        texts.entry(IMPROVEMENT_DESCRIPTION_TEXT + i.index, i.description);
    texts.section("CARGO_TYPES");
    for (std::size_t k = 0; k < CARGO_NAMES.size(); ++k)
        texts.entry(static_cast<std::uint32_t>(CARGO_TEXT + k), CARGO_NAMES[k]);
    texts.section("TERRAIN_TYPES");
    for (std::size_t k = 0; k < TERRAIN_NAMES.size(); ++k)
        texts.entry(static_cast<std::uint32_t>(TERRAIN_TEXT + k), TERRAIN_NAMES[k]);
    texts.section("CITY_TYPE");
    for (std::size_t k = 0; k < PLACE_KINDS.size(); ++k)
        texts.entry(static_cast<std::uint32_t>(PLACE_KIND_TEXT + k), PLACE_KINDS[k]);
    texts.section("CITY_SIZE");
    for (std::size_t k = 0; k < PLACE_SIZES.size(); ++k)
        texts.entry(static_cast<std::uint32_t>(PLACE_SIZE_TEXT + k), PLACE_SIZES[k]);
    texts.section("TEMP_COMPANY_NAMES");
    for (std::size_t k = 0; k < COMPANY_NAMES.size(); ++k)
        texts.entry(static_cast<std::uint32_t>(COMPANY_NAME_TEXT + k), COMPANY_NAMES[k]);

    // The inner loop includes the last type, so the row 8 to 15 writes eight entries, 928 to 935.
    // These texts and the people below follow without a section call of their own.
    for (const BuildingName& b : BUILDING_NAMES)
        for (std::uint32_t t = b.first; t <= b.last; ++t)
            texts.entry(building_name_number(t), b.name);
    // Each manager takes two numbers, the name on the even one and the line about him or her on
    // the odd one. Manager 39 ends at 1535, before the first persona at 1539.
    for (std::uint32_t m = 0; m < 40; ++m) {
        texts.entry(MANAGER_TEXT + 2 * m, person_name(m, 0));
        // The choice is wrapped in a string because a literal cannot be added to a plain character
        // pointer.
        texts.entry(MANAGER_TEXT + 2 * m + 1,
                    "A manager who has run lines through " +
                        std::string(m % 2 == 0 ? "hill country." : "the plains."));
    }
    // This bound is inclusive, unlike the managers' loop: 41 personas, 0 to 40, take 1539 to 1620.
    for (std::uint32_t p = 0; p <= 40; ++p) {
        texts.entry(PERSONA_TEXT + 2 * p, person_name(p, 5));
        // The trade cycles by three in step with the last name, so every Thorne made the fortune
        // in shipping, every Fenwick in timber and every Langdon in banking.
        texts.entry(PERSONA_TEXT + 2 * p + 1, "A financier who made a fortune in " +
                                                  std::string(p % 3 == 0   ? "shipping"
                                                              : p % 3 == 1 ? "timber"
                                                                           : "banking") +
                                                  " before turning to railroads.");
    }
}

}  // namespace kelbo::support
