// The wire form of a ParamObject: a frame is a 4-byte big-endian body length
// followed by a body that is one MessagePack map (see docs/protocol.md).
#pragma once

#include "net/wire/ParamObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace net {

inline constexpr std::size_t frameHeaderBytes = 4;

// What a peer may send, and leave unread. A frame past either of the first
// two limits is refused before (size) or while (depth) it is decoded, so a
// hostile frame costs at most its size.
struct FrameLimits {
    std::size_t maxBodyBytes = 64 * 1024;
    // The top-level map is depth 1; each nested object adds one.
    std::size_t maxDepth = 16;
    // A peer that leaves more than this queued unsent is cut off. A game
    // client's largest burst is the room list at its login, about 130 bytes
    // a listed room: this leaves room for some 8,000.
    std::size_t maxUnsentBytes = 1024 * 1024;
};

// Either an object or the reason the body was refused, for the log.
struct DecodedBody {
    std::optional<ParamObject> object;
    std::string error;
};

// The body alone, and the whole frame (header and body).
std::string encodeBody(const ParamObject& object);
std::string encodeFrame(const ParamObject& object);

// A member whose value, an object, was encoded before with encodeBody.
struct EncodedMember {
    std::string_view key;
    std::string_view body;
};

// The frame of `object` with one more member, `key`, an object of members
// encoded before: a message made of many parts that seldom change (the room
// list) then costs their copying instead of their encoding. It decodes as
// if `key` had been put last into `object` with those members.
std::string encodeFrameWith(const ParamObject& object, std::string_view key, std::span<const EncodedMember> members);

// The body length a header announces; `header` holds frameHeaderBytes bytes.
std::uint32_t decodeFrameLength(const unsigned char* header);

// Decodes one body. Refuses, with a reason, anything that is not exactly one
// map of the value types a ParamObject holds: trailing bytes, non-string or
// repeated keys, keys or strings that are not UTF-8, nil, integers outside
// 32 bits, 64-bit floats, arrays of anything but the typed array forms, or
// nesting past the limit. Never throws.
DecodedBody decodeBody(std::string_view body, const FrameLimits& limits);

} // namespace net
