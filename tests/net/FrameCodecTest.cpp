/*
 * Checks the codec that turns a ParamObject into a MessagePack map and back. encodeBody gives the
 * map alone and encodeFrame puts its length in front; decodeBody returns either an object or an
 * error text, within limits on size and nesting. One group of tests encodes objects and compares
 * bytes or decoded results. The other writes bodies by hand as hex and expects a particular
 * refusal for each.
 */
#include "net/wire/FrameCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads two digits per byte, so "a161" becomes the bytes a1 and 61; an odd last digit is dropped.
// Callers split the digits into adjacent literals to set the parts of a message apart.
std::string hex(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// Holds each value type along with its edge cases: both ends of the 32-bit range, empty arrays, a
// nested object and an empty key.
net::ParamObject everyType()
{
    net::ParamObject object;
    object.PutInt("i", -7);
    object.PutInt("big", 2147483647);
    // The lowest 32-bit integer is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    object.PutInt("small", -2147483647 - 1);
    object.PutFloat("f", 0.1f);
    // Whole-valued floats stay floats.
    object.PutFloat("whole", 2.0f);
    object.PutFloat("huge", 5.3e16f);
    object.PutFloat("negative", -1.0f);
    object.PutBool("b", false);
    object.PutUtfString("s", "Queen of Spades \xE2\x99\xA0");
    object.PutIntArray("ia", {1, -2, 3});
    object.PutFloatArray("fa", {-3.0f, 3.25f});
    object.PutIntArray("emptyInts", {});
    object.PutFloatArray("emptyFloats", {});
    net::ParamObject inner;
    inner.PutInt("id", 2);
    inner.PutUtfString("", "empty key");
    object.PutParamObject("o", inner);
    return object;
}

TEST(FrameCodec, RoundTripKeepsTypesAndKeyOrder)
{
    net::ParamObject object = everyType();
    net::DecodedBody decoded = net::decodeBody(net::encodeBody(object), {});
    ASSERT_TRUE(decoded.object) << decoded.error;
    EXPECT_EQ(*decoded.object, object);
    // Key order gets its own check, so the test holds whether or not equality takes order into
    // account.
    EXPECT_EQ(decoded.object->GetKeys(), object.GetKeys());
    // The two empty arrays keep their own types.
    EXPECT_TRUE(decoded.object->GetIntArray("emptyInts"));
    EXPECT_TRUE(decoded.object->GetFloatArray("emptyFloats"));
    EXPECT_EQ(decoded.object->GetFloat("whole"), 2.0f);
}

// encodeFrameWith receives bodies that are already encoded and places them under one key after the
// members of the head. The result must match, byte for byte, the frame made by encoding the whole
// object in one go.
TEST(FrameCodec, PreEncodedMembersMakeTheSameFrameAsEncodingTheWhole)
{
    net::ParamObject small;
    small.PutInt("id", 1);
    const net::ParamObject parts[] = {small, everyType()};
    const std::string bodies[] = {net::encodeBody(parts[0]), net::encodeBody(parts[1])};
    const std::vector<net::EncodedMember> members = {{"1", bodies[0]}, {"two", bodies[1]}};
    net::ParamObject head;
    head.PutUtfString("t", "roomList");
    head.PutBool("last", true);
    // A count of 0 matters too: the key must still be written, with an empty map as its value.
    for (std::size_t count : {0u, 1u, 2u}) {
        net::ParamObject nested;
        for (std::size_t i = 0; i < count; ++i)
            nested.PutParamObject(std::string(members[i].key), parts[i]);
        net::ParamObject whole = head;
        // Added after the head's own keys, "rooms" comes last, which is where encodeFrameWith
        // writes it.
        whole.PutParamObject("rooms", nested);
        EXPECT_EQ(net::encodeFrameWith(head, "rooms", std::span(members).first(count)), net::encodeFrame(whole)) << count;
    }
}

TEST(FrameCodec, FrameIsBigEndianLengthThenMap)
{
    net::ParamObject object;
    object.PutInt("x", 0);
    std::string frame = net::encodeFrame(object);
    // fixmap of 1, fixstr "x", positive fixint 0.
    EXPECT_EQ(frame, hex("00000004" "81" "a178" "00"));
    // The temporary string lives until the end of the full expression, so the pointer stays valid
    // during the call.
    EXPECT_EQ(net::decodeFrameLength(reinterpret_cast<const unsigned char*>(hex("01020304").data())), 0x01020304u);
}

TEST(FrameCodec, FloatsAreFloat32AndTypedArraysAreExtensions)
{
    net::ParamObject scalar;
    scalar.PutFloat("f", 1.0f);
    // ca marks a 32-bit float in MessagePack, and 3f800000 is 1.0.
    EXPECT_EQ(net::encodeBody(scalar), hex("81" "a166" "ca3f800000"));

    net::ParamObject object;
    object.PutIntArray("a", {1, -1});
    object.PutFloatArray("f", {1.0f});
    // d7 opens an extension of 8 bytes and d6 one of 4. Type 01 carries integers, here 00000001
    // and ffffffff for 1 and -1; type 02 carries floats. Elements are big-endian, four bytes each.
    EXPECT_EQ(net::encodeBody(object), hex("82" "a161" "d70100000001ffffffff" "a166" "d6023f800000"));
}

struct Refusal {
    const char* name;
    std::string body;
    // The start of the expected message; the decoder may add details after it.
    const char* error;
};

TEST(FrameCodec, RefusesWhatIsNotAParamObject)
{
    // Each body breaks one rule. The integers sit just outside the range: ce80000000 is 2147483648
    // and d3ffffffff7fffffff is -2147483649. The truncated map announces two entries and ends
    // after its first key.
    const Refusal cases[] = {
        {"empty", "", "the body is not MessagePack"},
        {"not a map", hex("93010203"), "the body is not a map"},
        {"truncated", hex("82a161"), "the body is not MessagePack"},
        {"trailing bytes", hex("80" "00"), "bytes follow the map"},
        {"integer key", hex("810101"), "a key is not a string"},
        {"repeated key", hex("82a16101a16102"), "a key appears twice"},
        {"nil value", hex("81a161c0"), "a value has a type a ParamObject does not hold"},
        {"plain array value", hex("81a1619101"), "a value has a type a ParamObject does not hold"},
        {"binary value", hex("81a161c40101"), "a value has a type a ParamObject does not hold"},
        {"integer above 32 bits", hex("81a161ce80000000"), "an integer does not fit 32 bits"},
        {"integer below 32 bits", hex("81a161d3ffffffff7fffffff"), "an integer does not fit 32 bits"},
        {"64-bit float", hex("81a161cb3ff0000000000000"), "a float is 64-bit; floats are 32-bit"},
        {"unknown extension", hex("81a161d40700"), "an extension type is unknown"},
        {"typed array of 3 bytes", hex("81a161c70301000000"), "a typed array's length is not a multiple of 4"},
        // A map that claims four billion entries in a few bytes.
        {"huge count", hex("dfffffffff"), "the body is not MessagePack"},
    };
    for (const Refusal& refusal : cases) {
        net::DecodedBody decoded = net::decodeBody(refusal.body, {});
        EXPECT_FALSE(decoded.object) << refusal.name;
        // rfind from position 0 can match at the very start alone, which makes this a prefix test.
        EXPECT_EQ(decoded.error.rfind(refusal.error, 0), 0u) << refusal.name << ": " << decoded.error;
    }
}

// {"a": <str of `bytes`>}, and the same bytes as a key of a nested map.
std::string withString(std::string_view bytes)
{
    // a0 plus the length is the header of a short MessagePack string, which holds for at most 31
    // bytes. The longest text used here has 6.
    return hex("81a161") + static_cast<char>(0xa0 + bytes.size()) + std::string(bytes);
}
std::string withKey(std::string_view bytes)
{
    // The second 81 opens the inner map, the bytes become its one key, and the final 00 is the
    // value 0 that completes the entry.
    return hex("81a16181") + static_cast<char>(0xa0 + bytes.size()) + std::string(bytes) + hex("00");
}

TEST(FrameCodec, StringsAndKeysMustBeUtf8)
{
    struct Text {
        const char* name;
        std::string bytes;
        bool utf8;
    };
    // The valid and invalid texts meet at the borders of UTF-8: f4 8f bf bf is U+10FFFF, while f4
    // 90 80 80 would be U+110000. c0 af spells a slash in two bytes where one is enough, and ed a0
    // 80 is the surrogate U+D800. The literal "\xe2" "ab" is split because a hex escape would
    // otherwise take in the letters.
    const Text texts[] = {
        {"ASCII", "spades", true},
        {"two bytes", "\xc3\xa9", true},
        {"three bytes", "\xe2\x99\xa0", true},
        {"four bytes", "\xf0\x9f\x82\xa1", true},
        {"the last code point", "\xf4\x8f\xbf\xbf", true},
        {"the bytes of a bad room name", "\xa3\xff\xfe\xfd", false},
        {"a lone continuation byte", "a\x80", false},
        {"a truncated sequence", "\xe2\x99", false},
        {"a lead byte followed by ASCII", "\xe2" "ab", false},
        {"an overlong slash", "\xc0\xaf", false},
        {"an overlong three-byte form", "\xe0\x80\xaf", false},
        {"an overlong four-byte form", "\xf0\x80\x80\xaf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"a five-byte lead", "\xf8\x88\x80\x80\x80", false},
    };
    for (const Text& text : texts) {
        // The same bytes are tried in both places, since values and keys are refused with
        // different messages.
        net::DecodedBody asValue = net::decodeBody(withString(text.bytes), {});
        net::DecodedBody asKey = net::decodeBody(withKey(text.bytes), {});
        EXPECT_EQ(asValue.object.has_value(), text.utf8) << text.name;
        EXPECT_EQ(asKey.object.has_value(), text.utf8) << text.name;
        if (text.utf8) {
            EXPECT_EQ(asValue.object->GetUtfString("a"), text.bytes) << text.name;
            EXPECT_TRUE(asKey.object->GetParamObject("a")->ContainsKey(text.bytes)) << text.name;
        } else {
            EXPECT_EQ(asValue.error, "a string is not UTF-8") << text.name;
            EXPECT_EQ(asKey.error, "a key is not UTF-8") << text.name;
        }
    }
}

// Counts the innermost map as level 1 and wraps it depth - 1 times, so nestedTo(4) is four maps in
// all.
net::ParamObject nestedTo(std::size_t depth)
{
    net::ParamObject object;
    object.PutInt("leaf", 1);
    for (std::size_t level = 1; level < depth; ++level) {
        net::ParamObject outer;
        outer.PutParamObject("o", object);
        object = std::move(outer);
    }
    return object;
}

TEST(FrameCodec, NestingLimitCountsTheTopMapAsOne)
{
    net::FrameLimits limits;
    limits.maxDepth = 4;
    EXPECT_TRUE(net::decodeBody(net::encodeBody(nestedTo(4)), limits).object);
    net::DecodedBody tooDeep = net::decodeBody(net::encodeBody(nestedTo(5)), limits);
    EXPECT_FALSE(tooDeep.object);
    EXPECT_EQ(tooDeep.error, "objects nest deeper than the limit");
}

TEST(FrameCodec, DeepArraysAreStoppedByTheParser)
{
    // 100 000 nested one-element arrays: refused without recursing that far.
    std::string body = hex("81a161") + std::string(100000, '\x91') + hex("01");
    // The body is 100 004 bytes and the size limit 1 048 576, so the depth limit of 16 has to be
    // what refuses it.
    net::DecodedBody decoded = net::decodeBody(body, {1 << 20, 16});
    EXPECT_FALSE(decoded.object);
    EXPECT_EQ(decoded.error, "objects nest deeper than the limit");
}

TEST(FrameCodec, SizeLimitIsInclusive)
{
    net::ParamObject object;
    object.PutUtfString("s", std::string(100, 'a'));
    std::string body = net::encodeBody(object);
    // The limit is compared with the whole encoded body, which is longer than the 100 letters
    // because the map, key and string headers count as well. A body of exactly the limit passes;
    // with one byte less it is refused.
    EXPECT_TRUE(net::decodeBody(body, {body.size(), 16}).object);
    net::DecodedBody refused = net::decodeBody(body, {body.size() - 1, 16});
    EXPECT_FALSE(refused.object);
    EXPECT_EQ(refused.error, "the frame is larger than the limit");
}

} // namespace
