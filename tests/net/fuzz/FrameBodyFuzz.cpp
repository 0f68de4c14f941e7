// libFuzzer target for the frame body decoder: any bytes must decode or be
// refused without a crash, a leak or undefined behaviour, and whatever
// decodes must encode back to bytes that decode to the same encoding.
#include "net/FrameCodec.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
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
