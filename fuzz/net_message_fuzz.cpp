// Reads network messages, world commands included. A refusal is a Malformed
// error with a text. A message that is read back takes as many bytes once
// written again (bools and an absent member id change only their values),
// reads back the same, and writes the same bytes once more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/codec/message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo::net;
    const auto message = NetMessage::decode({data, size});
    if (!message) {
        if (message.error().kind != NetError::Kind::Malformed || message.error().text.empty())
            std::abort();
        return 0;
    }
    const kelbo::formats::Bytes bytes = message->encode();
    if (bytes.size() != size) std::abort();
    const auto again = NetMessage::decode(bytes);
    if (!again || *again != *message) std::abort();
    if (again->encode() != bytes) std::abort();
    return 0;
}
