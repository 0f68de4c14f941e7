#include "server/game/HttpHead.h"

#include <string_view>

namespace gameserver {
namespace {

bool isTokenChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A request target holds no space and no control byte.
bool isTargetChar(unsigned char c) { return c > 0x20 && c != 0x7f; }

// A header value: text, tabs and bytes above ASCII; no other control byte.
bool isValueChar(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7f); }

// The length of the run of bytes from `from` that pass `test`.
template <class Test>
std::size_t run(std::string_view line, std::size_t from, Test test)
{
    std::size_t end = from;
    while (end < line.size() && test(static_cast<unsigned char>(line[end])))
        ++end;
    return end - from;
}

// Whether `line` (without its CRLF) is a request line, or, when not `whole`,
// can still become one.
bool fitsRequestLine(std::string_view line, bool whole)
{
    std::size_t at = 0;
    for (auto test : {isTokenChar, isTargetChar}) {
        const std::size_t length = run(line, at, test);
        at += length;
        if (at == line.size())
            return !whole;
        if (length == 0 || line[at] != ' ')
            return false;
        ++at;
    }
    constexpr std::string_view version = "HTTP/#.#";
    const std::string_view rest = line.substr(at);
    if (rest.size() > version.size())
        return false;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (version[i] == '#' ? rest[i] < '0' || rest[i] > '9' : rest[i] != version[i])
            return false;
    return !whole || rest.size() == version.size();
}

// The same for a header line, `name: value`.
bool fitsHeaderLine(std::string_view line, bool whole)
{
    const std::size_t name = run(line, 0, isTokenChar);
    if (name == line.size())
        return !whole;
    if (name == 0 || line[name] != ':')
        return false;
    return run(line, name + 1, isValueChar) == line.size() - name - 1;
}

} // namespace

HttpHeadScan scanHttpHead(std::string_view bytes)
{
    using State = HttpHeadScan::State;
    std::size_t lineStart = 0;
    for (bool first = true;; first = false) {
        const std::size_t lineEnd = bytes.find("\r\n", lineStart);
        const bool whole = lineEnd != std::string_view::npos;
        std::string_view line = bytes.substr(lineStart, whole ? lineEnd - lineStart : std::string_view::npos);
        // The CR of a CRLF whose LF has not come yet.
        if (!whole && line.ends_with('\r'))
            line.remove_suffix(1);
        if (!first && whole && line.empty())
            return {State::complete, lineEnd + 2};
        if (!(first ? fitsRequestLine(line, whole) : fitsHeaderLine(line, whole)))
            return {State::notHttp, 0};
        if (!whole)
            return {State::incomplete, 0};
        lineStart = lineEnd + 2;
    }
}

} // namespace gameserver
