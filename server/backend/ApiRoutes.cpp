// The endpoint table of the HTTP API.
#include "backend/ApiRoutes.h"

namespace backendserver {
namespace {

// Maps a request's method and path to one BackendCore call. Routes open to everyone are matched
// first; a gate then turns away unknown endpoints, and only what passes it has its session
// checked. The uid handed to the signed-in calls comes from that session, not from the request. A
// live query yields its checked reply together with what the HTTP service needs to open the
// stream.
constexpr std::string_view databasePrefix = "/v1/db/";

constexpr const char* privacyPage = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Callbreak: privacy</title></head>
<body style="font-family: sans-serif; max-width: 40em; margin: 2em auto; line-height: 1.5">
<h1>Privacy</h1>
<p>Callbreak keeps one profile per player on this server: the display name, the avatar,
experience, level, chips, games played and won, and the state of the daily reward.
A player who signs in with an account also gives the account's name and photo address.</p>
<p>The game records which screens and buttons are used (for example "opened the shop"),
tied to the profile's id, to see how the game is played. Nothing is sold or shared.</p>
<p>The leaderboard shows the name and experience of the ten players with the most experience.</p>
<p>To have a profile removed, ask the operator of this server.</p>
</body></html>
)";

// Gives -1 for anything but a hex digit, which is how percentDecoded tells an escape from a stray
// '%'. For 'b' the result is 98 - 97 + 10 = 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Works in a single pass, so its own output is not decoded again: "%2520" becomes "%20". A broken
// escape such as "%4" or "%zz" is copied unchanged.
std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // For "%2F" this is 2 * 16 + 15 = 47, the character '/'.
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string parameter(const std::map<std::string, std::string, std::less<>>& parameters, std::string_view name)
{
    auto found = parameters.find(name);
    return found == parameters.end() ? std::string() : found->second;
}

Reply notFound() { return Reply::error(404, "not-found", "no such endpoint"); }

} // namespace

std::map<std::string, std::string, std::less<>> queryParameters(std::string_view query)
{
    std::map<std::string, std::string, std::less<>> parameters;
    while (!query.empty()) {
        std::string_view pair = query.substr(0, query.find('&'));
        // Drops the pair and its '&'. The last pair has no '&', so the minimum keeps the cut
        // within the text: "b=2" removes 3, not 4.
        query.remove_prefix(std::min(query.size(), pair.size() + 1));
        if (pair.empty())
            continue;
        auto equals = pair.find('=');
        // emplace leaves an existing name alone, which makes the first of repeated names count.
        // Only the first '=' splits, so "a=b=c" gives a the value "b=c", and a name without '='
        // gets an empty value.
        parameters.emplace(percentDecoded(pair.substr(0, equals)),
                           equals == std::string_view::npos ? std::string() : percentDecoded(pair.substr(equals + 1)));
    }
    return parameters;
}

Routed routeRequest(BackendCore& core, const ApiRequest& request)
{
    const std::string_view target = request.target;
    const std::size_t queryStart = target.find('?');
    const std::string_view path = target.substr(0, queryStart);
    const std::string_view query = queryStart == std::string_view::npos ? std::string_view() : target.substr(queryStart + 1);
    const std::string& method = request.method;

    // The root answers the game's internet check; the privacy page is what
    // the menu's policy button opens.
    if (method == "GET" && path == "/")
        return {Reply::page("text/plain", "Callbreak\n"), std::nullopt};
    if (method == "GET" && path == "/privacy")
        return {Reply::page("text/html; charset=utf-8", privacyPage), std::nullopt};
    if (method == "POST" && path == "/v1/auth/anonymous")
        return {core.signInAnonymously(request.authorization, request.address), std::nullopt};
    if (method == "POST" && path == "/v1/auth/idtoken")
        return {core.signInWithIdToken(request.body, request.address), std::nullopt};
    if (method == "POST" && path == "/v1/idp/token")
        return {core.issueIdToken(request.body), std::nullopt};
    if (method == "GET" && path == "/v1/config")
        return {core.remoteValues(), std::nullopt};

    const bool database = path.starts_with(databasePrefix);
    // Method and path are tested together here, so the branches below may look at the path alone.
    // A known path with the wrong method is answered with 404 as well.
    const bool signedInOnly = (method == "POST" && (path == "/v1/auth/link" || path == "/v1/analytics")) ||
                              ((method == "PUT" || method == "GET") && database);
    if (!signedInOnly)
        return {notFound(), std::nullopt};
    // Placed after the gate so that an unknown endpoint costs no session lookup.
    auto caller = core.authenticateSession(request.authorization);
    if (auto* refused = std::get_if<Reply>(&caller))
        return {*refused, std::nullopt};
    const auto& session = std::get<SignedInSession>(caller);

    if (path == "/v1/auth/link")
        return {core.link(session.uid, request.body), std::nullopt};
    if (path == "/v1/analytics")
        return {core.logEvents(session.uid, request.body, request.address), std::nullopt};
    // The database path as sent, before percent-decoding: an encoded
    // character ('%2F' included) is outside the path alphabet and must be
    // refused, not decoded into a different path.
    const std::string databasePath(path.substr(databasePrefix.size()));
    if (method == "PUT")
        return {core.writeNode(session.uid, databasePath, request.body), std::nullopt};

    const auto parameters = queryParameters(query);
    // One of the two parameters is enough to make this a query; the missing one then reads as
    // empty and the query check refuses it.
    if (!parameters.contains("orderBy") && !parameters.contains("limitToLast"))
        return {core.readNode(session.uid, databasePath), std::nullopt};
    const std::string orderBy = parameter(parameters, "orderBy");
    const std::string limitToLast = parameter(parameters, "limitToLast");
    if (request.accept.find("text/event-stream") == std::string::npos)
        return {core.query(databasePath, orderBy, limitToLast), std::nullopt};
    int limit = 0;
    Reply checked = core.checkLiveQuery(databasePath, orderBy, limitToLast, limit);
    if (!checked.ok())
        return {checked, std::nullopt};
    // The token hash and expiry travel with the start, so that the stream can be tied to this
    // session.
    return {checked, LiveQueryStart{session.uid, limit, session.tokenHash, session.expiresAt}};
}

} // namespace backendserver
