#include "server/game/HttpHead.h"

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

namespace gameserver {
namespace {

namespace http = boost::beast::http;

bool isTokenChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Whether the first line, before its CRLF has come, can still begin a
// request line: a method of token characters, then no control byte. The
// parser judges only whole heads; this turns away a TLS hello or other
// binary bytes, which never send a line end, as soon as they come.
bool canBeginRequestLine(std::string_view partial)
{
    if (partial.ends_with('\r'))
        partial.remove_suffix(1);
    std::size_t at = 0;
    while (at < partial.size() && isTokenChar(static_cast<unsigned char>(partial[at])))
        ++at;
    if (at == partial.size())
        return true;
    if (at == 0 || partial[at] != ' ')
        return false;
    for (; at < partial.size(); ++at)
        if (static_cast<unsigned char>(partial[at]) < 0x20 || partial[at] == 0x7f)
            return false;
    return true;
}

struct Parsed {
    http::request_parser<http::empty_body> parser;
    boost::system::error_code error;
    std::size_t used = 0;
};

void parse(Parsed& parsed, std::string_view bytes, std::size_t limit)
{
    parsed.parser.header_limit(static_cast<std::uint32_t>(limit));
    parsed.used = parsed.parser.put(boost::asio::const_buffer(bytes.data(), bytes.size()), parsed.error);
}

} // namespace

HttpHeadScan scanHttpHead(std::string_view bytes, std::size_t limit, std::string_view upgradePath)
{
    using State = HttpHeadScan::State;
    Parsed whole;
    parse(whole, bytes, limit);
    if (whole.parser.is_header_done()) {
        HttpHeadScan scan{State::complete, whole.used, std::nullopt};
        const auto& request = whole.parser.get();
        const auto target = request.target();
        if (request.method() == http::verb::get && std::string_view(target.data(), target.size()) == upgradePath &&
            boost::beast::websocket::is_upgrade(request)) {
            const auto key = request[http::field::sec_websocket_key];
            if (!key.empty())
                scan.webSocketKey = std::string(key.data(), key.size());
        }
        return scan;
    }
    if (whole.error != http::error::need_more || bytes.size() >= limit)
        return {State::notHttp, 0, std::nullopt};
    // The lines that have come whole, ended as if the head ended there,
    // would have to parse.
    const std::size_t lineEnd = bytes.rfind("\r\n");
    if (lineEnd == std::string_view::npos)
        return {canBeginRequestLine(bytes) ? State::incomplete : State::notHttp, 0, std::nullopt};
    Parsed lines;
    std::string ended(bytes.substr(0, lineEnd + 2));
    ended += "\r\n";
    parse(lines, ended, limit + 2);
    return {lines.parser.is_header_done() ? State::incomplete : State::notHttp, 0, std::nullopt};
}

} // namespace gameserver
