#pragma once
// Typed, bounds-checked access to the fields of classic records, and of the
// header and state blocks of a Map.
//
// A record kind is described by a layout: a struct that names every field of
// the kind once, with its offset and its type, in the module that owns the
// kind:
//
//     struct StationRecord {
//         static constexpr formats::MapPool pool = formats::MapPool::Stations;
//         static constexpr std::size_t size = 1223;  // bytes in the current layout
//         static constexpr Field<StationRecord, std::int32_t> station_x{10};
//         static constexpr FieldRow<StationRecord, std::int16_t> waiting{97};  // [c] at 97 + 2c
//     };
//
// Code never spells an offset of its own: it opens a view over the record's
// bytes and reads and writes the named fields,
//
//     RecordSpan<StationRecord> s{bytes, map.record_faults};
//     s.set(StationRecord::station_x, s.get(StationRecord::station_x) + 1);
//
// A field that does not lie wholly inside the bytes reads as 0, and a write
// to it changes nothing; both are counted in the `RecordFaults` the view was
// opened with (the Map's own counter for its records), because only a short
// or damaged record gets there. `has` asks without counting, for the code
// whose rules depend on a record's length.
//
// Adding a field: add one `static constexpr Field<Kind, T> name{offset};`
// line (or a `FieldRow` for a run of equal fields, a `ByteRun` for a span of
// raw bytes) to the layout of its kind, with the width and sign that the
// record's owner gives it, and use it through a view. Never declare the
// offset anywhere else.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "formats/bytes.hpp"

namespace kelbo::formats {

// Accesses past a record's end. Diagnostics only: two counters compare equal
// whatever they hold, so they never change a Map's value.
struct RecordFaults {
    std::uint64_t reads = 0;
    std::uint64_t writes = 0;
    friend bool operator==(const RecordFaults&, const RecordFaults&) { return true; }
};

// One field of a record kind: `T` at byte `at`.
template <typename Layout, typename T>
struct Field {
    static_assert(std::is_arithmetic_v<T>);
    std::size_t at;
    // Whether a record of `len` bytes holds the whole field.
    constexpr bool fits(std::size_t len) const { return in_bounds(len, at, sizeof(T)); }
};

// A run of equal fields: element k at `at` + k × `stride`.
template <typename Layout, typename T>
struct FieldRow {
    std::size_t at;
    std::size_t stride = sizeof(T);
    constexpr Field<Layout, T> operator[](std::size_t k) const { return {at + k * stride}; }
};

// `len` raw bytes at `at` (names, copied blocks).
template <typename Layout>
struct ByteRun {
    std::size_t at;
    std::size_t len;
    constexpr std::size_t end() const { return at + len; }
};

namespace detail {

template <typename T>
T load_field(ByteView bytes, std::size_t at) {
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(*load_le<std::uint32_t>(bytes, at));
    else if constexpr (std::is_same_v<T, double>)
        return std::bit_cast<double>(*load_le<std::uint64_t>(bytes, at));
    else
        return *load_le<T>(bytes, at);
}

template <typename T>
void store_field(MutableByteView bytes, std::size_t at, T value) {
    if constexpr (std::is_same_v<T, float>)
        store_le(bytes, at, std::bit_cast<std::uint32_t>(value));
    else if constexpr (std::is_same_v<T, double>)
        store_le(bytes, at, std::bit_cast<std::uint64_t>(value));
    else
        store_le(bytes, at, value);
}

}  // namespace detail

// A read-only view over the bytes of one record of kind `Layout`.
template <typename Layout>
class RecordView {
  public:
    RecordView(ByteView bytes, RecordFaults& faults) : bytes_(bytes), faults_(&faults) {}

    template <typename T>
    T get(Field<Layout, T> f) const {
        if (!f.fits(bytes_.size())) {
            ++faults_->reads;
            return T{};
        }
        return detail::load_field<T>(bytes_, f.at);
    }
    template <typename T>
    bool has(Field<Layout, T> f) const {
        return f.fits(bytes_.size());
    }
    // The field, or 0 when a short record ends before it: for records whose
    // missing tail means "none", so the read is not counted as a fault.
    template <typename T>
    T get_or_zero(Field<Layout, T> f) const {
        return has(f) ? detail::load_field<T>(bytes_, f.at) : T{};
    }
    bool has(ByteRun<Layout> r) const { return in_bounds(bytes_.size(), r.at, r.len); }
    // The run's bytes; a run reaching past the end is cut there (and counted).
    ByteView run(ByteRun<Layout> r) const {
        if (!has(r)) {
            ++faults_->reads;
            if (r.at >= bytes_.size()) return {};
            return bytes_.subspan(r.at);
        }
        return bytes_.subspan(r.at, r.len);
    }

    std::size_t size() const { return bytes_.size(); }
    ByteView bytes() const { return bytes_; }
    RecordFaults& faults() const { return *faults_; }

  private:
    ByteView bytes_;
    RecordFaults* faults_;
};

// A view that also writes.
template <typename Layout>
class RecordSpan {
  public:
    RecordSpan(MutableByteView bytes, RecordFaults& faults) : bytes_(bytes), faults_(&faults) {}

    operator RecordView<Layout>() const { return RecordView<Layout>(bytes_, *faults_); }
    RecordView<Layout> view() const { return *this; }

    template <typename T>
    T get(Field<Layout, T> f) const {
        return view().get(f);
    }
    template <typename T>
    bool has(Field<Layout, T> f) const {
        return f.fits(bytes_.size());
    }
    template <typename T>
    T get_or_zero(Field<Layout, T> f) const {
        return view().get_or_zero(f);
    }
    bool has(ByteRun<Layout> r) const { return in_bounds(bytes_.size(), r.at, r.len); }
    ByteView run(ByteRun<Layout> r) const { return view().run(r); }

    template <typename T>
    void set(Field<Layout, T> f, std::type_identity_t<T> value) const {
        if (!f.fits(bytes_.size())) {
            ++faults_->writes;
            return;
        }
        detail::store_field<T>(bytes_, f.at, value);
    }
    // The run's bytes to write into; cut at the end like `run`.
    MutableByteView run_mut(ByteRun<Layout> r) const {
        if (!has(r)) {
            ++faults_->writes;
            if (r.at >= bytes_.size()) return {};
            return bytes_.subspan(r.at);
        }
        return bytes_.subspan(r.at, r.len);
    }

    std::size_t size() const { return bytes_.size(); }
    MutableByteView bytes() const { return bytes_; }
    RecordFaults& faults() const { return *faults_; }

  private:
    MutableByteView bytes_;
    RecordFaults* faults_;
};

}  // namespace kelbo::formats
