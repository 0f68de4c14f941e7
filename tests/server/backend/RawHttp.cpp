// The bare test client on POSIX sockets.
#include "RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace backendserver {

// A failure does not throw: it leaves `socket` at -1, which `connected()` reports and the
// destructor checks before closing.
RawHttp::RawHttp(int port, int receiveBuffer)
{
    socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return;
    // Has to come before `connect`, because the window offered to the server is settled from the
    // buffer during the handshake.
    if (receiveBuffer > 0)
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        socket = -1;
    }
}

RawHttp::~RawHttp()
{
    if (socket >= 0)
        ::close(socket);
}

bool RawHttp::send(const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        // The kernel may take only part of the text, so the loop goes on from `sent`. MSG_NOSIGNAL
        // makes writing to a closed connection return an error; otherwise SIGPIPE would end the
        // test process.
        ssize_t written = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

void RawHttp::shutdownSending() { ::shutdown(socket, SHUT_WR); }

bool RawHttp::readSome(std::chrono::milliseconds timeout)
{
    if (closedByServer || socket < 0)
        return false;
    pollfd watched{socket, POLLIN, 0};
    // A time-out returns false without setting `closedByServer`, so callers can tell silence from
    // a close.
    if (::poll(&watched, 1, static_cast<int>(timeout.count())) <= 0)
        return false;
    char chunk[16384];
    ssize_t size = ::recv(socket, chunk, sizeof chunk, 0);
    // 0 is an orderly close and a negative result an error such as a reset; both count as closed.
    if (size <= 0) {
        closedByServer = true;
        return false;
    }
    bytes.append(chunk, static_cast<std::size_t>(size));
    return true;
}

bool RawHttp::readUntil(const std::string& text, std::chrono::milliseconds timeout)
{
    // The end is fixed once and each read gets only the time left, so a server that sends a little
    // at a time cannot stretch the wait.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (bytes.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readSome(left))
            return bytes.find(text) != std::string::npos;
    }
    return true;
}

bool RawHttp::readUntilClosed(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!closedByServer) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The result is ignored because false may mean either a time-out or a close; the loop
        // tests both itself.
        readSome(left);
    }
    return true;
}

std::optional<nlohmann::json> RawHttp::nextEvent(std::chrono::milliseconds timeout)
{
    // Events arrive whole inside chunks, so the chunk framing between them
    // never holds "data: ".
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto data = bytes.find("data: ", eventsTaken);
        // An event counts only once its closing blank line is there; until then the loop reads on
        // and searches again from the same place.
        auto eventEnd = data == std::string::npos ? std::string::npos : bytes.find("\n\n", data);
        if (eventEnd != std::string::npos) {
            // With "data: [1]\n\n" at offset 100, `eventEnd` is 109, the payload is the 3 bytes
            // from 106, and the next search starts at 111.
            eventsTaken = eventEnd + 2;
            // The last argument turns exceptions off: malformed data gives a discarded JSON value,
            // not a throw.
            return nlohmann::json::parse(bytes.substr(data + 6, eventEnd - data - 6), nullptr, false);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readSome(left))
            return std::nullopt;
    }
}

std::string RawHttp::liveQueryRequest(const std::string& token, const std::string& query)
{
    // `query` goes into the request line as it is, so it must already be URL-encoded.
    return "GET /v1/db/Users?" + query + " HTTP/1.1\r\nHost: test\r\nAccept: text/event-stream\r\n"
           "Authorization: Bearer " + token + "\r\n\r\n";
}

} // namespace backendserver
