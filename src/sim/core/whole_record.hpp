#pragma once
// A view over a record known to hold every byte of its layout. The bound of
// a field inside the layout is then proved once, when the view is made, and
// its reads and writes are plain loads and stores; a field beyond the
// layout's size (none today) still goes through the checked view. For the
// hot paths of the train step, which read and write dozens of fields of the
// same car and train record per slot a car enters: the same code runs over
// a `RecordSpan` for a short record, so both give the same results.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "formats/record.hpp"

namespace kelbo::sim {

template <typename Layout>
class WholeRecordSpan {
  public:
    // The view, or none when the record is shorter than its layout.
    static std::optional<WholeRecordSpan> of(const formats::RecordSpan<Layout>& r) {
        if (r.size() < Layout::size) return std::nullopt;
        return WholeRecordSpan(r);
    }

    operator formats::RecordView<Layout>() const { return span_.view(); }

    template <typename T>
    T get(formats::Field<Layout, T> f) const {
        if (f.at + sizeof(T) > Layout::size) return span_.get(f);
        T v;
        std::memcpy(&v, data_ + f.at, sizeof(T));
        return v;
    }
    template <typename T>
    bool has(formats::Field<Layout, T> f) const {
        return f.at + sizeof(T) <= Layout::size || span_.has(f);
    }
    template <typename T>
    void set(formats::Field<Layout, T> f, std::type_identity_t<T> value) const {
        if (f.at + sizeof(T) > Layout::size) return span_.set(f, value);
        std::memcpy(data_ + f.at, &value, sizeof(T));
    }
    std::size_t size() const { return span_.size(); }

  private:
    static_assert(std::endian::native == std::endian::little,
                  "the stored bytes are the values' own only on a little-endian machine");
    explicit WholeRecordSpan(const formats::RecordSpan<Layout>& r)
        : span_(r), data_(r.bytes().data()) {}
    formats::RecordSpan<Layout> span_;
    std::uint8_t* data_;
};

}  // namespace kelbo::sim
