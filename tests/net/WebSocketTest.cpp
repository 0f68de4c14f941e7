/*
 * Checks the opening handshake and the frame decoder. One side makes a key, the other derives its
 * answer from it, and webSocketResponseAccepts compares the two. After that, feed takes frame
 * bytes in pieces of any length, hands the payload over in data and the answers to send in
 * replies, and reports Ok, Closed or Refused. A decoder is built for masked or unmasked input and
 * with a size limit.
 */
#include "net/WebSocket.h"

#include <gtest/gtest.h>

namespace {

TEST(WebSocket, AcceptValueIsTheStandardOne)
{
    // The worked example of the WebSocket standard.
    EXPECT_EQ(net::webSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(WebSocket, TheServersAnswerAcceptsOnlyItsKey)
{
    const std::string key = net::webSocketKey();
    EXPECT_TRUE(net::webSocketResponseAccepts(net::webSocketResponse(key), key));
    // The second key is freshly generated, so an answer to the first must not pass for it.
    EXPECT_FALSE(net::webSocketResponseAccepts(net::webSocketResponse(key), net::webSocketKey()));
    EXPECT_FALSE(net::webSocketResponseAccepts("HTTP/1.1 400 Bad Request\r\n\r\n", key));
}

TEST(WebSocket, DataSurvivesFramingInPiecesAndEverySize)
{
    // These sizes sit at the edges of the three length forms: up to 125 the length fits in the
    // header, up to 65535 it takes two more bytes, and from 65536 it takes eight.
    for (std::size_t size : {0u, 1u, 125u, 126u, 65535u, 65536u}) {
        const std::string payload(size, 'p');
        for (bool masked : {true, false}) {
            const std::string frame = net::webSocketFrame(payload, masked);
            net::WebSocketDecoder decoder(masked, 1 << 20);
            std::string data, replies, error;
            // Byte by byte for small frames, in two halves for large ones.
            const std::size_t step = size < 200 ? 1 : frame.size() / 2 + 1;
            // substr shortens the last piece to what is left, so no byte is fed twice or skipped.
            for (std::size_t at = 0; at < frame.size(); at += step)
                ASSERT_EQ(decoder.feed(std::string_view(frame).substr(at, step), data, replies, error), net::WebSocketDecoder::Result::Ok) << error;
            EXPECT_EQ(data, payload) << size << masked;
        }
    }
}

TEST(WebSocket, PingIsAnsweredCloseEndsWrongMaskingAndSizeAreRefused)
{
    std::string data, replies, error;
    net::WebSocketDecoder server(true, 100);
    // A masked ping with no payload, from a client.
    EXPECT_EQ(server.feed(std::string("\x89\x80\x01\x02\x03\x04", 6), data, replies, error), net::WebSocketDecoder::Result::Ok);
    // 8a is a final pong and 00 its empty length. The size is passed explicitly because the
    // literal contains a zero byte.
    EXPECT_EQ(replies, std::string("\x8a\x00", 2));
    // 88 is a final close frame; the 80 after it sets the mask bit with length 0, and four mask
    // bytes follow.
    EXPECT_EQ(server.feed(std::string("\x88\x80\x01\x02\x03\x04", 6), data, replies, error), net::WebSocketDecoder::Result::Closed);

    // The first decoder has already seen a close, so each refusal starts with a new one.
    net::WebSocketDecoder strict(true, 100);
    EXPECT_EQ(strict.feed(net::webSocketFrame("x", false), data, replies, error), net::WebSocketDecoder::Result::Refused);
    EXPECT_EQ(error, "a WebSocket frame is not masked");
    net::WebSocketDecoder small(true, 100);
    EXPECT_EQ(small.feed(net::webSocketFrame(std::string(101, 'x'), true), data, replies, error), net::WebSocketDecoder::Result::Refused);
    EXPECT_EQ(error, "a WebSocket frame is larger than the limit");
}

TEST(WebSocket, ControlFramesOverTheirSizeOrFragmentedAreRefused)
{
    // Pings may carry 125 bytes at most: a long ping stream would otherwise
    // fill the reply queue of a peer that never reads.
    auto maskedPing = [](std::size_t size, bool final) {
        std::string frame;
        // 9 is the ping opcode and 80 the bit for a final frame, giving 89 or, for a fragment, 09.
        frame.push_back(static_cast<char>((final ? 0x80 : 0x00) | 0x09));
        if (size < 126) {
            frame.push_back(static_cast<char>(0x80 | size));
        } else {
            // A length field of 126 says that the real length follows in two bytes, high byte
            // first: 126 becomes 00 7e.
            frame.push_back(static_cast<char>(0x80 | 126));
            frame.push_back(static_cast<char>(size >> 8));
            frame.push_back(static_cast<char>(size & 0xff));
        }
        // A mask of four zeros leaves the payload as it is, so it needs no encoding here.
        frame.append(4, '\0');
        frame.append(size, 'p');
        return frame;
    };
    std::string data, replies, error;
    net::WebSocketDecoder decoder(true, 65536);
    EXPECT_EQ(decoder.feed(maskedPing(125, true), data, replies, error), net::WebSocketDecoder::Result::Ok);
    net::WebSocketDecoder big(true, 65536);
    // The limit of 65536 is far above 126, so this refusal comes from the bound on control frames.
    EXPECT_EQ(big.feed(maskedPing(126, true), data, replies, error), net::WebSocketDecoder::Result::Refused);
    net::WebSocketDecoder fragmented(true, 65536);
    // Four bytes are well within that bound; the missing final bit alone causes the refusal.
    EXPECT_EQ(fragmented.feed(maskedPing(4, false), data, replies, error), net::WebSocketDecoder::Result::Refused);
}

} // namespace
