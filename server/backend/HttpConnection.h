// One client connection of the HTTP service: reads requests with Beast,
// event-driven, has a worker answer each, writes the answers, and carries a
// live query's stream when it opens one. Holds no thread while it waits for
// a request, for a body or for a stream's next event.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <cstddef>

#include "backend/BackendCore.h"
#include "backend/HttpService.h"
#include "backend/LiveStreams.h"

namespace backendserver {

// What every connection of a service shares; outlives them all.
struct HttpServiceParts {
    BackendCore& core;
    const HttpSettings& settings;
    boost::asio::thread_pool& workers;
    LiveStreams& streams;
    // Set for HTTPS.
    boost::asio::ssl::context* tls = nullptr;
};

// Serves `socket` (whose context is run by I/O thread `ioThread`) until it
// closes.
void serveConnection(HttpServiceParts& parts, boost::asio::ip::tcp::socket socket, std::size_t ioThread);

} // namespace backendserver
