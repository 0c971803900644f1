// The sound archives from outside: the bank decoded from whatever archives
// parse holds a sample only in a named row, each the stereo frames of the
// first archive's entry of that name at the row's rate; or the error names
// a sample.
//
// Input: up to four archives in search order, each after a four-byte length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/sfx.hpp"
#include "formats/archives/pk2.hpp"
#include "input_reader.hpp"

namespace {

using namespace kelbo;

void require(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader in(data, size);
    std::vector<formats::Pk2> archives;
    for (std::size_t n = 0; n < audio::kSoundArchives.size() && !in.empty(); ++n)
        if (auto pk2 = formats::Pk2::parse(in.piece32())) archives.push_back(std::move(*pk2));

    const auto bank = audio::decode_samples(archives);
    if (!bank) {
        require(!bank.error().message().empty());
        return 0;
    }
    for (std::size_t i = 0; i < audio::kSampleCount; ++i) {
        const auto row = audio::sound_sample(static_cast<std::uint8_t>(i));
        const auto& slot = (*bank)[i];
        if (!row) {
            require(!slot);
            continue;
        }
        const auto bytes = formats::Pk2::find(archives, row->name);
        require(bytes.has_value() == (slot != nullptr));
        if (!slot) continue;
        require(slot->rate == row->rate);
        const std::size_t width = row->bits / 8;
        require(slot->frames.size() * width * row->channels == bytes->size());
    }
    return 0;
}
