/*
 * Wraps outgoing bytes in WebSocket frames, unwraps incoming ones, and builds and checks the HTTP
 * upgrade that comes first. In the handshake the client sends a random key, the server answers
 * with a hash of it, and the client computes the same hash to compare. After that the decoder
 * collects incoming bytes until a frame is whole, then appends its payload to the caller's stream.
 * Message boundaries are not kept, so whoever reads that stream must find its own frames in it.
 */
#include "net/WebSocket.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdint>
#include <optional>

namespace net {
namespace {

constexpr unsigned char opcodeContinuation = 0x0;
constexpr unsigned char opcodeBinary = 0x2;
constexpr unsigned char opcodeClose = 0x8;
constexpr unsigned char opcodePing = 0x9;
constexpr unsigned char opcodePong = 0xA;

std::string base64(const unsigned char* bytes, std::size_t size)
{
    // Base64 gives 4 characters for every 3 bytes begun: a 16-byte key becomes 24 and a 20-byte
    // digest 28. EVP_EncodeBlock also writes a NUL, which lands on the string's own terminator.
    std::string encoded(4 * ((size + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), bytes, static_cast<int>(size));
    encoded.resize(static_cast<std::size_t>(written));
    return encoded;
}

std::string frame(unsigned char opcode, std::string_view payload, bool masked)
{
    std::string out;
    // 0x80 is the FIN bit: a frame made here is a whole message, not a fragment.
    out.push_back(static_cast<char>(0x80 | opcode));
    const unsigned char maskBit = masked ? 0x80 : 0;
    // Lengths up to 125 fit the 7 bits; 126 announces two length bytes and 127 eight, both
    // big-endian. A payload of 300 is written as 126, 0x01, 0x2C.
    if (payload.size() < 126) {
        out.push_back(static_cast<char>(maskBit | payload.size()));
    } else if (payload.size() <= 0xffff) {
        out.push_back(static_cast<char>(maskBit | 126));
        out.push_back(static_cast<char>(payload.size() >> 8));
        out.push_back(static_cast<char>(payload.size()));
    } else {
        out.push_back(static_cast<char>(maskBit | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(static_cast<std::uint64_t>(payload.size()) >> shift));
    }
    unsigned char mask[4] = {0, 0, 0, 0};
    if (masked) {
        RAND_bytes(mask, sizeof mask);
        out.append(reinterpret_cast<const char*>(mask), 4);
    }
    // Only the payload is masked, not the header, so the XOR starts here.
    const std::size_t start = out.size();
    out += payload;
    if (masked)
        for (std::size_t i = 0; i < payload.size(); ++i)
            out[start + i] = static_cast<char>(static_cast<unsigned char>(out[start + i]) ^ mask[i % 4]);
    return out;
}

std::string lowered(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// The value of header `name` (lower case) in an HTTP head, trimmed.
std::optional<std::string> header(std::string_view head, std::string_view name)
{
    // Starting at the first line break skips the request or status line. Each pass then ends on
    // the break that closes its line, from which the next one starts.
    std::size_t start = head.find("\r\n");
    while (start != std::string_view::npos && start + 2 < head.size()) {
        const std::size_t lineStart = start + 2;
        const std::size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos)
            break;
        std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        const std::size_t colon = line.find(':');
        // Header names ignore case, so only the name is lowered; the value is kept as sent,
        // because base64 depends on case.
        if (colon != std::string_view::npos && lowered(line.substr(0, colon)) == name) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            while (!value.empty() && value.back() == ' ')
                value.remove_suffix(1);
            return std::string(value);
        }
        start = lineEnd;
    }
    return std::nullopt;
}

} // namespace

std::string webSocketRequest(std::string_view host, std::string_view path, std::string_view key)
{
    std::string request = "GET ";
    request += path;
    request += " HTTP/1.1\r\nHost: ";
    request += host;
    request += "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: ";
    request += key;
    request += "\r\n\r\n";
    return request;
}

std::string webSocketResponse(std::string_view key)
{
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + webSocketAccept(key) + "\r\n\r\n";
}

bool webSocketResponseAccepts(std::string_view head, std::string_view key)
{
    if (head.substr(0, 12) != "HTTP/1.1 101")
        return false;
    auto accept = header(head, "sec-websocket-accept");
    return accept && *accept == webSocketAccept(key);
}

std::string webSocketAccept(std::string_view key)
{
    std::string text(key);
    // The GUID fixed by the WebSocket standard; both ends must append the same one or their accept
    // values differ.
    text += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return base64(digest, sizeof digest);
}

std::string webSocketKey()
{
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    return base64(bytes, sizeof bytes);
}

std::string webSocketFrame(std::string_view payload, bool masked) { return frame(opcodeBinary, payload, masked); }

WebSocketDecoder::Result WebSocketDecoder::feed(std::string_view bytes, std::string& data, std::string& replies, std::string& error)
{
    // A read can end anywhere in a frame, so the unfinished tail of the last call stays in front
    // of the new bytes.
    pending += bytes;
    std::size_t offset = 0;
    while (pending.size() - offset >= 2) {
        // Points into `pending`, which must therefore not change until the loop is over.
        const auto* head = reinterpret_cast<const unsigned char*>(pending.data() + offset);
        const unsigned char opcode = head[0] & 0x0f;
        const bool masked = (head[1] & 0x80) != 0;
        std::uint64_t length = head[1] & 0x7f;
        std::size_t headerSize = 2;
        if (length == 126)
            headerSize += 2;
        else if (length == 127)
            headerSize += 8;
        if (masked)
            headerSize += 4;
        // The extended length is read only once the whole header is here, which takes up to 2 + 8
        // + 4 = 14 bytes.
        if (pending.size() - offset < headerSize)
            break;
        if (length == 126) {
            length = (std::uint64_t{head[2]} << 8) | head[3];
        } else if (length == 127) {
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = (length << 8) | head[2 + i];
        }
        if (masked != peerMasks) {
            error = masked ? "a WebSocket frame is masked" : "a WebSocket frame is not masked";
            return Result::Refused;
        }
        // Decided from the header alone, before the payload is waited for.
        if (length > maxPayload) {
            error = "a WebSocket frame is larger than the limit";
            return Result::Refused;
        }
        const bool control = (opcode & 0x08) != 0;
        const bool final = (head[0] & 0x80) != 0;
        if (control && (length > 125 || !final)) {
            error = "a WebSocket control frame is longer than 125 bytes or fragmented";
            return Result::Refused;
        }
        if (pending.size() - offset - headerSize < length)
            break;
        std::string payload = pending.substr(offset + headerSize, static_cast<std::size_t>(length));
        if (masked) {
            const unsigned char* mask = head + headerSize - 4;
            for (std::size_t i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(static_cast<unsigned char>(payload[i]) ^ mask[i % 4]);
        }
        offset += headerSize + static_cast<std::size_t>(length);
        switch (opcode) {
        case opcodeBinary:
        case opcodeContinuation:
            data += payload;
            break;
        case opcodePing:
            // The pong echoes the ping's payload. It is masked exactly when the peer's frames are
            // not, as only the client end masks.
            replies += frame(opcodePong, payload, !peerMasks);
            break;
        case opcodePong:
            break;
        case opcodeClose:
            return Result::Closed;
        default:
            error = "a WebSocket frame has an opcode the tunnel does not use";
            return Result::Refused;
        }
    }
    // Erased once after the loop, so that many small frames in one read do not each shift the
    // buffer.
    pending.erase(0, offset);
    return Result::Ok;
}

} // namespace net
