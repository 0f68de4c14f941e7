// An HTTP request's head as the HTTP port reads it while the bytes come in:
// Boost.Beast's parser reads it, and anything that cannot become a request
// line and header lines is turned away at once rather than waited for or
// passed on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gameserver {

struct HttpHeadScan {
    enum class State { incomplete, complete, notHttp };
    State state = State::incomplete;
    // Up to and including the blank line, when complete.
    std::size_t size = 0;
    // The Sec-WebSocket-Key of a complete head that asks to upgrade
    // `GET <upgradePath>` to a WebSocket.
    std::optional<std::string> webSocketKey;
};

// Looks at the first bytes of a connection: a request line
// (`METHOD SP target SP HTTP/d.d`), header lines (`name: value`), each ended
// by CRLF, then an empty line, all within `limit` bytes. `incomplete` while
// what came so far can still become such a head.
HttpHeadScan scanHttpHead(std::string_view bytes, std::size_t limit, std::string_view upgradePath);

} // namespace gameserver
