// Sprite banks from outside bytes: parse, then decode every frame of a sane
// size with both decoders.
#include <cstddef>
#include <cstdint>

#include "formats/images/lad.hpp"
#include "formats/images/lad_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::formats;
    auto bank = sprite_file_parse(ByteView(data, size));
    if (!bank) {
        (void)bank.error().message();
        return 0;
    }
    int decoded = 0;
    for (const SpriteRecord& r : bank->records)
        for (const SpriteGroup& g : r.groups)
            for (const SpriteFrame& f : g.frames) {
                // Keep each run fast: the size limits themselves are covered
                // by the frame harness.
                if (std::int64_t{f.width} * f.height > (1 << 16) || ++decoded > 64) continue;
                (void)decode_sprite_frame(f);
                (void)lad_decode(f);
            }
    return 0;
}
