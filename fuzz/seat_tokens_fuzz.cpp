// Reads the seat tokens file; the tokens written back must read as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/saves/seat_tokens.hpp"

// Reading gives a table with no error branch, so every input, even an empty one, goes on to the
// write and second read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::game;
    const SeatTokens tokens = read_seat_tokens(kelbo::formats::ByteView(data, size));
    const SeatTokens again = read_seat_tokens(seat_tokens_bytes(tokens));
    // The loop below looks up only the first table's addresses, so an extra entry in the second,
    // say 3 against 2, would show only here.
    if (again.size() != tokens.size()) std::abort();
    for (const auto& [address, token] : tokens) {
        const auto found = again.find(address);
        // The end test must come first: found may be dereferenced only when the address is there.
        if (found == again.end() ||
            !std::equal(token.bytes().begin(), token.bytes().end(), found->second.bytes().begin()))
            std::abort();
    }
    return 0;
}
