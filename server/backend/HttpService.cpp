// HTTP routing of the backend API.
#include "backend/HttpService.h"

#include <httplib.h>
#include <sys/socket.h>

#include "base/Log.h"
#include "forwarding/ForwardedClients.h"

namespace backendserver {
namespace {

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

// The library listens with a backlog of 5, so a burst of clients connecting
// at once overflows it and some wait for seconds; a bound socket may widen it.
template <class Server>
class ServerWithBacklog final : public Server {
public:
    using Server::Server;
    void widenBacklog() { ::listen(this->svr_sock_, SOMAXCONN); }
};

void send(httplib::Response& response, const Reply& reply)
{
    response.status = reply.status;
    if (reply.retryAfterSeconds > 0)
        response.set_header("Retry-After", std::to_string(reply.retryAfterSeconds));
    response.set_content(reply.body.dump(), "application/json");
}

std::string header(const httplib::Request& request, const char* name)
{
    return request.has_header(name) ? request.get_header_value(name) : std::string();
}

// The client's own address, also when the HTTP port's front passed the
// request on over loopback.
std::string clientAddress(const httplib::Request& request)
{
    return forwarding::ForwardedClients::instance().clientAddress(request.remote_addr,
                                                                  static_cast<std::uint16_t>(request.remote_port));
}

std::string parameter(const httplib::Request& request, const char* name)
{
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

// The database path as sent, before percent-decoding: an encoded character
// ('%2F' included) is outside the path alphabet and must be refused, not
// decoded into a different path.
std::string rawDatabasePath(const httplib::Request& request)
{
    constexpr std::string_view prefix = "/v1/db/";
    std::string_view target = request.target;
    target = target.substr(0, target.find('?'));
    return target.starts_with(prefix) ? std::string(target.substr(prefix.size())) : std::string("%");
}

std::string eventText(const nlohmann::json& answer, int limit)
{
    nlohmann::json children = nlohmann::json::array();
    auto first = answer.size() > static_cast<std::size_t>(limit) ? answer.size() - static_cast<std::size_t>(limit) : 0;
    for (auto i = first; i < answer.size(); ++i)
        children.push_back(answer[i]);
    return "event: value\ndata: " + children.dump() + "\n\n";
}

} // namespace

HttpService::HttpService(BackendCore& backendCore) : core(backendCore) {}

HttpService::~HttpService() { stop(); }

bool HttpService::start(const HttpSettings& chosen, std::string& error)
{
    settings = chosen;
    if (!settings.certificateFile.empty() || !settings.keyFile.empty()) {
        auto secure = std::make_unique<ServerWithBacklog<httplib::SSLServer>>(settings.certificateFile.c_str(),
                                                                               settings.keyFile.c_str());
        if (!secure->is_valid()) {
            error = "cannot load the TLS certificate or key";
            return false;
        }
        server = std::move(secure);
    } else {
        server = std::make_unique<ServerWithBacklog<httplib::Server>>();
    }
    int threads = settings.threads;
    server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server->set_payload_max_length(maximumBodyBytes);
    server->set_keep_alive_max_count(10000);
    // Answers are small; waiting to coalesce them costs a delayed-ACK round.
    server->set_tcp_nodelay(true);
    // The library's default shares the port (SO_REUSEPORT), which would let
    // a second server start on a port in use; only skip the TIME_WAIT wait.
    server->set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    addRoutes();

    if (settings.port == 0) {
        boundPort = server->bind_to_any_port(settings.host);
    } else if (server->bind_to_port(settings.host, settings.port)) {
        boundPort = settings.port;
    } else {
        boundPort = -1;
    }
    if (boundPort <= 0) {
        error = "cannot listen on " + settings.host + ":" + std::to_string(settings.port) +
                " (is the port in use?)";
        server.reset();
        return false;
    }
    if (auto* plain = dynamic_cast<ServerWithBacklog<httplib::Server>*>(server.get()))
        plain->widenBacklog();
    else if (auto* secure = dynamic_cast<ServerWithBacklog<httplib::SSLServer>*>(server.get()))
        secure->widenBacklog();
    servingEnded = false;
    serving = std::thread([this] {
        server->listen_after_bind();
        servingEnded = true;
    });
    // The library ignores a stop() that comes before its loop has started,
    // so do not hand the service out until the loop runs.
    while (!server->is_running() && !servingEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void HttpService::stop()
{
    core.leaderboard().shutdown();
    if (server)
        server->stop();
    if (serving.joinable())
        serving.join();
    server.reset();
}

void HttpService::addRoutes()
{
    auto& routes = *server;
    // Wraps handlers that need a signed-in caller.
    auto signedIn = [this](auto handler) {
        return [this, handler](const httplib::Request& request, httplib::Response& response) {
            auto caller = core.authenticate(header(request, "Authorization"));
            if (auto* refused = std::get_if<Reply>(&caller))
                return send(response, *refused);
            handler(std::get<std::string>(caller), request, response);
        };
    };

    // The root answers the game's internet check; the privacy page is what
    // the menu's policy button opens.
    routes.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("Callbreak\n", "text/plain");
    });
    routes.Get("/privacy", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(privacyPage, "text/html; charset=utf-8");
    });
    routes.Post("/v1/auth/anonymous", [this](const httplib::Request& request, httplib::Response& response) {
        send(response, core.signInAnonymously(header(request, "Authorization"), clientAddress(request)));
    });
    routes.Post("/v1/auth/idtoken", [this](const httplib::Request& request, httplib::Response& response) {
        send(response, core.signInWithIdToken(request.body, clientAddress(request)));
    });
    routes.Post("/v1/auth/link", signedIn([this](const std::string& uid, const httplib::Request& request,
                                                 httplib::Response& response) {
        send(response, core.link(uid, request.body));
    }));
    routes.Post("/v1/idp/token", [this](const httplib::Request& request, httplib::Response& response) {
        send(response, core.issueIdToken(request.body));
    });
    routes.Get("/v1/config", [this](const httplib::Request&, httplib::Response& response) {
        send(response, core.remoteValues());
    });
    routes.Post("/v1/analytics", signedIn([this](const std::string& uid, const httplib::Request& request,
                                                 httplib::Response& response) {
        send(response, core.logEvents(uid, request.body, clientAddress(request)));
    }));
    routes.Put(R"(/v1/db/(.*))", signedIn([this](const std::string& uid, const httplib::Request& request,
                                                httplib::Response& response) {
        send(response, core.writeNode(uid, rawDatabasePath(request), request.body));
    }));
    routes.Get(R"(/v1/db/(.*))", signedIn([this](const std::string& uid, const httplib::Request& request,
                                                httplib::Response& response) {
        std::string path = rawDatabasePath(request);
        if (!request.has_param("orderBy") && !request.has_param("limitToLast"))
            return send(response, core.readNode(uid, path));
        if (header(request, "Accept").find("text/event-stream") == std::string::npos)
            return send(response, core.query(path, parameter(request, "orderBy"), parameter(request, "limitToLast")));

        int limit = 0;
        Reply checked = core.checkLiveQuery(path, parameter(request, "orderBy"), parameter(request, "limitToLast"), limit);
        if (!checked.ok())
            return send(response, checked);
        if (auto refused = takeStreamPlace(uid))
            return send(response, *refused);
        response.set_header("Cache-Control", "no-cache");
        auto& feed = core.leaderboard();
        auto keepAlive = settings.keepAliveInterval;
        // The first call sends the current answer at once; later calls wait
        // for a newer one, sending a comment line when there is none.
        response.set_chunked_content_provider(
            "text/event-stream",
            [&feed, limit, keepAlive, seen = std::optional<std::uint64_t>(), lastSent = std::string(),
             lastWrite = std::chrono::steady_clock::now()](std::size_t, httplib::DataSink& sink) mutable {
                std::optional<LeaderboardFeed::Snapshot> next;
                if (!seen)
                    next = feed.current();
                else
                    next = feed.waitNewer(*seen, keepAlive);
                if (feed.isShutDown()) {
                    sink.done();
                    return false;
                }
                const auto now = std::chrono::steady_clock::now();
                std::string text = next ? eventText(next->answer, limit) : lastSent;
                if (next)
                    seen = next->version;
                // A change below a shorter limit leaves this stream's answer
                // as it was; a comment line still goes out now and then, so
                // that a vanished subscriber is noticed on a busy board too.
                if (text == lastSent) {
                    if (now - lastWrite < keepAlive)
                        return true;
                    lastWrite = now;
                    return sink.write(": keep-alive\n\n", 15);
                }
                lastSent = text;
                lastWrite = now;
                return sink.write(text.data(), text.size());
            },
            [this, uid](bool) { releaseStreamPlace(uid); });
    }));

    routes.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                     httplib::Response& response) {
        if (!response.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        Reply reply = response.status == 404 ? Reply::error(404, "not-found", "no such endpoint")
                      : response.status == 413 ? Reply::error(413, "too-large", "the request body is larger than 64 KiB")
                                               : Reply::error(response.status, "bad-request", "the request was refused");
        send(response, reply);
        return httplib::Server::HandlerResponse::Handled;
    }));
    routes.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        base::Log::write("backend: a request failed with an exception");
        send(response, Reply::error(500, "internal", "the server failed to answer"));
    });
}

std::optional<Reply> HttpService::takeStreamPlace(const std::string& uid)
{
    std::lock_guard lock(streamsMutex);
    if (openStreams >= settings.threads / 2)
        return Reply::error(503, "busy", "too many live queries are open; try again later");
    int& mine = streamsByUser[uid];
    if (mine >= streamsPerUser)
        return Reply::error(429, "too-many-streams", "close a live query before opening another");
    ++mine;
    ++openStreams;
    return std::nullopt;
}

void HttpService::releaseStreamPlace(const std::string& uid)
{
    std::lock_guard lock(streamsMutex);
    --openStreams;
    if (auto mine = streamsByUser.find(uid); mine != streamsByUser.end() && --mine->second <= 0)
        streamsByUser.erase(mine);
}

} // namespace backendserver
