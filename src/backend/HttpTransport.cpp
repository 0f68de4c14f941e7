// HTTP requests and reconnecting event streams on cpp-httplib.
#include "backend/HttpTransport.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "base/Log.h"

namespace backend {
namespace {

httplib::Headers headersFor(const std::string& authorization)
{
    httplib::Headers headers;
    if (!authorization.empty())
        headers.emplace("Authorization", "Bearer " + authorization);
    return headers;
}

// Each stream has a client and thread of its own, so a Get that stays open for hours never holds
// up request() on the shared connection. Both callbacks run on that thread; neither may destroy
// the stream, since the destructor would then join its own thread.
class HttpLiveStream final : public LiveStream {
public:
    HttpLiveStream(const HttpTransport& transport, std::string address, std::string target, std::string authorization,
                   std::function<void(const std::string&)> onEvent, std::function<void(const TransportReply&)> onError)
        : client(address), retry(transport.firstRetryDelay), maximumRetry(transport.maximumRetryDelay)
    {
        // The service sends a comment line every 15 s on an idle stream.
        client.set_read_timeout(60, 0);
        // The thread outlives the constructor's arguments, so it captures copies of the strings
        // and callbacks. It starts in the body, once every member it uses has been initialised.
        worker = std::thread([this, target, authorization, onEvent, onError] {
            run(target, authorization, onEvent, onError);
        });
    }

    ~HttpLiveStream() override
    {
        {
            // The flag is atomic, yet it is set under the mutex: otherwise it could change between
            // the worker's check and its sleep, the notification would be lost, and join() would
            // sit out the whole retry delay.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // Breaks off a Get blocked on an idle stream, which could otherwise keep join() waiting
        // until the read timeout.
        client.stop();
        worker.join();
    }

private:
    void run(const std::string& target, const std::string& authorization,
             const std::function<void(const std::string&)>& onEvent,
             const std::function<void(const TransportReply&)>& onError)
    {
        auto headers = headersFor(authorization);
        headers.emplace("Accept", "text/event-stream");
        auto delay = retry;
        while (!stopping) {
            std::string buffer;
            std::string errorBody;
            int status = 0;
            // The call's result is ignored; `status` tells the outcome and stays 0 when no
            // response arrived. Returning false from the body handler ends the Get.
            client.Get(
                target.c_str(), headers,
                [&](const httplib::Response& response) {
                    status = response.status;
                    return true;
                },
                [&](const char* data, std::size_t length) {
                    if (status != 200) {
                        errorBody.append(data, length);
                        return !stopping.load();
                    }
                    delay = retry; // connected: the next break retries quickly again
                    // A chunk may end inside an event, so the unfinished tail waits for the next
                    // one: "data: a\n\ndata: b" delivers "a" and keeps "data: b". The buffer
                    // belongs to one connection, so a tail cut off by a break is dropped.
                    buffer.append(data, length);
                    for (auto end = buffer.find("\n\n"); end != std::string::npos; end = buffer.find("\n\n")) {
                        std::string event = buffer.substr(0, end);
                        buffer.erase(0, end + 2);
                        auto line = event.find("data: ");
                        if (line != std::string::npos)
                            onEvent(event.substr(line + 6));
                    }
                    return !stopping.load();
                });
            if (stopping)
                return;
            // A 4xx reply is final. Everything else, including status 0, a 5xx and a 200 stream
            // that ended, leads to another attempt.
            if (status >= 400 && status < 500) {
                onError(TransportReply{status, errorBody});
                return;
            }
            base::Log::write("backend: live query connection lost; reconnecting");
            std::unique_lock lock(mutex);
            // With the default delays, failed attempts in a row wait 250, 500, 1000, 2000, 4000
            // and then 5000 ms.
            wake.wait_for(lock, delay, [this] { return stopping.load(); });
            delay = std::min(delay * 2, maximumRetry);
        }
    }

    httplib::Client client;
    std::chrono::milliseconds retry;
    std::chrono::milliseconds maximumRetry;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    std::thread worker;
};

} // namespace

// `client` is built from the member `address`, which is declared before it and so already holds
// the moved string.
HttpTransport::HttpTransport(std::string serviceAddress)
    : address(std::move(serviceAddress)), client(std::make_unique<httplib::Client>(address))
{
    client->set_connection_timeout(5, 0);
    client->set_read_timeout(15, 0);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
}

HttpTransport::~HttpTransport() = default;

TransportReply HttpTransport::request(const std::string& method, const std::string& target,
                                      const std::string& authorization, const std::string& body)
{
    std::lock_guard lock(mutex);
    auto headers = headersFor(authorization);
    // Any method other than GET and PUT goes out as a POST, and a GET ignores `body`.
    httplib::Result result = method == "GET"   ? client->Get(target.c_str(), headers)
                             : method == "PUT" ? client->Put(target.c_str(), headers, body, "application/json")
                                               : client->Post(target.c_str(), headers, body, "application/json");
    if (!result)
        return TransportReply{0, "could not reach the backend at " + address};
    return TransportReply{result->status, result->body};
}

std::unique_ptr<LiveStream> HttpTransport::openStream(const std::string& target, const std::string& authorization,
                                                      std::function<void(const std::string&)> onEvent,
                                                      std::function<void(const TransportReply&)> onError)
{
    // The stream copies the address and retry delays and keeps no reference to this transport, so
    // later changes to the delays affect only streams opened afterwards.
    return std::make_unique<HttpLiveStream>(*this, address, target, authorization, std::move(onEvent),
                                            std::move(onError));
}

} // namespace backend
