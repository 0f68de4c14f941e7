// The WebSocket framing the tunnel uses when the game port cannot be
// reached: the protocol's frames travel as the payload of binary messages,
// as one byte stream. Only what the tunnel needs: binary and continuation
// data, ping, pong and close.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

// Where the tunnel answers on its HTTP port.
inline constexpr std::string_view tunnelPath = "/game-tunnel";
// Longest HTTP head either end reads during the handshake.
inline constexpr std::size_t maxHandshakeBytes = 8192;

// The client's upgrade request (the game server reads it with its HTTP
// parser).
std::string webSocketRequest(std::string_view host, std::string_view path, std::string_view key);
// The server's 101 answer, and the client's check of it.
std::string webSocketResponse(std::string_view key);
bool webSocketResponseAccepts(std::string_view head, std::string_view key);

// The Sec-WebSocket-Accept value for a handshake's Sec-WebSocket-Key.
std::string webSocketAccept(std::string_view key);
// A fresh random Sec-WebSocket-Key.
std::string webSocketKey();

// One binary message carrying `payload`; a client masks what it sends.
std::string webSocketFrame(std::string_view payload, bool masked);

class WebSocketDecoder {
public:
    enum class Result { Ok, Closed, Refused };

    // `masked`: whether the peer must mask (a client does, a server must
    // not); no single message may carry more than `maxPayload` bytes.
    WebSocketDecoder(bool masked, std::size_t payloadLimit) : peerMasks(masked), maxPayload(payloadLimit) {}

    // Appends the data carried by `bytes` to `data`, and pong frames owed
    // for pings to `replies`. On Refused, `error` says why.
    Result feed(std::string_view bytes, std::string& data, std::string& replies, std::string& error);

private:
    bool peerMasks;
    std::size_t maxPayload;
    std::string pending;
};

} // namespace net
