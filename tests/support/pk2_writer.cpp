/*
 * Turns named files into directory entries and one packed data block, then serialises count,
 * entries and data exactly as given.
 */
#include "support/pk2_writer.hpp"

namespace kelbo::support {

formats::Bytes write_pk2(const std::vector<Pk2FileSpec>& files) {
    std::vector<formats::Pk2Entry> entries;
    formats::Bytes data;
    for (const auto& f : files) {
        // The offset is taken before the append and counts from the start of the data block: files
        // of 3 and 5 bytes get offsets 0 and 3.
        entries.push_back({formats::pk2_name_hash(f.name), static_cast<std::uint32_t>(data.size()),
                           static_cast<std::uint32_t>(f.data.size())});
        data.insert(data.end(), f.data.begin(), f.data.end());
    }
    return write_pk2_raw(entries, data);
}

formats::Bytes write_pk2_raw(const std::vector<formats::Pk2Entry>& entries,
                             formats::ByteView data) {
    formats::ByteWriter w(4 + 12 * entries.size() + data.size());
    w.u32(static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) {
        w.u32(e.hash);
        w.u32(e.offset);
        w.u32(e.length);
    }
    w.bytes(data);
    return w.take();
}

}  // namespace kelbo::support
