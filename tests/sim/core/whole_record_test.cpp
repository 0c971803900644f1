// The view over a record that holds its whole layout: it is refused for a
// record a byte short, and over a whole one every read and write gives what
// the checked view gives, byte for byte, for fields of every width and sign,
// at the record's first and last bytes; a field past the layout's size still
// goes through the checks.

#include <gtest/gtest.h>
#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/core/whole_record.hpp"
#include "sim/trains/car_record.hpp"
#include "sim/trains/train_record.hpp"

namespace kelbo::sim {
namespace {

using formats::Bytes;
using formats::RecordFaults;
using formats::RecordSpan;

// Bytes 0, 1, 2, ... so that every field reads a value of its own.
Bytes counting(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return b;
}

TEST(WholeRecordSpan, IsRefusedForARecordShorterThanItsLayout) {
    RecordFaults faults;
    for (const std::size_t n : {std::size_t{0}, CarRecord::size - 1}) {
        Bytes b(n);
        EXPECT_FALSE(WholeRecordSpan<CarRecord>::of(RecordSpan<CarRecord>(b, faults))) << n;
    }
    for (const std::size_t n : {CarRecord::size, CarRecord::size + 16}) {
        Bytes b(n);
        const auto w = WholeRecordSpan<CarRecord>::of(RecordSpan<CarRecord>(b, faults));
        ASSERT_TRUE(w) << n;
        EXPECT_EQ(w->size(), n);
    }
}

// Reads `f` through both views, then writes `value` through each into its
// own copy: the reads and the resulting bytes must agree.
template <typename Layout, typename T>
void same_as_checked(formats::Field<Layout, T> f, T value) {
    RecordFaults faults;
    Bytes a = counting(Layout::size);
    Bytes b = a;
    const RecordSpan<Layout> checked(a, faults);
    const auto whole = WholeRecordSpan<Layout>::of(RecordSpan<Layout>(b, faults));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->get(f), checked.get(f)) << f.at;
    EXPECT_TRUE(whole->has(f));
    checked.set(f, value);
    whole->set(f, value);
    EXPECT_EQ(a, b) << f.at;
    EXPECT_EQ(whole->get(f), value) << f.at;
    EXPECT_EQ(faults.reads, 0u);
    EXPECT_EQ(faults.writes, 0u);
}

TEST(WholeRecordSpan, ReadsAndWritesAsTheCheckedViewDoes) {
    same_as_checked(CarRecord::prev_car, std::int16_t{-2});
    same_as_checked(CarRecord::car_type, std::uint8_t{174});
    same_as_checked(CarRecord::tile_x, std::int16_t{511});
    same_as_checked(CarRecord::position, std::int32_t{-0x12345});
    same_as_checked(CarRecord::anim_frame_a, std::uint16_t{0xFFFE});
    same_as_checked(CarRecord::byte_78, std::uint8_t{0x80});
    // The record's last byte.
    same_as_checked(formats::Field<CarRecord, std::uint8_t>{CarRecord::size - 1}, std::uint8_t{7});
    same_as_checked(formats::Field<CarRecord, std::int32_t>{CarRecord::size - 4}, std::int32_t{-1});
    same_as_checked(TrainRecord::head_car, std::int32_t{1234});
    same_as_checked(TrainRecord::condition_b, 37.25f);
    same_as_checked(formats::Field<TrainRecord, std::uint8_t>{TrainRecord::size - 1},
                    std::uint8_t{0xA5});
}

// A layout with a field past its size, as a kind grown in a later layout.
struct GrownLayout {
    static constexpr std::size_t size = 8;
    static constexpr formats::Field<GrownLayout, std::int32_t> inside{4};
    static constexpr formats::Field<GrownLayout, std::int32_t> beyond{8};
};

TEST(WholeRecordSpan, AFieldPastTheLayoutIsStillChecked) {
    RecordFaults faults;
    Bytes b = counting(GrownLayout::size);
    const auto w = WholeRecordSpan<GrownLayout>::of(RecordSpan<GrownLayout>(b, faults));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->has(GrownLayout::beyond));
    EXPECT_EQ(w->get(GrownLayout::beyond), 0);
    w->set(GrownLayout::beyond, 5);
    EXPECT_EQ(b, counting(GrownLayout::size));
    EXPECT_EQ(faults.reads, 1u);
    EXPECT_EQ(faults.writes, 1u);
    // A longer record holds it, and the view reads it as the checked one.
    Bytes longer = counting(12);
    const auto l = WholeRecordSpan<GrownLayout>::of(RecordSpan<GrownLayout>(longer, faults));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->get(GrownLayout::beyond),
              RecordSpan<GrownLayout>(longer, faults).get(GrownLayout::beyond));
    EXPECT_EQ(l->get(GrownLayout::inside),
              RecordSpan<GrownLayout>(longer, faults).get(GrownLayout::inside));
}

}  // namespace
}  // namespace kelbo::sim
