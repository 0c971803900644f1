#pragma once
// A notice of the simulation as the in-game window reads it: one tagged
// record per kind, decoded from the 128-byte record of `Sim::notices` and
// the side lists beside it, and the category of each kind.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "game/settings/config.hpp"
#include "sim/world/world.hpp"

namespace kelbo::game {

// The five categories of notices: the Notices option that gates a pop-up
// and the tab of the event history.
enum class NoticeCategory : std::uint8_t {
    ScenarioEconomy = 0,
    FinanceStocks = 1,
    TownsIndustries = 2,
    Competitors = 3,
    Trains = 4,
};

inline constexpr std::size_t NOTICE_KIND_COUNT = 22;
inline constexpr std::array<std::uint8_t, NOTICE_KIND_COUNT> NOTICE_CATEGORY_BY_KIND = {
    0, 0, 0, 2, 2, 3, 3, 3, 1, 3, 3, 3, 3, 1, 1, 1, 1, 4, 4, 4, 4, 0};

// The category of a kind 0 to 21; none for any other.
std::optional<NoticeCategory> notice_category(std::uint8_t kind);
// The Notices option of the category in the settings.
bool notices_option(const Notices& notices, NoticeCategory category);
// The category's display name, untranslated.
std::string_view notice_category_name(NoticeCategory category);

namespace notice {

struct RuleMessage {
    std::string text;
    std::string text2;         // the newspaper's subheadline, or a choice's first label
    std::string text3;         // a choice's second label
    std::uint8_t display = 0;  // 0 message box, 1 newspaper page, 2 choice
    std::uint8_t trigger = 0;  // 6 briefing, 7 status line
    friend bool operator==(const RuleMessage&, const RuleMessage&) = default;
};
struct ClassicText {
    std::uint16_t lng_id = 0;
    friend bool operator==(const ClassicText&, const ClassicText&) = default;
};
struct EconomyChange {
    std::uint8_t state = 0;
    friend bool operator==(const EconomyChange&, const EconomyChange&) = default;
};
struct NewBuildingType {
    std::uint8_t type = 0;
    std::int32_t place = 0;
    friend bool operator==(const NewBuildingType&, const NewBuildingType&) = default;
};
struct BonusOffer {
    std::int32_t place = 0;
    std::int32_t amount = 0;
    friend bool operator==(const BonusOffer&, const BonusOffer&) = default;
};
struct CompanyStarted {
    std::int32_t company = 0;
    friend bool operator==(const CompanyStarted&, const CompanyStarted&) = default;
};
struct Connection {
    std::int32_t company = 0;
    std::int32_t place = 0;
    std::int32_t second_place = 0;
    friend bool operator==(const Connection&, const Connection&) = default;
};
struct Bankruptcy {
    std::int32_t company = 0;
    friend bool operator==(const Bankruptcy&, const Bankruptcy&) = default;
};
struct StockSplit {
    std::int32_t company = 0;
    std::int32_t factor = 0;
    friend bool operator==(const StockSplit&, const StockSplit&) = default;
};
// One side of a vote: each holder (person id, votes), the other investors'
// votes and the side's total.
struct VoteSide {
    std::vector<std::pair<std::int32_t, std::int32_t>> votes;
    std::int32_t others = 0;
    std::int32_t total = 0;
    friend bool operator==(const VoteSide&, const VoteSide&) = default;
};
struct MergerVote {
    bool succeeded = false;
    std::int32_t amount = 0;
    std::string first_name;
    std::string second_name;
    VoteSide in_favour;
    VoteSide against;
    friend bool operator==(const MergerVote&, const MergerVote&) = default;
};
struct ChairmanshipVote {
    bool succeeded = false;
    std::string first_name;
    std::string second_name;
    VoteSide in_favour;
    VoteSide against;
    friend bool operator==(const ChairmanshipVote&, const ChairmanshipVote&) = default;
};
struct NewChairman {
    std::string first_name;
    std::string second_name;
    friend bool operator==(const NewChairman&, const NewChairman&) = default;
};
struct Takeover {
    std::string first_name;
    std::string second_name;
    friend bool operator==(const Takeover&, const Takeover&) = default;
};
struct MarginCallWarning {
    std::uint8_t month = 0;  // 0..11
    std::int32_t person = 0;
    friend bool operator==(const MarginCallWarning&, const MarginCallWarning&) = default;
};
struct MarginCallAction {
    std::uint8_t variant = 0;  // 0 shares sold, 1 bought back, other short squeeze
    std::int32_t person = 0;
    std::int32_t amount = 0;
    std::string company_name;
    friend bool operator==(const MarginCallAction&, const MarginCallAction&) = default;
};
struct DividendSuspended {
    std::int32_t company = 0;
    friend bool operator==(const DividendSuspended&, const DividendSuspended&) = default;
};
struct DividendCut {
    std::int32_t company = 0;
    float dividend = 0;  // per share
    friend bool operator==(const DividendCut&, const DividendCut&) = default;
};
struct TrainArrival {
    bool speed_record = false;
    std::int32_t train_number = 0;
    std::int32_t other_station = 0;
    std::int32_t station = 0;
    std::int32_t revenue = 0;
    std::int32_t speed = 0;  // mph
    std::int32_t train = 0;  // the train's record id
    friend bool operator==(const TrainArrival&, const TrainArrival&) = default;
};
// Breakdowns, crashes and robberies: the train's record id, its company
// and the number the player sees after "Train #".
struct TrainIncident {
    std::int32_t train = 0;
    std::int32_t company = 0;
    std::int32_t train_number = 0;
    friend bool operator==(const TrainIncident&, const TrainIncident&) = default;
};
struct TrainBreakdown : TrainIncident {};
struct TrainCrash : TrainIncident {};
struct TrainRobbery : TrainIncident {
    std::optional<std::string> robber;
    friend bool operator==(const TrainRobbery&, const TrainRobbery&) = default;
};
struct RobbersCaptured {
    std::optional<std::string> robber;
    friend bool operator==(const RobbersCaptured&, const RobbersCaptured&) = default;
};

}  // namespace notice

// The alternatives in kind order: the index is the kind.
using NoticeFields =
    std::variant<notice::RuleMessage, notice::ClassicText, notice::EconomyChange,
                 notice::NewBuildingType, notice::BonusOffer, notice::CompanyStarted,
                 notice::Connection, notice::Bankruptcy, notice::StockSplit, notice::MergerVote,
                 notice::ChairmanshipVote, notice::NewChairman, notice::Takeover,
                 notice::MarginCallWarning, notice::MarginCallAction, notice::DividendSuspended,
                 notice::DividendCut, notice::TrainArrival, notice::TrainBreakdown,
                 notice::TrainCrash, notice::TrainRobbery, notice::RobbersCaptured>;
static_assert(std::variant_size_v<NoticeFields> == NOTICE_KIND_COUNT);

struct Notice {
    NoticeFields fields;
    std::uint8_t kind() const { return static_cast<std::uint8_t>(fields.index()); }
    friend bool operator==(const Notice&, const Notice&) = default;
};

// The notice of a record; none for a kind above 21. A kind-0 record takes
// its texts from the entry of `Sim::scenario_messages` it names, a vote
// record its names and lists from its entry of `Sim::vote_notices` (an
// index past the list keeps the record's own names and totals). Names are
// taken as written.
std::optional<Notice> decode_notice(const sim::Sim& sim, const sim::Notice& record);

// The number after "Train #": 1 plus the company's trains before it in the
// pool.
std::int32_t train_number_of(const sim::Sim& sim, std::int32_t train);

// The map tile of a notice's event, through the train, car, station and
// place records; none when a record is missing or the tile is off the map.
std::optional<std::pair<std::int32_t, std::int32_t>> notice_location(const sim::Sim& sim,
                                                                     const Notice& notice);

// Whom a notice is for: the company it reports on to its owner (the
// dividends, and the arrivals and incidents of its trains), or the person
// (the margin calls); none for the world's news.
struct NoticeAddressee {
    bool person = false;  // the id is a person's, else a company's
    std::int32_t id = 0;
};
std::optional<NoticeAddressee> notice_addressee(const sim::Sim& sim, const Notice& notice);

}  // namespace kelbo::game
