// A saved game with its ruleset footer on arbitrary bytes: the footer split
// and the World built from what parses must never crash, a refusal always
// has a text, an accepted footer survives being written again, and the save
// the World writes after a while loads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "driver/install_tables.hpp"
#include "driver/save_reread.hpp"
#include "sim/saves/saved_game.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo;
    const formats::ByteView file(data, size);
    auto split = sim::split_ruleset_footer(file);
    if (split && split->bits != 0) {
        formats::Bytes again(split->body.begin(), split->body.end());
        sim::append_ruleset_footer(again, split->bits);
        auto resplit = sim::split_ruleset_footer(again);
        if (!resplit || resplit->bits != split->bits) std::abort();
    } else if (!split && split.error().message().empty()) {
        std::abort();
    }
    const sim::SharedTables& tables = fuzz::install_tables();
    auto world = sim::load_saved_game(file, tables, 1);
    if (!world) {
        if (world.error().message().empty()) std::abort();
        return 0;
    }
    if (world->fix_bits() & ~sim::KNOWN_FIX_MASK) std::abort();
    world->advance(2000);
    fuzz::require_save_reads_back(*world, tables);
    return 0;
}
