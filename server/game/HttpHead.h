// The shape of an HTTP request's head, as the HTTP port checks it while the
// bytes come in: anything that cannot become a request line and header lines
// is turned away at once rather than waited for or passed on.
#pragma once

#include <cstddef>
#include <string_view>

namespace gameserver {

struct HttpHeadScan {
    enum class State { incomplete, complete, notHttp };
    State state = State::incomplete;
    // Up to and including the blank line, when complete.
    std::size_t size = 0;
};

// Looks at the first bytes of a connection: a request line
// (`METHOD SP target SP HTTP/d.d`), header lines (`name: value`), each ended
// by CRLF, then an empty line. `incomplete` while what came so far can still
// become such a head.
HttpHeadScan scanHttpHead(std::string_view bytes);

} // namespace gameserver
