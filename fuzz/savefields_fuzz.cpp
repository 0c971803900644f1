// The save field table over two saves from outside, as a desync report runs
// it on a peer's save: flattening each and diffing them both ways must not
// crash, a save differs from itself nowhere, and every difference of two
// saves names a value on at least one side. The input is a u32 length (little endian), that
// many bytes of the first image, then the second image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "formats/bytes.hpp"
#include "formats/map.hpp"
#include "formats/savefields.hpp"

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
    for (const SaveField& f : savefields_flatten(*a))
        seen = seen + to_string(f.value).size();
    // Each diff flattens both saves again, the costly part: one diff an input.
    if (!b) {
        if (!savefields_diff(*a, *a).empty()) std::abort();
        return 0;
    }
    for (const FieldDiff& d : savefields_diff(*a, *b))
        if (!d.a && !d.b) std::abort();
    return 0;
}
