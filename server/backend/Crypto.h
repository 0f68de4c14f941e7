// The few cryptographic pieces the backend needs, on OpenSSL: random
// secrets, SHA-256, HMAC-SHA256, base64url and a constant-time comparison.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace backendserver {

// `bytes` random bytes from the system's secure generator, as lower-case hex.
std::string randomHex(std::size_t bytes);
// An identifier of `length` letters and digits from the secure generator.
std::string randomIdentifier(std::size_t length);
// Raw random bytes.
std::string randomBytes(std::size_t bytes);

std::string sha256Hex(std::string_view data);
// Raw 32-byte HMAC-SHA256 of `data` under `key`.
std::string hmacSha256(std::string_view key, std::string_view data);

std::string base64UrlEncode(std::string_view data);
// nullopt when `text` holds characters outside the base64url alphabet.
std::optional<std::string> base64UrlDecode(std::string_view text);

// Compares without leaking where the first difference is.
bool equalInConstantTime(std::string_view a, std::string_view b);

} // namespace backendserver
