// The stand-in provider's signed tokens.
#include "backend/IdTokens.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "backend/Crypto.h"

namespace backendserver {
namespace {

// Issues and checks signed ID tokens. issue() encodes the claims as JSON and appends an HMAC over
// the encoded text; verify() recomputes that HMAC under the same key before it parses the claims,
// then checks issuer, expiry and subject. Neither keeps state between calls, and the caller
// supplies the time.
constexpr const char* issuer = "callbreak-idp";

std::string lowerCase(std::string text)
{
    // tolower() is undefined for negative char values, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string StandInIdentityProvider::issue(const std::string& email, const std::string& displayName,
                                           const std::string& photoUrl, std::int64_t now) const
{
    // Spellings of an address that differ only in case share one subject, while the email claim
    // keeps the one given.
    nlohmann::json claims = {{"iss", issuer},       {"sub", "idp:" + lowerCase(email)},
                             {"email", email},      {"name", displayName},
                             {"picture", photoUrl}, {"iat", now},
                             {"exp", now + lifetimeSeconds}};
    std::string body = base64UrlEncode(claims.dump());
    return body + "." + base64UrlEncode(hmacSha256(key, body));
}

std::optional<Identity> StandInIdentityProvider::verify(const std::string& idToken, std::int64_t now) const
{
    auto dot = idToken.find('.');
    if (dot == std::string::npos)
        return std::nullopt;
    std::string body = idToken.substr(0, dot);
    auto signature = base64UrlDecode(std::string_view(idToken).substr(dot + 1));
    if (!signature || !equalInConstantTime(*signature, hmacSha256(key, body)))
        return std::nullopt;
    auto text = base64UrlDecode(body);
    if (!text)
        return std::nullopt;
    auto claims = nlohmann::json::parse(*text, nullptr, false);
    if (!claims.is_object() || claims.value("iss", "") != issuer)
        return std::nullopt;
    auto expires = claims.find("exp");
    auto subject = claims.find("sub");
    // A token issued at 1000 expires at 4600: it passes at 4599 and fails at 4600.
    if (expires == claims.end() || !expires->is_number_integer() || expires->get<std::int64_t>() <= now)
        return std::nullopt;
    if (subject == claims.end() || !subject->is_string() || subject->get<std::string>().empty())
        return std::nullopt;
    // Missing or non-string profile claims become empty strings instead of rejecting the token.
    auto text_of = [&](const char* name) {
        auto found = claims.find(name);
        return found != claims.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    return Identity{subject->get<std::string>(), text_of("email"), text_of("name"), text_of("picture")};
}

} // namespace backendserver
