#pragma once
// The fields of the 128-byte notice records, kind by kind, named once for
// the readers of `Sim::notices`. Byte 0 of every record is its kind. A name
// or text field is NUL-terminated inside the record.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "formats/record.hpp"
#include "sim/world/notice.hpp"

namespace kelbo::sim {

template <typename Layout>
using NoticeI32 = formats::Field<Layout, std::int32_t>;
template <typename Layout>
using NoticeU8 = formats::Field<Layout, std::uint8_t>;

struct NoticeRecord {
    static constexpr std::size_t size = NOTICE_SIZE;
    static constexpr NoticeU8<NoticeRecord> kind{0};
};

struct RuleMessageNotice {
    static constexpr NoticeU8<RuleMessageNotice> display{1};
    static constexpr NoticeU8<RuleMessageNotice> trigger{2};
    static constexpr NoticeI32<RuleMessageNotice> player{4};
    static constexpr NoticeI32<RuleMessageNotice> company{8};
    static constexpr NoticeI32<RuleMessageNotice> territory{12};
    // The entry of `Sim::scenario_messages`, or 0xFFFFFFFF when the three
    // texts follow from `texts` one after the other.
    static constexpr formats::Field<RuleMessageNotice, std::uint32_t> entry{16};
    static constexpr formats::ByteRun<RuleMessageNotice> texts{20, NOTICE_SIZE - 20};
};
struct ClassicTextNotice {
    static constexpr formats::Field<ClassicTextNotice, std::uint16_t> lng_id{2};
    static constexpr NoticeI32<ClassicTextNotice> year{4};
};
struct EconomyNotice {
    static constexpr NoticeU8<EconomyNotice> old_state{1};
    static constexpr NoticeU8<EconomyNotice> new_state{2};
};
struct NewBuildingNotice {
    static constexpr NoticeU8<NewBuildingNotice> type{1};
    static constexpr NoticeI32<NewBuildingNotice> place{4};
};
struct BonusNotice {
    static constexpr NoticeI32<BonusNotice> place{4};
    static constexpr NoticeI32<BonusNotice> amount{8};
};
// Kinds 5, 7 and 8 (split factor) and 6 (the two places).
struct CompanyNotice {
    static constexpr NoticeI32<CompanyNotice> company{4};
    static constexpr NoticeI32<CompanyNotice> factor{8};
    static constexpr NoticeI32<CompanyNotice> place{8};
    static constexpr NoticeI32<CompanyNotice> second_place{12};
};
// Kinds 9 and 10.
struct VoteNoticeRecord {
    static constexpr NoticeU8<VoteNoticeRecord> succeeded{1};
    static constexpr NoticeI32<VoteNoticeRecord> first{4};
    static constexpr NoticeI32<VoteNoticeRecord> second{8};
    static constexpr NoticeI32<VoteNoticeRecord> offer{12};
    static constexpr formats::ByteRun<VoteNoticeRecord> first_name{16, 32};
    static constexpr formats::ByteRun<VoteNoticeRecord> second_name{48, 32};
    static constexpr NoticeI32<VoteNoticeRecord> public_yes{80};
    static constexpr NoticeI32<VoteNoticeRecord> total_yes{84};
    static constexpr NoticeI32<VoteNoticeRecord> public_no{88};
    static constexpr NoticeI32<VoteNoticeRecord> total_no{92};
    static constexpr formats::Field<VoteNoticeRecord, std::uint32_t> entry{96};
};
struct NewChairmanNotice {
    static constexpr NoticeI32<NewChairmanNotice> company{4};
    static constexpr NoticeI32<NewChairmanNotice> person{8};
    static constexpr formats::ByteRun<NewChairmanNotice> first_name{12, 32};
    static constexpr formats::ByteRun<NewChairmanNotice> second_name{44, 32};
};
struct TakeoverNotice {
    static constexpr NoticeI32<TakeoverNotice> buyer{4};
    static constexpr formats::ByteRun<TakeoverNotice> first_name{8, 32};
    static constexpr formats::ByteRun<TakeoverNotice> second_name{40, 32};
};
// Kinds 13 and 14.
struct MarginNotice {
    static constexpr NoticeU8<MarginNotice> month_or_variant{1};
    static constexpr NoticeI32<MarginNotice> person{4};
    static constexpr NoticeI32<MarginNotice> company{8};
    static constexpr NoticeI32<MarginNotice> shares{12};
    static constexpr formats::ByteRun<MarginNotice> company_name{16, NOTICE_SIZE - 16};
};
// Kinds 15 and 16.
struct DividendNotice {
    static constexpr NoticeI32<DividendNotice> company{4};
    static constexpr formats::Field<DividendNotice, float> dividend{8};
};
struct ArrivalNotice {
    static constexpr NoticeU8<ArrivalNotice> speed_record{1};
    static constexpr NoticeI32<ArrivalNotice> train{4};
    static constexpr NoticeI32<ArrivalNotice> company{8};
    static constexpr NoticeI32<ArrivalNotice> other_station{12};
    static constexpr NoticeI32<ArrivalNotice> station{16};
    static constexpr NoticeI32<ArrivalNotice> revenue{20};
    static constexpr NoticeI32<ArrivalNotice> speed{24};
};
// Kinds 18 to 20; a robbery names its robber from `robber`.
struct TrainIncidentNotice {
    static constexpr NoticeI32<TrainIncidentNotice> train{4};
    static constexpr NoticeI32<TrainIncidentNotice> company{8};
    static constexpr NoticeI32<TrainIncidentNotice> number{12};
    static constexpr formats::ByteRun<TrainIncidentNotice> robber{16, NOTICE_SIZE - 16};
};
struct CaptureNotice {
    static constexpr formats::ByteRun<CaptureNotice> robber{8, NOTICE_SIZE - 8};
};

// Writing a notice. Every field lies inside the 128 bytes, so the views
// below never count a fault.
template <typename Layout, typename T>
void notice_set(Notice& notice, formats::Field<Layout, T> f, std::type_identity_t<T> value) {
    formats::RecordFaults faults;
    formats::RecordSpan<Layout>(notice.bytes, faults).set(f, value);
}
inline Notice notice_of_kind(std::uint8_t kind) {
    Notice notice;
    notice_set(notice, NoticeRecord::kind, kind);
    return notice;
}
// A text field: as much of `text` as keeps the run's last byte the NUL of
// the zeroed record.
template <typename Layout>
void notice_put_text(Notice& notice, formats::ByteRun<Layout> run, std::string_view text) {
    formats::RecordFaults faults;
    const auto out = formats::RecordSpan<Layout>(notice.bytes, faults).run_mut(run);
    if (out.empty()) return;
    std::copy_n(text.begin(), std::min(text.size(), out.size() - 1), out.begin());
}

}  // namespace kelbo::sim
