#pragma once
// Finding the records of a kind in a Map and opening views over them. The
// kinds themselves (their pools, sizes and fields) are declared by the
// subsystems that own them, in the `*_record.hpp` headers beside their code;
// formats/record.hpp describes the views and how a field is added.

#include <concepts>
#include <cstdint>
#include <optional>

#include "formats/map/map.hpp"
#include "formats/record.hpp"
#include "sim/core/pool.hpp"

namespace kelbo::sim {

using formats::ByteRun;
using formats::Field;
using formats::FieldRow;
using formats::RecordSpan;
using formats::RecordView;

// The live record `id` of the kind's pool, or none (ids below 1, free slots).
template <typename Layout, std::integral Id>
std::optional<RecordView<Layout>> find_record(const formats::Map& map, Id id) {
    if constexpr (std::is_signed_v<Id>)
        if (id < 1) return std::nullopt;
    const formats::Bytes* b = pool_get(map.pool(Layout::pool), static_cast<std::uint64_t>(id));
    if (!b) return std::nullopt;
    return RecordView<Layout>(*b, map.record_faults);
}

template <typename Layout, std::integral Id>
std::optional<RecordSpan<Layout>> find_record_mut(formats::Map& map, Id id) {
    if constexpr (std::is_signed_v<Id>)
        if (id < 1) return std::nullopt;
    formats::Bytes* b = pool_get_mut(map.pool(Layout::pool), static_cast<std::uint64_t>(id));
    if (!b) return std::nullopt;
    return RecordSpan<Layout>(*b, map.record_faults);
}

// A view over bytes of the kind held outside the pool (a copy, a record
// being built), counting into the Map's faults.
template <typename Layout>
RecordView<Layout> record_view(const formats::Map& map, formats::ByteView bytes) {
    return RecordView<Layout>(bytes, map.record_faults);
}
template <typename Layout>
RecordSpan<Layout> record_span(const formats::Map& map, formats::MutableByteView bytes) {
    return RecordSpan<Layout>(bytes, map.record_faults);
}

// The Map's own blocks.
inline RecordView<formats::HeaderBlock> header_block(const formats::Map& map) {
    return {map.header, map.record_faults};
}
inline RecordSpan<formats::HeaderBlock> header_block(formats::Map& map) {
    return {map.header, map.record_faults};
}
inline RecordView<formats::StateBlock> state_block(const formats::Map& map) {
    return {map.state, map.record_faults};
}
inline RecordSpan<formats::StateBlock> state_block(formats::Map& map) {
    return {map.state, map.record_faults};
}
// Whether a one-byte switch of the state block is on.
inline bool state_flag(const formats::Map& map, formats::Field<formats::StateBlock, std::uint8_t> f) {
    return state_block(map).get(f) != 0;
}
inline RecordView<formats::TrailerBlock> trailer_block(const formats::Map& map) {
    return {map.trailer, map.record_faults};
}
inline RecordSpan<formats::TrailerBlock> trailer_block(formats::Map& map) {
    return {map.trailer, map.record_faults};
}

}  // namespace kelbo::sim
