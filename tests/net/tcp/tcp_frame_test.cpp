// The bytes of a TCP frame on the wire.

#include "net/tcp/tcp_frame.hpp"

#include <gtest/gtest.h>

namespace kelbo::net {
namespace {

// Checks encode and length separately against bytes written out by hand, so a byte-order mistake
// shared by both cannot cancel out as it would in a round trip.
TEST(TcpFrame, TheLengthGoesFirstLittleEndianThenThePayload) {
    EXPECT_EQ(TcpFrame::encode(formats::Bytes{7, 8, 9}), (formats::Bytes{3, 0, 0, 0, 7, 8, 9}));
    EXPECT_EQ(TcpFrame::encode(formats::Bytes{}), (formats::Bytes{0, 0, 0, 0}));
    // The length's three low bytes differ, so any swap would show: 0x010203 goes out as 3, 2, 1,
    // 0.
    const auto long_frame = TcpFrame::encode(formats::Bytes(0x010203, 1));
    ASSERT_TRUE(long_frame);
    EXPECT_EQ(formats::Bytes(long_frame->begin(), long_frame->begin() + 4),
              (formats::Bytes{3, 2, 1, 0}));
    const std::uint8_t header[TcpFrame::kHeader] = {1, 2, 3, 4};
    EXPECT_EQ(TcpFrame::length(header), 0x04030201u);
    // Only the last, most significant byte is set: 0x10 << 24 is 268,435,456.
    const std::uint8_t largest[TcpFrame::kHeader] = {0, 0, 0, 0x10};
    EXPECT_EQ(TcpFrame::length(largest), kTcpFrameMax);
}

}  // namespace
}  // namespace kelbo::net
