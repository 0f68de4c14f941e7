/*
 * Converts a ParamObject to a length-prefixed MessagePack map and back. Encoding walks the object
 * recursively into one buffer, then puts the body's size in front as four big-endian bytes.
 * Decoding takes a body without that prefix: msgpack parses it into a tree under limits drawn from
 * the body's size, and Converter walks the tree, accepting only the types a ParamObject holds and
 * distinct UTF-8 keys. A refusal comes back as a text beside an empty result, not as an exception.
 */
#define MSGPACK_NO_BOOST
#include "net/wire/FrameCodec.h"

#include <msgpack.hpp>

#include <bit>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace net {
namespace {

// Typed arrays travel as MessagePack extensions so that an empty int array
// and an empty float array stay apart: 4 big-endian bytes per element.
constexpr std::int8_t intArrayExtension = 1;
// Both numbers are part of the wire format, so changing one breaks peers that still use the old
// value.
constexpr std::int8_t floatArrayExtension = 2;

using Packer = msgpack::packer<msgpack::sbuffer>;

// The packer writes a whole-valued float as an integer, which would turn a
// float 2 into an int 2; floats are therefore written by hand as float 32.
struct Writer {
    // The buffer the packer itself writes to. The packer holds nothing back, so bytes written here
    // directly land right after what it wrote last.
    msgpack::sbuffer& buffer;
    Packer packer;
    explicit Writer(msgpack::sbuffer& target) : buffer(target), packer(target) {}
};

// Shifts make the byte order independent of the host: 300 becomes 00 00 01 2C.
void putBigEndian(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

std::uint32_t getBigEndian(const unsigned char* bytes)
{
    // Each byte is widened before its shift; left alone it would become a signed int, which cannot
    // hold 0x80 << 24.
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// The bit_cast keeps a float's exact bits, so 1.0f travels as 3F 80 00 00. An empty vector gives
// an extension of length 0 whose type number still tells which array it was.
template <class T>
void packTypedArray(Packer& packer, std::int8_t extension, const std::vector<T>& values)
{
    std::string payload;
    payload.reserve(values.size() * 4);
    for (T value : values)
        putBigEndian(payload, std::bit_cast<std::uint32_t>(value));
    packer.pack_ext(payload.size(), extension);
    packer.pack_ext_body(payload.data(), static_cast<std::uint32_t>(payload.size()));
}

// Declared ahead because packValue and packObject call each other for nested objects.
void packObject(Writer& writer, const ParamObject& object, std::uint32_t membersToFollow = 0);

void packText(Packer& packer, std::string_view text)
{
    packer.pack_str(static_cast<std::uint32_t>(text.size()));
    packer.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
}

// The branch is chosen at compile time for each type the variant can hold. A type added to the
// variant without a branch of its own would reach the last one, which expects a nested object.
void packValue(Writer& writer, const ParamObject::Value& value)
{
    Packer& packer = writer.packer;
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::int32_t>)
                packer.pack_int32(held);
            else if constexpr (std::is_same_v<T, float>) {
                // 0xCA is MessagePack's tag for a float 32, and the four bytes follow it: 2.0f
                // becomes CA 40 00 00 00.
                std::string bytes(1, '\xca');
                putBigEndian(bytes, std::bit_cast<std::uint32_t>(held));
                writer.buffer.write(bytes.data(), bytes.size());
            }
            else if constexpr (std::is_same_v<T, bool>)
                held ? packer.pack_true() : packer.pack_false();
            else if constexpr (std::is_same_v<T, std::string>)
                packText(packer, held);
            else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>)
                packTypedArray(packer, intArrayExtension, held);
            else if constexpr (std::is_same_v<T, std::vector<float>>)
                packTypedArray(packer, floatArrayExtension, held);
            else
                packObject(writer, held.get());
        },
        value);
}

// `membersToFollow` more members are written after these by the caller.
void packObject(Writer& writer, const ParamObject& object, std::uint32_t membersToFollow)
{
    Packer& packer = writer.packer;
    // A map's count comes before its members, so it must already include those the caller will
    // add: 3 entries with 1 to follow are announced as 4. If the caller then wrote none, the map
    // would be cut short.
    packer.pack_map(static_cast<std::uint32_t>(object.Size()) + membersToFollow);
    for (const ParamObject::Entry& entry : object.Entries()) {
        packText(packer, entry.key);
        packValue(writer, entry.value);
    }
}

std::string frameOf(std::string_view body)
{
    std::string frame;
    frame.reserve(frameHeaderBytes + body.size());
    // The prefix counts the body alone, not its own four bytes.
    putBigEndian(frame, static_cast<std::uint32_t>(body.size()));
    frame += body;
    return frame;
}

// Whether `text` is well-formed UTF-8: no stray continuation byte, no
// truncated sequence, no overlong form, no surrogate, nothing past U+10FFFF.
bool isUtf8(std::string_view text)
{
    const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = byte + text.size();
    while (byte < end) {
        const unsigned char lead = *byte++;
        if (lead < 0x80)
            continue;
        std::size_t following = 0;
        // The range the byte after the lead must fall in: narrower than
        // 80-BF where a wider one would allow an overlong form, a surrogate
        // or a code point past U+10FFFF.
        unsigned char low = 0x80, high = 0xbf;
        // Leads 80 to BF are continuation bytes, and C0 and C1 could only begin overlong forms, so
        // neither matches a branch and both are refused.
        if (lead >= 0xc2 && lead <= 0xdf)
            following = 1;
        else if (lead >= 0xe0 && lead <= 0xef) {
            following = 2;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            following = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        } else
            return false;
        // The length is tested first, so a sequence cut off by the end is refused without reading
        // past it.
        if (static_cast<std::size_t>(end - byte) < following || *byte < low || *byte > high)
            return false;
        // The first following byte has passed its narrower range above; the rest need only the
        // 10xxxxxx pattern.
        for (std::size_t i = 1; i < following; ++i)
            if ((byte[i] & 0xc0) != 0x80)
                return false;
        byte += following;
    }
    return true;
}

// Conversion from the parsed MessagePack tree; the first refusal wins.
class Converter {
public:
    explicit Converter(std::size_t depthLimit) : maxDepth(depthLimit) {}

    // Called for the body at depth 1 and, through value(), for a nested map at one more, so a
    // limit of 2 allows one level of nesting.
    std::optional<ParamObject> object(const msgpack::object& map, std::size_t depth)
    {
        if (map.type != msgpack::type::MAP)
            return refuse("the body is not a map");
        if (depth > maxDepth)
            return refuse("objects nest deeper than the limit");
        std::vector<ParamObject::Entry> entries;
        entries.reserve(map.via.map.size);
        // Holds views into the parsed data, which outlives this call, so looking for duplicates
        // copies no key.
        std::unordered_set<std::string_view> seen;
        seen.reserve(map.via.map.size);
        for (std::uint32_t i = 0; i < map.via.map.size; ++i) {
            const msgpack::object_kv& pair = map.via.map.ptr[i];
            if (pair.key.type != msgpack::type::STR)
                return refuse("a key is not a string");
            std::string_view key(pair.key.via.str.ptr, pair.key.via.str.size);
            if (!isUtf8(key))
                return refuse("a key is not UTF-8");
            // Makes good what FromDistinctEntries is told below: no two entries share a key.
            if (!seen.insert(key).second)
                return refuse("a key appears twice");
            std::optional<ParamObject::Value> converted = value(pair.val, depth);
            // The reason was already recorded where the value was refused.
            if (!converted)
                return std::nullopt;
            entries.push_back({std::string(key), std::move(*converted)});
        }
        return ParamObject::FromDistinctEntries(std::move(entries));
    }

    std::string error;

private:
    // Answers nullopt_t so that one call both records the reason and serves as the empty result,
    // whichever optional type the caller returns.
    std::nullopt_t refuse(std::string reason)
    {
        if (error.empty())
            error = std::move(reason);
        return std::nullopt;
    }

    template <class T>
    std::optional<ParamObject::Value> typedArray(const msgpack::object_ext& ext)
    {
        if (ext.size % 4 != 0)
            return refuse("a typed array's length is not a multiple of 4");
        std::vector<T> values(ext.size / 4);
        const auto* bytes = reinterpret_cast<const unsigned char*>(ext.data());
        // Undoes packTypedArray: 8 bytes give two elements, and none give an empty vector of the
        // right type.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = std::bit_cast<T>(getBigEndian(bytes + 4 * i));
        return ParamObject::Value(std::move(values));
    }

    std::optional<ParamObject::Value> value(const msgpack::object& item, std::size_t depth)
    {
        constexpr auto int32Max = std::numeric_limits<std::int32_t>::max();
        constexpr auto int32Min = std::numeric_limits<std::int32_t>::min();
        switch (item.type) {
        case msgpack::type::POSITIVE_INTEGER:
            // Compared as unsigned, so 2147483648 is refused here and does not wrap to a negative
            // number.
            if (item.via.u64 > static_cast<std::uint64_t>(int32Max))
                return refuse("an integer does not fit 32 bits");
            return ParamObject::Value(static_cast<std::int32_t>(item.via.u64));
        case msgpack::type::NEGATIVE_INTEGER:
            if (item.via.i64 < int32Min)
                return refuse("an integer does not fit 32 bits");
            return ParamObject::Value(static_cast<std::int32_t>(item.via.i64));
        case msgpack::type::FLOAT32:
            // msgpack keeps a parsed float 32 widened to a double, so narrowing it gives back the
            // value that was sent.
            return ParamObject::Value(static_cast<float>(item.via.f64));
        case msgpack::type::BOOLEAN:
            return ParamObject::Value(item.via.boolean);
        case msgpack::type::STR: {
            std::string_view text(item.via.str.ptr, item.via.str.size);
            if (!isUtf8(text))
                return refuse("a string is not UTF-8");
            return ParamObject::Value(std::string(text));
        }
        case msgpack::type::MAP: {
            std::optional<ParamObject> nested = object(item, depth + 1);
            if (!nested)
                return std::nullopt;
            return ParamObject::Value(ParamObject::Nested(std::move(*nested)));
        }
        case msgpack::type::EXT:
            if (item.via.ext.type() == intArrayExtension)
                return typedArray<std::int32_t>(item.via.ext);
            if (item.via.ext.type() == floatArrayExtension)
                return typedArray<float>(item.via.ext);
            return refuse("an extension type is unknown");
        case msgpack::type::FLOAT64:
            return refuse("a float is 64-bit; floats are 32-bit");
        // Nil, binary and plain MessagePack arrays end here.
        default:
            return refuse("a value has a type a ParamObject does not hold");
        }
    }

    std::size_t maxDepth;
};

} // namespace

std::string encodeBody(const ParamObject& object)
{
    msgpack::sbuffer buffer;
    Writer writer(buffer);
    packObject(writer, object);
    return std::string(buffer.data(), buffer.size());
}

std::string encodeFrame(const ParamObject& object) { return frameOf(encodeBody(object)); }

// Writes `object` with one member more: `key`, holding a map of members whose bodies are already
// encoded, so the same encoded body can go into many frames. `key` must not be among the object's
// own keys, and the members' keys must differ, since decodeBody refuses duplicates.
std::string encodeFrameWith(const ParamObject& object, std::string_view key, std::span<const EncodedMember> members)
{
    msgpack::sbuffer buffer;
    Writer writer(buffer);
    packObject(writer, object, 1);
    packText(writer.packer, key);
    writer.packer.pack_map(static_cast<std::uint32_t>(members.size()));
    for (const EncodedMember& member : members) {
        packText(writer.packer, member.key);
        // Copied as it stands, so each body must be exactly one MessagePack value, such as
        // encodeBody makes; anything else would shift the rest of the map.
        buffer.write(member.body.data(), member.body.size());
    }
    return frameOf(std::string_view(buffer.data(), buffer.size()));
}

std::uint32_t decodeFrameLength(const unsigned char* header) { return getBigEndian(header); }

DecodedBody decodeBody(std::string_view body, const FrameLimits& limits)
{
    if (body.size() > limits.maxBodyBytes)
        return {std::nullopt, "the frame is larger than the limit"};
    // Every element takes at least one byte, so no count can exceed the body
    // size; bounding the counts keeps the parser from reserving memory a
    // short body only claims to need. The parse depth also bounds arrays.
    const std::size_t count = body.size();
    // Converter enforces the exact depth; the parser's bound, one level wider, stops far deeper
    // input while the tree is still being built.
    const msgpack::unpack_limit parseLimits(count, count, count, count, count, limits.maxDepth + 1);
    try {
        std::size_t offset = 0;
        msgpack::object_handle handle = msgpack::unpack(body.data(), body.size(), offset, nullptr, nullptr, parseLimits);
        // The parser stops after the first whole value, so a 10-byte body whose map ends at 8 is
        // refused.
        if (offset != body.size())
            return {std::nullopt, "bytes follow the map"};
        Converter converter(limits.maxDepth);
        std::optional<ParamObject> object = converter.object(handle.get(), 1);
        return {std::move(object), std::move(converter.error)};
    } catch (const msgpack::depth_size_overflow&) {
        // Caught ahead of std::exception, its base, so that both depth checks report the same
        // words.
        return {std::nullopt, "objects nest deeper than the limit"};
    } catch (const std::exception& failure) {
        return {std::nullopt, std::string("the body is not MessagePack: ") + failure.what()};
    }
}

} // namespace net
