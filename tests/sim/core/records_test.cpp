// The record layouts and their views: each kind's size, and what a read and
// a write at a record's last byte and one past it do, in a full record and in
// one a byte short.

#include <gtest/gtest.h>
#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/cargo/link_record.hpp"
#include "sim/cargo/lot_record.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/map/struct_record.hpp"
#include "sim/scenario/rules/event_record.hpp"
#include "sim/towns/place_record.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/anim_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trains/train_stop.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::RecordFaults;

constexpr std::uint8_t FILL = 0x5A;

// Writes 7 to the last byte and 9 one past it and reads both back, in a full
// record and in one a byte short; returns the kind's size.
template <typename Layout>
std::size_t edges() {
    const Field<Layout, std::uint8_t> last{Layout::size - 1};
    const Field<Layout, std::uint8_t> past{Layout::size};
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "short record" : "full record");
        Bytes bytes(Layout::size - (damaged ? 1 : 0), FILL);
        RecordFaults faults;
        const RecordSpan<Layout> r(bytes, faults);
        r.set(last, 7);
        r.set(past, 9);
        EXPECT_EQ(r.get(last), damaged ? 0 : 7);
        EXPECT_EQ(r.get(past), 0);
        Bytes want(bytes.size(), FILL);
        if (!damaged) want.back() = 7;
        EXPECT_EQ(bytes, want);
        EXPECT_EQ(faults.reads, damaged ? 2u : 1u);
        EXPECT_EQ(faults.writes, damaged ? 2u : 1u);
        // A wider field that straddles the end is not read in part.
        const Field<Layout, std::int32_t> straddle{bytes.size() - 2};
        EXPECT_FALSE(r.has(straddle));
        EXPECT_EQ(r.view().get(straddle), 0);
        EXPECT_EQ(faults.reads, damaged ? 3u : 2u);
    }
    return Layout::size;
}

TEST(RecordLayouts, SizesAndEdgesOfEveryKind) {
    struct Case {
        const char* kind;
        std::size_t size;
        std::size_t (*check)();
    };
    const Case cases[] = {
        {"station", 1223, edges<StationRecord>},
        {"building", 159, edges<IndustryRecord>},
        {"link", 14, edges<LinkRecord>},
        {"lot", 21, edges<LotRecord>},
        {"place", 180, edges<PlaceRecord>},
        {"train", 333, edges<TrainRecord>},
        {"train stop", 14, edges<TrainStop>},
        {"car", 80, edges<CarRecord>},
        {"anim", 35, edges<AnimRecord>},
        {"track", 36, edges<TrackRecord>},
        {"tile object", 7, edges<StructRecord>},
        {"saved tile", 7, edges<SavedTileRecord>},
        {"person", 1398, edges<PersonRecord>},
        {"company", 20102, edges<CompanyRecord>},
        {"territory", 788, edges<TerritoryRecord>},
        {"rule", 866, edges<EventRecord>},
        {"header", 35412, edges<formats::HeaderBlock>},
        {"state", 14964, edges<formats::StateBlock>},
        {"trailer", 182, edges<formats::TrailerBlock>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.check(), c.size);
    }
}

TEST(RecordLayouts, MapRecordsCountTheirFaultsInTheMap) {
    formats::Map m;
    auto& pool = m.pool(StationRecord::pool);
    pool.records = {{Bytes(20, 0), 1}, {Bytes(StationRecord::size, 0), 2}};
    const formats::Map before = m;

    // The short station: its owner lies past the end.
    const auto s = find_record_mut<StationRecord>(m, 1);
    ASSERT_TRUE(s.has_value());
    s->set(StationRecord::station_x, -3);
    s->set(StationRecord::owner, 4);
    EXPECT_EQ(s->get(StationRecord::owner), 0);
    EXPECT_EQ(find_record<StationRecord>(m, 1)->get(StationRecord::station_x), -3);
    // A run past the end is cut there.
    EXPECT_TRUE(s->run(StationRecord::name).empty());
    EXPECT_EQ(m.record_faults.reads, 2u);
    EXPECT_EQ(m.record_faults.writes, 1u);
    // `has` asks without counting; the full record has every field.
    EXPECT_FALSE(s->has(StationRecord::owner));
    EXPECT_TRUE(find_record<StationRecord>(m, 2)->has(StationRecord::dropped_head));
    // `get_or_zero` reads the field where there is one and 0 past the end,
    // neither counted.
    EXPECT_EQ(s->get_or_zero(StationRecord::owner), 0);
    EXPECT_EQ(s->get_or_zero(StationRecord::station_x), -3);
    EXPECT_EQ(find_record<StationRecord>(m, 1)->get_or_zero(StationRecord::owner), 0);
    EXPECT_EQ(m.record_faults.reads, 2u);

    // No record for id 0, a negative id or a free slot.
    EXPECT_FALSE(find_record<StationRecord>(m, 0).has_value());
    EXPECT_FALSE(find_record<StationRecord>(m, -1).has_value());
    EXPECT_FALSE(find_record<StationRecord>(m, 3).has_value());

    // The counters are diagnostics: they never make two Maps differ.
    formats::Map same = before;
    find_record_mut<StationRecord>(same, 1)->set(StationRecord::station_x, -3);
    EXPECT_EQ(same.record_faults.reads + same.record_faults.writes, 0u);
    EXPECT_EQ(m, same);
}

}  // namespace
}  // namespace kelbo::sim
