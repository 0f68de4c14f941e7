// The service's threads, listener and shutdown.
#include "backend/HttpService.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "backend/HttpConnection.h"
#include "backend/LiveStreams.h"
#include "base/Log.h"

namespace backendserver {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;

// Runs the HTTP service's threads and listener. start() builds a whole Running, binds it and only
// then starts one thread per I/O context. A single accept chain on the first context hands sockets
// to the contexts in turn, and serveConnection() takes each from there. Requests run on a separate
// worker pool, and the connections share one HttpServiceParts. stop() must end the threads before
// it destroys what their handlers refer to.
std::size_t ioThreadCount(int chosen)
{
    if (chosen > 0)
        return static_cast<std::size_t>(chosen);
    // hardware_concurrency() may be 0 when the count is unknown, which the clamp lifts to 1; 6
    // cores give 3 threads and 16 give 4, not 8.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
}

} // namespace

struct HttpService::Running {
    Running(BackendCore& core, const HttpSettings& chosen)
        : settings(chosen)
    {
        // A count of 0 or less becomes one worker; cast as it is, a negative one would turn into a
        // huge size.
        workers.emplace(static_cast<std::size_t>(std::max(1, chosen.threads)));
        for (std::size_t i = 0; i < ioThreadCount(chosen.ioThreads); ++i) {
            contexts.push_back(std::make_unique<asio::io_context>(1));
            // Without a guard, run() would return as soon as its context had nothing pending, and
            // that thread would serve no later connection.
            guards.emplace_back(asio::make_work_guard(*contexts.back()));
        }
        std::vector<asio::io_context*> raw;
        for (auto& context : contexts)
            raw.push_back(context.get());
        streams.emplace(core, LiveStreams::Settings{chosen.keepAliveInterval, chosen.streamBacklogBytes}, raw, *workers);
        // Refers to the settings copy in this object, not to `chosen`, which the caller may drop
        // after start().
        parts.emplace(HttpServiceParts{core, settings, *workers, *streams, nullptr});
        acceptor.emplace(*contexts.front());
        retryTimer.emplace(*contexts.front());
    }

    // The thread a new connection goes to, in turn.
    std::size_t nextThread() { return next++ % contexts.size(); }

    void accept()
    {
        const std::size_t thread = nextThread();
        acceptor->async_accept(*contexts[thread], [this, thread](const error_code& error, asio::ip::tcp::socket socket) {
            // Closing the acceptor ends the pending accept with an error; leaving here keeps that
            // from starting a retry.
            if (!acceptor->is_open())
                return;
            if (error) {
                // Out of descriptors, typically: try again shortly rather
                // than spin.
                base::Log::write("backend: accepting a connection failed: ", error.message());
                retryTimer->expires_after(std::chrono::milliseconds(100));
                retryTimer->async_wait([this](const error_code& waitError) {
                    if (!waitError)
                        accept();
                });
                return;
            }
            serveConnection(*parts, std::move(socket), thread);
            accept();
        });
    }

    // stop() takes these down in the order that lets each go safely.
    HttpSettings settings;
    std::optional<asio::thread_pool> workers;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::optional<LiveStreams> streams;
    std::optional<asio::ssl::context> tls;
    std::optional<HttpServiceParts> parts;
    std::optional<asio::ip::tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> retryTimer;
    std::vector<std::thread> threads;
    std::atomic<std::size_t> next{0};
    int boundPort = 0;
};

HttpService::HttpService(BackendCore& backendCore) : core(backendCore) {}

HttpService::~HttpService() { stop(); }

int HttpService::port() const { return running ? running->boundPort : 0; }

bool HttpService::start(const HttpSettings& settings, std::string& error)
{
    auto service = std::make_unique<Running>(core, settings);
    // Either name alone asks for TLS, so a missing partner fails the start instead of serving
    // plain HTTP.
    if (!settings.certificateFile.empty() || !settings.keyFile.empty()) {
        service->tls.emplace(asio::ssl::context::tls_server);
        error_code failed;
        service->tls->use_certificate_chain_file(settings.certificateFile, failed);
        if (!failed)
            service->tls->use_private_key_file(settings.keyFile, asio::ssl::context::pem, failed);
        if (failed) {
            error = "cannot load the TLS certificate or key";
            return false;
        }
        service->parts->tls = &*service->tls;
    }

    error_code failed;
    // Takes numeric addresses only: a host name such as localhost fails here, skips the steps
    // below and ends in the listen error.
    auto address = asio::ip::make_address(settings.host, failed);
    auto& acceptor = *service->acceptor;
    if (!failed) {
        asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(settings.port));
        acceptor.open(endpoint.protocol(), failed);
        // Only skip the TIME_WAIT wait: sharing the port (SO_REUSEPORT)
        // would let a second server start on a port in use.
        if (!failed)
            acceptor.set_option(asio::socket_base::reuse_address(true), failed);
        if (!failed)
            acceptor.bind(endpoint, failed);
        if (!failed)
            acceptor.listen(asio::socket_base::max_listen_connections, failed);
    }
    if (failed) {
        error = "cannot listen on " + settings.host + ":" + std::to_string(settings.port) + " (is the port in use?)";
        return false;
    }
    service->boundPort = acceptor.local_endpoint().port();
    running = std::move(service);
    running->streams->start();
    running->accept();
    for (auto& context : running->contexts)
        running->threads.emplace_back([io = context.get()] { io->run(); });
    return true;
}

void HttpService::stop()
{
    if (!running)
        return;
    // The acceptor and timer are not thread-safe, so they are closed on the thread that uses them;
    // if the context stops first, the resets below do it.
    asio::post(*running->contexts.front(), [service = running.get()] {
        error_code ignored;
        service->acceptor->close(ignored);
        service->retryTimer->cancel();
    });
    running->streams->stop();
    for (auto& context : running->contexts)
        context->stop();
    for (auto& thread : running->threads)
        thread.join();
    // Requests still queued are dropped with their connections; those
    // under way finish first. Then what is left waiting on the I/O
    // contexts goes with them, while the rest it refers to is still there.
    running->workers->stop();
    // A request that finishes here still posts its answer to an I/O context, so the contexts must
    // outlive the join.
    running->workers->join();
    running->workers.reset();
    running->acceptor.reset();
    running->retryTimer.reset();
    running->guards.clear();
    // Dropping the pending handlers can release the last reference to a connection, whose
    // destructor calls into `streams`. Left to the members' reverse order of destruction,
    // `streams` would be gone before the contexts.
    running->contexts.clear();
    running.reset();
}

} // namespace backendserver
