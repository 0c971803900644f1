// The notices of the simulation read from their 128-byte records, with the
// side lists beside the notice list, and the map tile of each event.
#include <algorithm>

#include "game/state/dialogs/notices/notice.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/scenario/rules/rule_effects.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/world/notice_layout.hpp"

namespace kelbo::game {
namespace {

// The bytes of a run up to its first NUL, as written.
std::string decode_run_text(formats::ByteView bytes) {
    // With no NUL in the run, find returns the end and the whole run becomes the text, so a field
    // filled to its last byte needs no terminator. An empty run gives an empty string.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

template <typename Layout>
std::string decode_name_at(const sim::Notice& record, formats::ByteRun<Layout> run) {
    formats::RecordFaults faults;
    return decode_run_text(formats::RecordView<Layout>(record.bytes, faults).run(run));
}

// The faults object comes from the caller by reference, so it outlives the view that is handed
// back; a local one here would be gone on return.
template <typename Layout>
formats::RecordView<Layout> decode_view_of(const sim::Notice& record,
                                           formats::RecordFaults& faults) {
    return formats::RecordView<Layout>(record.bytes, faults);
}

// An empty name becomes nullopt. The robber fields rely on this: the pop-up and its wording with a
// name are chosen by whether the optional holds a value.
std::optional<std::string> decode_optional_name(std::string name) {
    if (name.empty()) return std::nullopt;
    return name;
}

// The texts come from one of two places, chosen by the entry field: an index into the scenario
// message list, or the marker that says they are packed into the record itself. Display and
// trigger are read from the record in both cases.
notice::RuleMessage decode_rule_message(const sim::Sim& sim, const sim::Notice& record) {
    using L = sim::RuleMessageNotice;
    formats::RecordFaults faults;
    const auto v = decode_view_of<L>(record, faults);
    notice::RuleMessage m;
    m.display = v.get(L::display);
    m.trigger = v.get(L::trigger);
    const std::uint32_t entry = v.get(L::entry);
    if (entry != sim::NOTICE_MESSAGE_INLINE) {
        // The side list must still hold the messages raised with this record. An index past its
        // end leaves the three texts empty, while display and trigger stay set.
        if (entry < sim.scenario_messages.size()) {
            const sim::ScenarioMessage& s = sim.scenario_messages[entry];
            m.text = s.text;
            m.text2 = s.text2;
            m.text3 = s.text3;
        }
        // Returns even when the index was past the list, because without the inline marker the
        // texts area is not taken as text.
        return m;
    }
    // Three texts lie one after another, each ended by a NUL. From "Hi", NUL, "Yes", NUL, "No",
    // NUL the loop reads "Hi" and drops 3 bytes, reads "Yes" and drops 4, then reads "No".
    formats::ByteView rest = v.run(L::texts);
    for (std::string* t : {&m.text, &m.text2, &m.text3}) {
        *t = decode_run_text(rest);
        // The extra byte steps over the NUL. The minimum covers a text that runs to the end
        // without one: 5 bytes of "Hello" would ask to drop 6, so 5 are dropped and the texts
        // after it come out empty.
        rest = rest.subspan(std::min(rest.size(), t->size() + 1));
    }
    return m;
}

// The total is taken over as given and not summed from the listed votes, so the rows and the
// figures come from the same tally entry but are not checked against each other.
notice::VoteSide decode_vote_side(const std::vector<sim::VoteShares>& votes, std::int32_t others,
                                  std::int32_t total) {
    notice::VoteSide side{{}, others, total};
    for (const sim::VoteShares& v : votes)
        side.votes.emplace_back(v.person, v.shares);
    return side;
}

// Both names and both sides: from the side entry the record names, else
// the record's own names and totals.
template <typename Vote>
Vote decode_vote(const sim::Sim& sim, const sim::Notice& record) {
    using L = sim::VoteNoticeRecord;
    formats::RecordFaults faults;
    const auto v = decode_view_of<L>(record, faults);
    Vote vote;
    vote.succeeded = v.get(L::succeeded) != 0;
    // Vote types without an amount member skip this line at compile time, which lets one template
    // serve both the merger and the chairmanship vote.
    if constexpr (requires { vote.amount; }) vote.amount = v.get(L::offer);
    const std::uint32_t entry = v.get(L::entry);
    // Unlike a rule message, an index past the list is not the end here: the code falls through to
    // the names and totals in the record.
    if (entry < sim.vote_notices.size()) {
        const sim::VoteNotice& e = sim.vote_notices[entry];
        vote.first_name = e.first_name;
        vote.second_name = e.second_name;
        vote.in_favour = decode_vote_side(e.tally.yes_votes, e.tally.public_yes, e.tally.total_yes);
        vote.against = decode_vote_side(e.tally.no_votes, e.tally.public_no, e.tally.total_no);
        return vote;
    }
    vote.first_name = decode_name_at(record, L::first_name);
    vote.second_name = decode_name_at(record, L::second_name);
    // The record carries the public and total figures but no votes by person, so the list of votes
    // stays empty on both sides.
    vote.in_favour = {{}, v.get(L::public_yes), v.get(L::total_yes)};
    vote.against = {{}, v.get(L::public_no), v.get(L::total_no)};
    return vote;
}

// Shared by breakdown, crash and robbery, whose types all have these three fields. What a kind has
// beyond them, such as the robber's name, is filled in by the caller.
template <typename Incident>
Incident decode_incident(const sim::Notice& record) {
    using L = sim::TrainIncidentNotice;
    formats::RecordFaults faults;
    const auto v = decode_view_of<L>(record, faults);
    Incident n;
    n.train = v.get(L::train);
    n.company = v.get(L::company);
    n.train_number = v.get(L::number);
    return n;
}

using DecodeTile = std::pair<std::int32_t, std::int32_t>;

// The coordinates come in as 64-bit values, so a tile read as unsigned 32-bit keeps its size and a
// signed one keeps its sign. The range test goes before the casts, which makes the narrowing
// lossless. On a map 100 wide, x = 99 passes and x = 100 gives nullopt.
std::optional<DecodeTile> decode_on_map(const sim::Sim& sim, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= sim.map.width || y >= sim.map.height) return std::nullopt;
    return DecodeTile{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

// A train is placed where its head car stands, so two records must be found: the train, then the
// car it names. If either is missing, or the car's tile is off the map, there is no location.
std::optional<DecodeTile> decode_train_tile(const sim::Sim& sim, std::int32_t train) {
    const auto t = sim::find_record<sim::TrainRecord>(sim.map, train);
    if (!t) return std::nullopt;
    const auto car = sim::find_record<sim::CarRecord>(sim.map, t->get(sim::TrainRecord::head_car));
    if (!car) return std::nullopt;
    return decode_on_map(sim, car->get(sim::CarRecord::tile_x), car->get(sim::CarRecord::tile_y));
}

std::optional<DecodeTile> decode_station_tile(const sim::Sim& sim, std::int32_t station) {
    const auto s = sim::find_record<sim::StationRecord>(sim.map, station);
    if (!s) return std::nullopt;
    // The station record's tile is unsigned: a negative i32 is far off the map.
    return decode_on_map(sim, static_cast<std::uint32_t>(s->get(sim::StationRecord::station_x)),
                         static_cast<std::uint32_t>(s->get(sim::StationRecord::station_y)));
}

// The coordinates go on as they are, without the unsigned cast that stations need; decode_on_map
// turns away whatever lies outside the map.
std::optional<DecodeTile> decode_place_tile(const sim::Sim& sim, std::int32_t place) {
    const auto p = sim::find_record<sim::PlaceRecord>(sim.map, place);
    if (!p) return std::nullopt;
    return decode_on_map(sim, p->get_or_zero(sim::PlaceRecord::x),
                         p->get_or_zero(sim::PlaceRecord::y));
}

}  // namespace

// The range check must come before the table lookup, since the kind is a raw byte. drain_notices
// dereferences the result without a test, so a kind that decode_notice accepts must also have its
// entry in the category table.
std::optional<NoticeCategory> notice_category(std::uint8_t kind) {
    if (kind >= NOTICE_KIND_COUNT) return std::nullopt;
    return static_cast<NoticeCategory>(NOTICE_CATEGORY_BY_KIND[kind]);
}

// Decides on the pop-up alone: drain_notices writes the history entry and plays the cue before it
// asks here.
bool notices_option(const Notices& n, NoticeCategory category) {
    switch (category) {
        case NoticeCategory::ScenarioEconomy:
            return n.scenario;
        case NoticeCategory::FinanceStocks:
            return n.finance;
        case NoticeCategory::TownsIndustries:
            return n.towns;
        case NoticeCategory::Competitors:
            return n.competitors;
        case NoticeCategory::Trains:
            return n.trains;
    }
    // Reached just for a value outside the enum, which then counts as switched off.
    return false;
}

std::string_view notice_category_name(NoticeCategory category) {
    switch (category) {
        case NoticeCategory::ScenarioEconomy:
            return "Scenario and economy";
        case NoticeCategory::FinanceStocks:
            return "Finance and stocks";
        case NoticeCategory::TownsIndustries:
            return "Towns and industries";
        case NoticeCategory::Competitors:
            return "Competitors";
        case NoticeCategory::Trains:
            return "Trains";
    }
    return "";
}

// A train's number is its place among the trains of its company in pool order, counted from 1, and
// is worked out anew on each call. With ids 4, 7 and 9 where 7 belongs to another company, train 9
// passes 4, skips 7 and gets number 2. The cost grows with the size of the pool.
std::int32_t train_number_of(const sim::Sim& sim, std::int32_t train) {
    const auto me = sim::find_record<sim::TrainRecord>(sim.map, train);
    // Numbers start at 1, so 0 marks a train that has no record.
    if (!me) return 0;
    const std::int32_t company = me->get(sim::TrainRecord::company);
    std::int32_t number = 1;
    for (const std::uint64_t id : sim::pool_ids(sim.map.pool(sim::TrainRecord::pool))) {
        // Stops before the train itself is counted; the starting value of 1 already stands for it.
        if (id == static_cast<std::uint64_t>(train)) break;
        const auto t = sim::find_record<sim::TrainRecord>(sim.map, id);
        if (t && t->get(sim::TrainRecord::company) == company) ++number;
    }
    return number;
}

// The kind byte picks the layout through which the same bytes are then read. Votes and rule
// messages also look into the side lists of the Sim, so those must be in place during the call. A
// new kind needs a case here, a category, and a branch in the visitors if it has a location, an
// addressee or a pop-up.
std::optional<Notice> decode_notice(const sim::Sim& sim, const sim::Notice& record) {
    formats::RecordFaults faults;
    const std::uint8_t kind =
        decode_view_of<sim::NoticeRecord>(record, faults).get(sim::NoticeRecord::kind);
    using C = sim::CompanyNotice;
    // Built for any kind, but read just in the cases from 5 to 8, which share the company layout.
    const auto company = decode_view_of<C>(record, faults);
    switch (kind) {
        case 0:
            return Notice{decode_rule_message(sim, record)};
        case 1:
            return Notice{notice::ClassicText{decode_view_of<sim::ClassicTextNotice>(record, faults)
                                                  .get(sim::ClassicTextNotice::lng_id)}};
        case 2:
            return Notice{notice::EconomyChange{decode_view_of<sim::EconomyNotice>(record, faults)
                                                    .get(sim::EconomyNotice::new_state)}};
        case 3: {
            const auto v = decode_view_of<sim::NewBuildingNotice>(record, faults);
            return Notice{notice::NewBuildingType{v.get(sim::NewBuildingNotice::type),
                                                  v.get(sim::NewBuildingNotice::place)}};
        }
        case 4: {
            const auto v = decode_view_of<sim::BonusNotice>(record, faults);
            return Notice{notice::BonusOffer{v.get(sim::BonusNotice::place),
                                             v.get(sim::BonusNotice::amount)}};
        }
        case 5:
            return Notice{notice::CompanyStarted{company.get(C::company)}};
        case 6:
            return Notice{notice::Connection{company.get(C::company), company.get(C::place),
                                             company.get(C::second_place)}};
        case 7:
            return Notice{notice::Bankruptcy{company.get(C::company)}};
        case 8:
            return Notice{notice::StockSplit{company.get(C::company), company.get(C::factor)}};
        case 9:
            return Notice{decode_vote<notice::MergerVote>(sim, record)};
        case 10:
            return Notice{decode_vote<notice::ChairmanshipVote>(sim, record)};
        case 11:
            return Notice{
                notice::NewChairman{decode_name_at(record, sim::NewChairmanNotice::first_name),
                                    decode_name_at(record, sim::NewChairmanNotice::second_name)}};
        case 12:
            return Notice{
                notice::Takeover{decode_name_at(record, sim::TakeoverNotice::first_name),
                                 decode_name_at(record, sim::TakeoverNotice::second_name)}};
        case 13: {
            using L = sim::MarginNotice;
            const auto v = decode_view_of<L>(record, faults);
            // The field is shared with the action notice, where it is kept whole as a variant.
            // Here it is a month counted from 0, so a value of 14 wraps to 2, and the result fits
            // the byte it is cast to.
            return Notice{notice::MarginCallWarning{
                static_cast<std::uint8_t>(v.get(L::month_or_variant) % 12), v.get(L::person)}};
        }
        case 14: {
            using L = sim::MarginNotice;
            const auto v = decode_view_of<L>(record, faults);
            return Notice{notice::MarginCallAction{v.get(L::month_or_variant), v.get(L::person),
                                                   v.get(L::shares),
                                                   decode_name_at(record, L::company_name)}};
        }
        case 15:
            return Notice{
                notice::DividendSuspended{decode_view_of<sim::DividendNotice>(record, faults)
                                              .get(sim::DividendNotice::company)}};
        case 16: {
            const auto v = decode_view_of<sim::DividendNotice>(record, faults);
            return Notice{notice::DividendCut{v.get(sim::DividendNotice::company),
                                              v.get(sim::DividendNotice::dividend)}};
        }
        case 17: {
            using L = sim::ArrivalNotice;
            const auto v = decode_view_of<L>(record, faults);
            // The train number is counted from the pool at decoding time, whereas the incident
            // notices carry theirs in the record. A train that is gone by now therefore gets
            // number 0 here.
            return Notice{notice::TrainArrival{
                v.get(L::speed_record) != 0, train_number_of(sim, v.get(L::train)),
                v.get(L::other_station), v.get(L::station), v.get(L::revenue), v.get(L::speed),
                v.get(L::train)}};
        }
        case 18:
            return Notice{decode_incident<notice::TrainBreakdown>(record)};
        case 19:
            return Notice{decode_incident<notice::TrainCrash>(record)};
        case 20: {
            // Not const, because the robber is added after the shared fields and the whole is then
            // moved into the notice.
            auto n = decode_incident<notice::TrainRobbery>(record);
            n.robber =
                decode_optional_name(decode_name_at(record, sim::TrainIncidentNotice::robber));
            return Notice{std::move(n)};
        }
        case 21:
            return Notice{notice::RobbersCaptured{
                decode_optional_name(decode_name_at(record, sim::CaptureNotice::robber))}};
        // An unknown kind yields nothing, and the drain then passes over the record without a
        // history entry, cue or pop-up.
        default:
            return std::nullopt;
    }
}

// Looks the tile up in the Sim as it is now, not as it was when the notice was raised: a train
// that has moved on since is found at its present place.
std::optional<DecodeTile> notice_location(const sim::Sim& sim, const Notice& n) {
    return std::visit(
        [&](const auto& f) -> std::optional<DecodeTile> {
            using T = std::decay_t<decltype(f)>;
            // Testing for the base class covers each incident type derived from it, so the branch
            // needs no change when one is added.
            if constexpr (std::is_base_of_v<notice::TrainIncident, T>) {
                return decode_train_tile(sim, f.train);
            } else if constexpr (std::is_same_v<T, notice::TrainArrival>) {
                // Ids below 1 mean no station. The station itself is preferred, then the other
                // one; with station 0 and other station 5 the location is that of 5, and with both
                // at 0 there is none.
                const std::int32_t station = f.station >= 1 ? f.station : f.other_station;
                return station >= 1 ? decode_station_tile(sim, station) : std::nullopt;
            } else if constexpr (std::is_same_v<T, notice::NewBuildingType> ||
                                 std::is_same_v<T, notice::BonusOffer>) {
                return decode_place_tile(sim, f.place);
            } else if constexpr (std::is_same_v<T, notice::Connection>) {
                // Takes the second place when the first id is below 1. If that is unset too, the
                // record lookup decides.
                return decode_place_tile(sim, f.place >= 1 ? f.place : f.second_place);
            } else {
                return std::nullopt;
            }
        },
        n.fields);
}

// Tells whom a notice concerns: the flag is true for a person's id and false for a company's. Ids
// of the two sorts can be equal, so the flag has to be read along with the id.
std::optional<NoticeAddressee> notice_addressee(const sim::Sim& sim, const Notice& n) {
    return std::visit(
        [&](const auto& f) -> std::optional<NoticeAddressee> {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, notice::TrainArrival>) {
                const auto train = sim::find_record<sim::TrainRecord>(sim.map, f.train);
                // The arrival notice names no company, so it is taken from the train. If the train
                // is gone the id is 0, which drain_for_this_seat matches with no seat.
                return NoticeAddressee{false, train ? train->get(sim::TrainRecord::company) : 0};
            } else if constexpr (std::is_base_of_v<notice::TrainIncident, T> ||
                                 std::is_same_v<T, notice::DividendSuspended> ||
                                 std::is_same_v<T, notice::DividendCut>) {
                return NoticeAddressee{false, f.company};
            } else if constexpr (std::is_same_v<T, notice::MarginCallWarning> ||
                                 std::is_same_v<T, notice::MarginCallAction>) {
                return NoticeAddressee{true, f.person};
            } else {
                // No addressee means world news, which is shown at each seat.
                return std::nullopt;
            }
        },
        n.fields);
}

}  // namespace kelbo::game
