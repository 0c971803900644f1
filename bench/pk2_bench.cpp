// Look-ups in a PK2 archive of the size of the classic base archive.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formats/archives/pk2.hpp"
#include "support/pk2_writer.hpp"

namespace {

using namespace kelbo;

// Writes an archive of many tiny files in memory, then times parsing it whole and finding one name
// in it. The benchmark argument sets the number of files. With 16 bytes of content each, the
// entries weigh more than the data.
std::vector<support::Pk2FileSpec> files(int count) {
    std::vector<support::Pk2FileSpec> out;
    for (int i = 0; i < count; ++i)
        out.push_back({"file" + std::to_string(i) + ".imb", formats::Bytes(16, 0)});
    return out;
}

void BM_Pk2Parse(benchmark::State& state) {
    const formats::Bytes bytes = support::write_pk2(files(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(formats::Pk2::parse(bytes));
}
BENCHMARK(BM_Pk2Parse)->Arg(4000);

void BM_Pk2FindLast(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const formats::Bytes bytes = support::write_pk2(files(count));
    const auto archive = formats::Pk2::parse(bytes);
    // The name is in upper case while the archive holds lower case, so a hit needs a match that
    // ignores case: "FILE3999.IMB" for "file3999.imb". The last entry is the worst case for a scan
    // from the front.
    const std::string name = "FILE" + std::to_string(count - 1) + ".IMB";
    for (auto _ : state)
        benchmark::DoNotOptimize(formats::Pk2::find(std::span(&*archive, 1), name));
}
BENCHMARK(BM_Pk2FindLast)->Arg(4000);

}  // namespace
