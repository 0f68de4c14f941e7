// libFuzzer target for what reads outside input: the frame body decoder and
// the tunnel's WebSocket decoder. Any bytes must decode or be refused without
// a crash, a leak or undefined behaviour, and whatever decodes as a body must
// encode back to bytes that decode to the same encoding.
#include "net/wire/FrameCodec.h"
#include "net/WebSocket.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 0) {
        net::WebSocketDecoder webSocket((data[0] & 1) != 0, 4096);
        std::string carried, replies, error;
        webSocket.feed(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), carried, replies, error);
    }

    const net::FrameLimits limits{4096, 16};
    net::DecodedBody decoded = net::decodeBody(std::string_view(reinterpret_cast<const char*>(data), size), limits);
    if (!decoded.object)
        return 0;
    const std::string encoded = net::encodeBody(*decoded.object);
    net::DecodedBody again = net::decodeBody(encoded, {encoded.size(), limits.maxDepth});
    if (!again.object || net::encodeBody(*again.object) != encoded)
        std::abort();
    return 0;
}
