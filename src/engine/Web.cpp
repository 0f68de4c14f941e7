// Requests through cpp-httplib on worker threads.
#include "engine/Web.h"

#include "engine/Engine.h"
#include "base/Log.h"

#include <httplib.h>

#include <algorithm>

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program; openInSystemBrowser() passes it on so that the
// child inherits the whole environment.
extern char** environ;

namespace engine {

bool isWebAddress(const std::string& url)
{
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return false;
    std::string scheme = url.substr(0, schemeEnd);
    if (scheme != "http" && scheme != "https")
        return false;
    std::size_t hostStart = schemeEnd + 3;
    std::size_t hostEnd = url.find_first_of("/?#", hostStart);
    if (hostEnd == hostStart || hostStart >= url.size())
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Without the cast, bytes above 0x7F would be negative where char is signed and count as
        // control characters; with it, UTF-8 bytes pass.
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

bool openInSystemBrowser(const std::string& url)
{
    if (!isWebAddress(url)) {
        base::Log::write("open page: refused, not a web address: ", url);
        return false;
    }
    std::string program = "xdg-open";
    std::string address = url;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        base::Log::write("open page: cannot start xdg-open");
        return false;
    }
    // xdg-open hands the address to the browser and exits; reap it so that
    // no zombie is left.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

WebRequests::WebRequests(Engine& owner) : engine(owner), shared(std::make_shared<Shared>())
{
    shared->engine = &owner;
    deadlineService = engine.addFrameService("web request deadlines", [this] { enforceDeadlines(); });
}

WebRequests::~WebRequests()
{
    // The service's callback captures `this`, so it goes before anything it uses.
    engine.removeFrameService(deadlineService);
    {
        // A worker that is posting holds this mutex, so its post finishes first; later ones find
        // null and drop their response.
        std::lock_guard lock(shared->mutex);
        shared->engine = nullptr;
    }
    // Every client is told to stop before the first join, so the waits don't add up one after
    // another.
    for (Worker& worker : workers)
        worker.client->stop();
    workers.clear(); // joins
}

void WebRequests::enforceDeadlines()
{
    const WallClock::time_point now = WallClock::now();
    for (Worker& worker : workers) {
        // A finished worker has already queued its response, so it is not reported as timed out
        // even if that response has yet to be delivered.
        if (worker.done->load() || now < worker.deadline)
            continue;
        if (!worker.result.ready())
            worker.result.resolve({0, {}, "timed out"});
        // Each frame until the worker has ended: a stop that comes before
        // the request has opened its connection does not hold.
        worker.client->stop();
    }
}

AsyncResult<WebResponse> WebRequests::get(const std::string& url, std::chrono::milliseconds timeout)
{
    AsyncResult<WebResponse> result;
    if (!isWebAddress(url)) {
        // Posted rather than resolved here, so the caller holds the result before it resolves, as
        // with a real request.
        engine.post([result, url] { result.resolve({0, {}, "not a web address: " + url}); });
        return result;
    }
    // Erasing joins the thread, which is brief: setting `done` is the last statement a worker
    // runs.
    std::erase_if(workers, [](const Worker& worker) { return worker.done->load(); });
    std::size_t pathStart = url.find_first_of("/?#", url.find("://") + 3);
    std::string origin = url.substr(0, pathStart);
    std::string path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (path.front() != '/')
        path.insert(path.begin(), '/');
    auto client = std::make_shared<httplib::Client>(origin);
    // The client takes whole seconds and the rest in microseconds: 1500 ms becomes 1 and 500000.
    // These limits cover single waits, while the worker's deadline bounds the whole request.
    const auto seconds = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
    const auto microseconds = static_cast<time_t>((timeout.count() % 1000) * 1000);
    client->set_connection_timeout(seconds, microseconds);
    client->set_read_timeout(seconds, microseconds);
    client->set_follow_location(true);
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread captures shared pointers and copies, not `this`, and reaches the engine only
    // through `shared`.
    std::jthread thread([shared = shared, client, result, path, done] {
        WebResponse response;
        if (auto answer = client->Get(path)) {
            response.status = answer->status;
            response.body = answer->body;
        } else {
            response.error = httplib::to_string(answer.error());
        }
        // Held across the post, so the destructor cannot finish while a worker is using the
        // engine.
        std::lock_guard lock(shared->mutex);
        if (shared->engine != nullptr)
            shared->engine->post([result, response = std::move(response)] {
                // Past its deadline the request has already resolved.
                if (!result.ready())
                    result.resolve(response);
            });
        done->store(true);
    });
    workers.push_back({done, client, result, WallClock::now() + timeout, std::move(thread)});
    return result;
}

} // namespace engine
