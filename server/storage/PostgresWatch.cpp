// The notices of profile writes and the listening thread. A notice is
// {"from": origin, "writes": [[uid, xp or null], ...]}.
#include "storage/PostgresWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "base/Log.h"

namespace storage {
namespace {

// PostgreSQL refuses payloads of 8000 bytes and more.
constexpr std::size_t noticeLimit = 7900;

class NoticeReceiver final : public pqxx::notification_receiver {
public:
    NoticeReceiver(pqxx::connection& connection, const std::string& origin, ProfileWriteListener& target)
        : pqxx::notification_receiver(connection, profileWriteChannel), ownOrigin(origin), listener(target)
    {
    }
    // libpqxx calls this from get_notifs, so the listener runs on the watch's thread. The second
    // argument, the sender's backend process, is not needed: the origin in the payload tells this
    // process's own notices apart.
    void operator()(const std::string& payload, int) override
    {
        auto writes = writesInNotice(payload, ownOrigin);
        if (!writes.empty())
            listener.profilesWritten(writes);
    }

private:
    const std::string& ownOrigin;
    ProfileWriteListener& listener;
};

class PostgresWatch final : public ProfileWatch {
public:
    PostgresWatch(std::string databaseAddress, std::string origin, ProfileWriteListener& target)
        : address(std::move(databaseAddress)), ownOrigin(std::move(origin)), listener(target),
          wake(eventfd(0, EFD_CLOEXEC)), thread([this] { run(); })
    {
    }
    ~PostgresWatch() override
    {
        // Set before the wake-up, so that the thread sees it when poll returns. The eventfd is
        // never read and hence stays readable, so a wait that begins only after the write ends at
        // once too.
        stopping = true;
        std::uint64_t one = 1;
        if (::write(wake, &one, sizeof one) < 0)
            base::Log::write("postgresql: cannot wake the listening thread");
        // The thread polls `wake` and uses the members until it ends, so it is joined before the
        // descriptor is closed.
        thread.join();
        ::close(wake);
    }

private:
    // How long to wait before connecting again after a failure.
    static constexpr int retryMilliseconds = 1000;

    void run()
    {
        while (!stopping) {
            try {
                pqxx::connection connection(address);
                NoticeReceiver receiver(connection, ownOrigin, listener);
                // Listening from here on; what was written before is read again.
                listener.writesMayHaveBeenMissed();
                while (waitFor(connection.sock(), -1)) {
                    connection.get_notifs();
                    if (!connection.is_open())
                        throw pqxx::broken_connection("the connection was closed");
                }
                // waitFor returned false, so the watch is stopping; a lost connection leaves the
                // inner loop by an exception instead.
                return;
            } catch (const std::exception& error) {
                base::Log::write("postgresql: listening for other processes' writes failed: ", error.what());
            }
            waitFor(-1, retryMilliseconds);
        }
    }

    // Waits for `socket` to be readable (never when -1) or for `timeout`
    // milliseconds (-1: no limit). False once the watch is stopping.
    bool waitFor(int socket, int timeout)
    {
        // Without a socket only the first entry is passed to poll, so the pause before a retry
        // still ends early when the watch stops.
        pollfd watched[2] = {{wake, POLLIN, 0}, {socket, POLLIN, 0}};
        ::poll(watched, socket < 0 ? 1 : 2, timeout);
        return !stopping;
    }

    std::string address;
    std::string ownOrigin;
    ProfileWriteListener& listener;
    std::atomic<bool> stopping{false};
    int wake;
    // Declared last because members are initialised in this order: run() starts at once and reads
    // the ones above.
    std::thread thread;
};

} // namespace

std::vector<std::string> profileWriteNotices(const std::string& origin, std::span<const ProfileWrite* const> writes)
{
    const std::string head = R"({"from":)" + nlohmann::json(origin).dump() + R"(,"writes":[)";
    std::vector<std::string> notices;
    std::string notice;
    for (const ProfileWrite* write : writes) {
        std::string entry = nlohmann::json::array({write->uid, write->xp ? nlohmann::json(*write->xp) : nullptr}).dump();
        // The 3 bytes are the comma before the entry and the closing "]}". With a head of 53 bytes
        // and entries of 40, 191 of them make 7885 bytes; the 192nd would make it 7926 and starts
        // a new notice. A uid written twice in the group is listed twice, in order.
        if (!notice.empty() && notice.size() + entry.size() + 3 > noticeLimit) {
            notices.push_back(notice + "]}");
            notice.clear();
        }
        notice += notice.empty() ? head : ",";
        notice += entry;
    }
    if (!notice.empty())
        notices.push_back(notice + "]}");
    return notices;
}

std::vector<WrittenProfile> writesInNotice(const std::string& payload, const std::string& ownOrigin)
{
    // Parsed without exceptions: bad JSON gives a discarded value, which is not an object and so
    // ends in an empty list.
    auto notice = nlohmann::json::parse(payload, nullptr, false);
    std::vector<WrittenProfile> writes;
    if (!notice.is_object())
        return writes;
    auto from = notice.find("from");
    auto listed = notice.find("writes");
    if (from == notice.end() || !from->is_string() || *from == ownOrigin || listed == notice.end() ||
        !listed->is_array())
        return writes;
    for (const auto& entry : *listed) {
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string())
            continue;
        std::optional<std::int64_t> xp;
        // The parser stores 5 as unsigned and -5 as signed, so both branches are needed. Null, a
        // fraction or a number above INT64_MAX leaves xp empty, yet the uid is still reported.
        if (entry[1].is_number_integer() && !entry[1].is_number_unsigned())
            xp = entry[1].get<std::int64_t>();
        else if (entry[1].is_number_unsigned() && entry[1].get<std::uint64_t>() <= INT64_MAX)
            xp = static_cast<std::int64_t>(entry[1].get<std::uint64_t>());
        writes.push_back(WrittenProfile{entry[0].get<std::string>(), xp});
    }
    return writes;
}

std::unique_ptr<ProfileWatch> startPostgresWatch(const std::string& address, std::string ownOrigin,
                                                 ProfileWriteListener& listener)
{
    return std::make_unique<PostgresWatch>(address, std::move(ownOrigin), listener);
}

} // namespace storage
