// The connection's request cycle: wait for a request (the idle time-out),
// read its head and body (one deadline for both), answer on a worker, write
// the answer, and go round again or close.
#include "backend/HttpConnection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <array>
#include <memory>
#include <optional>

#include "backend/ApiRoutes.h"
#include "forwarding/ForwardedClients.h"

namespace backendserver {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
using boost::system::error_code;

// The longest request head; longer ones are refused.
constexpr std::uint32_t headLimit = 8 * 1024;
// After an answer that closes the connection, what the client still sends
// is read and dropped for this long, so that closing with unread bytes does
// not reset the connection and take the answer with it.
constexpr std::chrono::seconds lingerTime{2};

template <class Stream>
class HttpConnection final : public LiveStream, public std::enable_shared_from_this<HttpConnection<Stream>> {
public:
    HttpConnection(HttpServiceParts& serviceParts, Stream connected, std::size_t ioThread)
        : LiveStream(ioThread), parts(serviceParts), stream(std::move(connected))
    {
    }
    ~HttpConnection() override { parts.streams.closed(*this); }

    void start()
    {
        error_code ignored;
        auto peer = socket().remote_endpoint(ignored);
        if (!ignored) {
            peerAddress = peer.address().to_string();
            peerPort = peer.port();
        }
        socket().set_option(boost::asio::ip::tcp::no_delay(true), ignored);
        if constexpr (isTls) {
            lowest().expires_after(parts.settings.requestTimeout);
            stream.async_handshake(boost::asio::ssl::stream_base::server,
                                   [self = this->shared_from_this()](const error_code& error) {
                                       if (error)
                                           return self->close();
                                       self->readRequest();
                                   });
        } else {
            readRequest();
        }
    }

private:
    static constexpr bool isTls = !std::is_same_v<Stream, beast::tcp_stream>;

    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream); }
    boost::asio::ip::tcp::socket& socket() { return lowest().socket(); }

    void readRequest()
    {
        parser.emplace();
        parser->header_limit(headLimit);
        parser->body_limit(maximumBodyBytes);
        if (buffer.size() > 0)
            return readHead();
        // Nothing of the next request yet: an idle connection, which holds
        // nothing but its socket until the first byte comes.
        lowest().expires_after(parts.settings.idleTimeout);
        stream.async_read_some(buffer.prepare(headLimit),
                               [self = this->shared_from_this()](const error_code& error, std::size_t size) {
                                   if (error)
                                       return self->close();
                                   self->buffer.commit(size);
                                   self->readHead();
                               });
    }

    void readHead()
    {
        // One deadline from the first byte to the last, whatever the pace.
        lowest().expires_after(parts.settings.requestTimeout);
        http::async_read_header(stream, buffer, *parser,
                                [self = this->shared_from_this()](const error_code& error, std::size_t) {
                                    if (error)
                                        return self->refuseOrClose(error);
                                    self->readBody();
                                });
    }

    void readBody()
    {
        if (parser->is_done())
            return dispatch();
        auto expect = parser->get()[http::field::expect];
        if (beast::iequals(expect, "100-continue")) {
            // The client waits to hear that its body is wanted.
            continueAnswer.emplace(http::status::continue_, parser->get().version());
            return http::async_write(stream, *continueAnswer,
                                     [self = this->shared_from_this()](const error_code& error, std::size_t) {
                                         if (error)
                                             return self->close();
                                         self->readWholeBody();
                                     });
        }
        readWholeBody();
    }

    void readWholeBody()
    {
        http::async_read(stream, buffer, *parser, [self = this->shared_from_this()](const error_code& error, std::size_t) {
            if (error)
                return self->refuseOrClose(error);
            self->dispatch();
        });
    }

    // A request the parser refused gets its error and the connection
    // closes; a connection that failed or timed out just closes.
    void refuseOrClose(const error_code& error)
    {
        if (error == http::error::body_limit)
            return answer(Reply::error(413, "too-large", "the request body is larger than 64 KiB"), false);
        if (error == http::error::header_limit || error == http::error::buffer_overflow)
            return answer(Reply::error(400, "bad-request", "the request head is larger than 8 KiB"), false);
        if (&error.category() == &http::make_error_code(http::error::end_of_stream).category() &&
            error != http::error::end_of_stream &&
            error != http::error::partial_message)
            return answer(Reply::error(400, "bad-request", "the request is not HTTP/1.1"), false);
        close();
    }

    void dispatch()
    {
        auto& request = parser->get();
        keepAlive = request.keep_alive();
        version = request.version();
        ApiRequest api{std::string(request.method_string()),
                       std::string(request.target()),
                       std::string(request[http::field::authorization]),
                       std::string(request[http::field::accept]),
                       std::move(request.body()),
                       // Looked up with each request: the front notes its
                       // client before it passes the first byte on.
                       forwarding::ForwardedClients::instance().clientAddress(peerAddress, peerPort)};
        parser.reset();
        // Nothing is read while a worker answers; the deadline is off until
        // the answer is written.
        lowest().expires_never();
        boost::asio::post(parts.workers, [self = this->shared_from_this(), api = std::move(api)] {
            Routed routed = routeRequest(self->parts.core, api);
            // Serialized here, so that the I/O thread, which carries many
            // connections, only writes the bytes.
            if (!routed.live && !routed.reply.text)
                routed.reply.text = routed.reply.body.dump();
            boost::asio::post(self->socket().get_executor(), [self, routed = std::move(routed)]() mutable {
                self->answerRouted(std::move(routed));
            });
        });
    }

    void answerRouted(Routed routed)
    {
        if (!routed.live)
            return answer(routed.reply, keepAlive);
        if (auto refused = parts.streams.reserve(routed.live->uid))
            return answer(*refused, keepAlive);
        openStream(std::move(*routed.live));
    }

    void answer(const Reply& reply, bool keepOpen)
    {
        keepAlive = keepOpen;
        response.emplace(static_cast<http::status>(reply.status), version);
        response->set(http::field::content_type, reply.contentType);
        if (reply.retryAfterSeconds > 0)
            response->set(http::field::retry_after, std::to_string(reply.retryAfterSeconds));
        response->body() = reply.payload();
        response->keep_alive(keepOpen);
        response->prepare_payload();
        lowest().expires_after(parts.settings.requestTimeout);
        http::async_write(stream, *response, [self = this->shared_from_this()](const error_code& error, std::size_t) {
            self->response.reset();
            if (error)
                return self->close();
            if (!self->keepAlive)
                return self->closeAfterAnswer();
            // A large request may have grown the buffer; an idle
            // connection keeps only what the next one needs.
            if (self->buffer.capacity() > headLimit)
                self->buffer.shrink_to_fit();
            self->readRequest();
        });
    }

    void openStream(LiveQueryStart started)
    {
        streamHead.emplace(http::status::ok, version);
        streamHead->set(http::field::content_type, "text/event-stream");
        streamHead->set(http::field::cache_control, "no-cache");
        streamHead->chunked(true);
        streamHeadWriter.emplace(*streamHead);
        lowest().expires_after(parts.settings.requestTimeout);
        http::async_write_header(stream, *streamHeadWriter,
                                 [self = this->shared_from_this(), started = std::move(started)](
                                     const error_code& error, std::size_t) mutable {
                                     self->streamHeadWriter.reset();
                                     self->streamHead.reset();
                                     if (error) {
                                         self->parts.streams.release(started.uid);
                                         return self->close();
                                     }
                                     // From here the registry watches the pace.
                                     self->lowest().expires_never();
                                     self->buffer.clear();
                                     self->buffer.shrink_to_fit();
                                     if (!self->parts.streams.open(*self, std::move(started)))
                                         return self->close();
                                     self->watchForLeaving();
                                 });
    }

    // A stream's client sends nothing more; reading tells at once when it
    // goes, so that its place is free again.
    void watchForLeaving()
    {
        stream.async_read_some(boost::asio::buffer(ignoredBytes),
                               [self = this->shared_from_this()](const error_code& error, std::size_t) {
                                   if (error)
                                       return self->close();
                                   self->watchForLeaving();
                               });
    }

    void startWrite(const SharedBytes& bytes) override
    {
        boost::asio::async_write(stream, boost::asio::buffer(*bytes),
                                 [self = this->shared_from_this(), bytes](const error_code& error, std::size_t) {
                                     if (!self->closed)
                                         self->writeDone(!error);
                                 });
    }

    // Ends the connection now; pending operations end with an error.
    void close() override
    {
        if (closed)
            return;
        closed = true;
        parts.streams.closed(*this);
        error_code ignored;
        socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        lowest().close();
    }

    // After the last answer: say so, then drop what the client still sends
    // for a while before closing.
    void closeAfterAnswer()
    {
        lowest().expires_after(lingerTime);
        if constexpr (isTls) {
            stream.async_shutdown([self = this->shared_from_this()](const error_code&) { self->close(); });
        } else {
            error_code ignored;
            socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
            drain();
        }
    }

    void drain()
    {
        stream.async_read_some(boost::asio::buffer(ignoredBytes),
                               [self = this->shared_from_this()](const error_code& error, std::size_t) {
                                   if (error)
                                       return self->close();
                                   self->drain();
                               });
    }

    HttpServiceParts& parts;
    Stream stream;
    std::string peerAddress;
    std::uint16_t peerPort = 0;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    std::optional<http::response<http::empty_body>> continueAnswer;
    std::optional<http::response<http::string_body>> response;
    std::optional<http::response<http::empty_body>> streamHead;
    std::optional<http::response_serializer<http::empty_body>> streamHeadWriter;
    std::array<char, 256> ignoredBytes{};
    unsigned version = 11;
    bool keepAlive = true;
    bool closed = false;
};

} // namespace

void serveConnection(HttpServiceParts& parts, boost::asio::ip::tcp::socket socket, std::size_t ioThread)
{
    if (parts.tls) {
        using TlsStream = beast::ssl_stream<beast::tcp_stream>;
        std::make_shared<HttpConnection<TlsStream>>(parts, TlsStream(beast::tcp_stream(std::move(socket)), *parts.tls),
                                                    ioThread)
            ->start();
    } else {
        std::make_shared<HttpConnection<beast::tcp_stream>>(parts, beast::tcp_stream(std::move(socket)), ioThread)
            ->start();
    }
}

} // namespace backendserver
