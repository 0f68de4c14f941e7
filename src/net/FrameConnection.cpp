#include "net/FrameConnection.h"

namespace net {

FrameConnection::FrameConnection(asio::ip::tcp::socket connected, FrameLimits frameLimits) : socket(std::move(connected)), limits(frameLimits)
{
    std::error_code ignored;
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
}

void FrameConnection::start(MessageHandler messageHandler, CloseHandler closeHandler)
{
    onMessage = std::move(messageHandler);
    onClose = std::move(closeHandler);
    readHeader();
}

template <class Operation>
void FrameConnection::withStream(Operation&& operation)
{
    if (tls)
        operation(*tls);
    else
        operation(socket);
}

void FrameConnection::readHeader()
{
    withStream([this](auto& stream) {
        asio::async_read(stream, asio::buffer(header), [self = shared_from_this()](const std::error_code& error, std::size_t) {
            if (!self->open)
                return;
            if (error) {
                self->fail(error == asio::error::eof ? "closed by the peer" : error.message());
                return;
            }
            std::uint32_t length = decodeFrameLength(self->header);
            if (length > self->limits.maxBodyBytes) {
                self->fail("the frame is larger than the limit");
                return;
            }
            self->readBody(length);
        });
    });
}

void FrameConnection::readBody(std::uint32_t length)
{
    body.resize(length);
    withStream([this](auto& stream) {
        asio::async_read(stream, asio::buffer(body), [self = shared_from_this()](const std::error_code& error, std::size_t) {
            if (!self->open)
                return;
            if (error) {
                self->fail(error == asio::error::eof ? "closed by the peer" : error.message());
                return;
            }
            self->handleBody();
        });
    });
}

void FrameConnection::handleBody()
{
    DecodedBody decoded = decodeBody(body, limits);
    // An idle connection should not keep the largest frame it ever got.
    if (body.capacity() > 4096)
        std::string().swap(body);
    if (!decoded.object) {
        fail(decoded.error);
        return;
    }
    const bool wasTls = tls != nullptr;
    onMessage(std::move(*decoded.object));
    if (!open)
        return;
    // The handler asked for TLS: the handshake resumes reading when done.
    if (tlsPending || (tls && !wasTls)) {
        readingPaused = true;
        return;
    }
    readHeader();
}

void FrameConnection::send(const ParamObject& message)
{
    if (open && !closing)
        sendFrame(encodeFrame(message));
}

void FrameConnection::sendFrame(std::string frame)
{
    if (!open || closing)
        return;
    queuedBytes += frame.size();
    if (queuedBytes > maxQueuedBytes) {
        fail("the peer does not read what it is sent");
        return;
    }
    queue.push_back(std::move(frame));
    pump();
}

void FrameConnection::pump()
{
    if (writing || !open)
        return;
    bool blocked = held && toSendBeforeHold == 0;
    if (queue.empty() || blocked) {
        if (tlsPending)
            startHandshake();
        else if (closing && queue.empty())
            close();
        return;
    }
    writing = true;
    withStream([this](auto& stream) {
        asio::async_write(stream, asio::buffer(queue.front()), [self = shared_from_this()](const std::error_code& error, std::size_t) {
            self->writing = false;
            if (!self->open)
                return;
            if (error) {
                self->fail(error.message());
                return;
            }
            self->queuedBytes -= self->queue.front().size();
            self->queue.pop_front();
            if (self->held && self->toSendBeforeHold > 0)
                --self->toSendBeforeHold;
            self->pump();
        });
    });
}

void FrameConnection::holdWrites()
{
    if (held)
        return;
    held = true;
    toSendBeforeHold = queue.size();
}

void FrameConnection::releaseWrites()
{
    held = false;
    toSendBeforeHold = 0;
    pump();
}

void FrameConnection::startTls(asio::ssl::context& context, asio::ssl::stream_base::handshake_type role, TlsHandler done, std::string serverName)
{
    tlsServerName = std::move(serverName);
    holdWrites();
    tlsPending = true;
    tlsContext = &context;
    tlsRole = role;
    tlsDone = std::move(done);
    pump();
}

void FrameConnection::startHandshake()
{
    tlsPending = false;
    tls = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket&>>(socket, *tlsContext);
    if (!tlsServerName.empty()) {
        // SSL_set_tlsext_host_name without its C cast.
        SSL_ctrl(tls->native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, tlsServerName.data());
        tls->set_verify_callback(asio::ssl::host_name_verification(tlsServerName));
    }
    tls->async_handshake(tlsRole, [self = shared_from_this()](const std::error_code& error) {
        TlsHandler done = std::move(self->tlsDone);
        if (!self->open)
            return;
        if (error) {
            self->close();
            done(error);
            return;
        }
        bool resumeReading = self->readingPaused;
        self->readingPaused = false;
        self->held = false;
        self->toSendBeforeHold = 0;
        done(error);
        if (!self->open)
            return;
        self->pump();
        if (resumeReading)
            self->readHeader();
    });
}

void FrameConnection::closeAfterSending()
{
    if (!open)
        return;
    closing = true;
    held = false;
    pump();
}

void FrameConnection::close()
{
    if (!open)
        return;
    open = false;
    std::error_code ignored;
    socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    queue.clear();
    queuedBytes = 0;
}

void FrameConnection::fail(std::string_view reason)
{
    if (!open)
        return;
    close();
    if (onClose) {
        CloseHandler handler = std::move(onClose);
        handler(reason);
    }
}

std::string FrameConnection::remoteAddress() const
{
    std::error_code error;
    auto endpoint = socket.remote_endpoint(error);
    if (error)
        return "unknown";
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

} // namespace net
