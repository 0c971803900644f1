/*
 * Widens single records with a position-dependent fill and rearranges blocks by a list of byte
 * ranges.
 */
#include "sim/convert/upgrade/fill.hpp"

#include <algorithm>

namespace kelbo::sim {

formats::Bytes widen_record(formats::ByteView record, std::uint64_t slot, std::uint64_t len) {
    formats::Bytes out(static_cast<std::size_t>(len));
    const std::size_t keep = std::min(record.size(), out.size());
    std::copy_n(record.begin(), keep, out.begin());
    // The pattern runs on across slots: slot 1, length 6, byte 4 is offset 10, which takes pattern
    // byte 2, 0xAD.
    for (std::size_t p = keep; p < out.size(); ++p)
        out[p] = record_fill_byte(slot, len, p);
    return out;
}

void apply_moves(formats::MutableByteView out, formats::ByteView old,
                 std::span<const ByteMove> moves) {
    // Where ranges overlap, the later move wins.
    for (const ByteMove& m : moves) {
        for (std::size_t i = m.first; i <= m.last && i < out.size(); ++i) {
            if (m.source == ByteMove::Source::Zero) {
                out[i] = 0;
                continue;
            }
            const std::size_t from = m.old_first + (i - m.first);
            out[i] = from < old.size() ? old[from] : 0;
        }
    }
}

}  // namespace kelbo::sim
