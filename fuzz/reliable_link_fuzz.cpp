// Feeds received frames to one reliability link. The input is a list of
// frames, each a length byte and that many bytes; after every frame the link
// must still hold to its rules: a failed frame changes nothing, a sequenced
// frame is acknowledged with exactly its own number unless it lies past the
// receive window (then it is dropped whole: no acknowledgement, no payload,
// nothing kept), nothing is delivered twice, and nothing ahead is at or
// below the next number expected or past the window.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>

#include "net/reliable/reliable_frame.hpp"
#include "net/reliable/reliable_link.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelbo;
    net::ReliableLink link;
    link.sequenced(formats::Bytes{1}, 0);
    link.sequenced(formats::Bytes{2}, 0);
    std::set<std::uint32_t> delivered;
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t len = std::min<std::size_t>(data[pos], size - pos - 1);
        const formats::ByteView frame(data + pos + 1, len);
        pos += 1 + len;
        const auto before_expected = link.next_expected;
        const auto before_ahead = link.ahead;
        const auto before_unacked = link.unacked.size();
        auto got = link.receive(frame);
        if (!got) {
            (void)got.error().message();
            if (link.next_expected != before_expected || link.ahead != before_ahead ||
                link.unacked.size() != before_unacked)
                __builtin_trap();
            continue;
        }
        if (frame[0] == static_cast<std::uint8_t>(net::ReliableFrame::Tag::Sequenced)) {
            const std::uint32_t number = *formats::load_u32(frame, 1);
            if (number >= before_expected && number - before_expected >= net::kReceiveWindow) {
                if (got->ack || got->payload || link.ahead != before_ahead ||
                    link.next_expected != before_expected)
                    __builtin_trap();
                continue;
            }
            if (!got->ack || *got->ack != net::ReliableFrame::ack(number)) __builtin_trap();
            if (got->payload && !delivered.insert(number).second) __builtin_trap();
        } else if (got->ack) {
            __builtin_trap();
        }
        for (auto n : link.ahead)
            if (n <= link.next_expected || n - link.next_expected >= net::kReceiveWindow)
                __builtin_trap();
    }
    (void)link.due_resends(size, 3000);
    return 0;
}
