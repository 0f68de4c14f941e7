// OpenSSL-backed helpers; base64url is small enough to write out.
#include "backend/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <cstdlib>

namespace backendserver {
namespace {

// A character's position is its six-bit value, for encoding and decoding alike, so reordering this
// string would make text encoded earlier decode to different bytes.
constexpr std::string_view base64UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

} // namespace

std::string randomBytes(std::size_t bytes)
{
    std::string buffer(bytes, '\0');
    // Without randomness no secret can be made; going on would hand out
    // guessable tokens, so stop the process instead.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(buffer.data()), static_cast<int>(bytes)) != 1)
        std::abort();
    return buffer;
}

// Each byte becomes two lowercase digits, high half first, so the 32 bytes loadSigningKey asks for
// give a 64-character key.
std::string randomHex(std::size_t bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string raw = randomBytes(bytes);
    std::string hex;
    hex.reserve(bytes * 2);
    for (unsigned char byte : raw) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xf];
    }
    return hex;
}

std::string randomIdentifier(std::size_t length)
{
    static constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string identifier;
    // Dropped bytes can leave a round short, so fresh rounds are drawn until the length is
    // reached; a length of zero draws nothing.
    while (identifier.size() < length) {
        for (unsigned char byte : randomBytes(length)) {
            // 248 = 4 * 62: dropping higher bytes keeps every letter equally likely.
            if (byte < 248 && identifier.size() < length)
                identifier += letters[byte % letters.size()];
        }
    }
    return identifier;
}

std::string sha256Hex(std::string_view data)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0xf];
    }
    return hex;
}

// Returns the 32 raw bytes of the MAC, not hex. They may include zero bytes, so the string is
// built from the length rather than as a C string.
std::string hmacSha256(std::string_view key, std::string_view data)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), mac.data(), &length);
    return std::string(reinterpret_cast<const char*>(mac.data()), length);
}

std::string base64UrlEncode(std::string_view data)
{
    std::string text;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char byte : data) {
        // Only the low `bits` bits are still pending; older ones were already written and may
        // shift off the top harmlessly.
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            text += base64UrlAlphabet[(buffer >> bits) & 0x3f];
        }
    }
    // One or two bytes left over from groups of three leave 2 or 4 bits, which are filled with
    // zeros on the right; no '=' is added. "M" (0x4D) gives 19, then 01 widened to 010000, so
    // "TQ".
    if (bits > 0)
        text += base64UrlAlphabet[(buffer << (6 - bits)) & 0x3f];
    return text;
}

// Any character outside the alphabet, '=' included, fails the whole text; empty text gives empty
// data.
std::optional<std::string> base64UrlDecode(std::string_view text)
{
    std::string data;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        auto value = base64UrlAlphabet.find(c);
        if (value == std::string_view::npos)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        // Up to 6 bits can remain at the end and are dropped: "TQ" carries 12 bits, of which 8
        // make "M" and 4 are filler.
        if (bits >= 8) {
            bits -= 8;
            data += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    return data;
}

bool equalInConstantTime(std::string_view a, std::string_view b)
{
    // The sizes must match first, because CRYPTO_memcmp reads a.size() bytes from both. Only the
    // contents are compared in constant time; a length mismatch returns at once.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace backendserver
