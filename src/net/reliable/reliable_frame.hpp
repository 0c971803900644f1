#pragma once
// The bytes of every frame a session sends on a connection, over either
// transport: a tag byte, then for a sequenced frame or an acknowledgement a
// u32 little-endian sequence number, then the payload. There is no length:
// the transport's frame is the frame.

#include <cstddef>
#include <cstdint>

#include "formats/bytes.hpp"

namespace kelbo::net {

struct ReliableFrame {
    enum class Tag : std::uint8_t {
        Plain = 0,      // the payload from byte 1 on
        Sequenced = 1,  // numbered, acknowledged, sent again until acknowledged
        Ack = 2,        // the number acknowledged; later bytes are ignored
    };
    // Where the payload of a sequenced frame begins, and the length of an
    // acknowledgement as written.
    static constexpr std::size_t kNumbered = 5;

    static formats::Bytes plain(formats::ByteView payload);
    static formats::Bytes sequenced(std::uint32_t number, formats::ByteView payload);
    static formats::Bytes ack(std::uint32_t number);
};

}  // namespace kelbo::net
