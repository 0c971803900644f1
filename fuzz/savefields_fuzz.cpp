// The save field table over two saves from outside, as a desync report runs
// it on a peer's save: flattening and diffing must not crash, a save differs
// from itself nowhere, the part-by-part diff lists exactly what the diff of
// the two whole flattened saves lists, every difference names a value on at
// least one side, and a limit keeps the first fields and counts the rest.
// The input is a u32 length (little endian), that many bytes of the first
// image, then the second image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "formats/bytes.hpp"
#include "formats/map/map.hpp"
#include "formats/savefields/savefields.hpp"
#include "formats/savefields/savefields_detail.hpp"

namespace {

std::optional<kelbo::formats::Map> read(kelbo::formats::ByteView bytes) {
    auto m = kelbo::formats::Map::parse(bytes);
    if (!m) return std::nullopt;
    return std::move(*m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    const ByteView in(data, size);
    const std::uint32_t first = load_u32(in, 0).value_or(0);
    if (size < 4 || first > size - 4) return 0;
    const auto a = read(in.subspan(4, first));
    const auto b = read(in.subspan(4 + first));
    if (!a) return 0;

    volatile std::size_t seen = 0;
    if (!b) {
        for (const SaveField& f : savefields_flatten(*a))
            seen = seen + to_string(f.value).size();
        if (!savefields_diff(*a, *a).empty()) std::abort();
        return 0;
    }
    // The whole-flatten diff flattens both saves, the costly part: once an input.
    const std::vector<FieldDiff> want = savefields_detail::diff_by_flatten(*a, *b);
    const std::vector<FieldDiff> diffs = savefields_diff(*a, *b);
    if (diffs != want) std::abort();
    for (const FieldDiff& d : diffs) {
        if (!d.a && !d.b) std::abort();
        seen = seen + (d.a ? to_string(*d.a).size() : 0) + (d.b ? to_string(*d.b).size() : 0);
    }
    std::vector<FieldDiff> unnoted;
    std::copy_if(diffs.begin(), diffs.end(), std::back_inserter(unnoted),
                 [](const FieldDiff& d) { return !d.note; });
    const std::size_t max = 3;
    const SaveDiffList cut = savefields_diff(*a, *b, {.max_fields = max, .unnoted_only = true});
    const std::size_t n = std::min(max, unnoted.size());
    if (cut.more != unnoted.size() - n ||
        !std::equal(cut.fields.begin(), cut.fields.end(), unnoted.begin(), unnoted.begin() + n) ||
        cut.fields.size() != n)
        std::abort();
    return 0;
}
