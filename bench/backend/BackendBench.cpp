// Backend service figures with 100,000 stored profiles: the leaderboard
// query, profile saves from 64 concurrent clients (through HTTP and straight
// to storage), and the delay from a top-ten change to 100 live subscribers.
//   CALLBREAK_BENCH_DB=postgresql://... measures on PostgreSQL instead of a
//   temporary SQLite file.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "backend/BackendCore.h"
#include "backend/HttpService.h"
#include "base/Log.h"

namespace {

// The last id, p99999, doubles as the mark of a complete fill, so changing this number changes
// which profile the constructor looks for.
constexpr int storedProfiles = 100'000;

// The member order matters: the core is built on the store and the provider, and the service on
// the core. Members are destroyed in reverse, so each goes before what it was built on. The log
// sink is in place before the constructor's body runs, which keeps the filling and the start
// quiet.
struct Environment {
    std::string folder;
    std::unique_ptr<storage::Store> store;
    backendserver::StandInIdentityProvider provider{"bench-signing-key"};
    std::unique_ptr<backendserver::BackendCore> core;
    std::unique_ptr<backendserver::HttpService> service;
    base::ScopedLogSink quiet{nullptr};

    Environment()
    {
        std::string address;
        if (const char* chosen = std::getenv("CALLBREAK_BENCH_DB"); chosen && *chosen) {
            address = chosen;
        } else {
            // The process id in the folder name keeps two runs at the same time from sharing a
            // database file.
            folder = (std::filesystem::temp_directory_path() / ("callbreak-bench-" + std::to_string(getpid()))).string();
            std::filesystem::create_directories(folder);
            address = "sqlite:" + folder + "/backend.db";
        }
        storage::Status status;
        store = storage::openStore(address, status);
        if (!store) {
            fprintf(stderr, "bench: %s\n", status.message.c_str());
            std::exit(1);
        }
        // A database filled by an earlier run is used as it is (on
        // PostgreSQL with fsync on, filling takes a commit a profile).
        auto last = store->profile("p" + std::to_string(storedProfiles - 1));
        // Profiles are written in rising order, so finding the last one means that a fill reached
        // its end. A fill that was cut short lacks it and starts again from p0.
        for (int i = 0; i < storedProfiles && !(last.ok() && last.value); ++i) {
            std::string uid = "p" + std::to_string(i);
            // 7919 shares no factor with 50,000, so the first 50,000 profiles get every xp from 0
            // to 49,999 once and the second half repeats them: p1 and p50001 both have 7,919. The
            // largest product, 99,999 * 7,919 = 791,892,081, still fits an int.
            int xp = (i * 7919) % 50'000; // spread, with ties
            store->putProfile(uid, nlohmann::json{{"name", uid}, {"xp", xp}, {"avatarId", i % 8}}.dump(), xp);
        }
        core = std::make_unique<backendserver::BackendCore>(*store, provider, &provider);
        core->start();
        service = std::make_unique<backendserver::HttpService>(*core);
        backendserver::HttpSettings settings;
        settings.host = "127.0.0.1";
        // Port 0 lets the system pick a free port. Clients must therefore ask service->port()
        // after the start.
        settings.port = 0;
        std::string error;
        if (!service->start(settings, error)) {
            fprintf(stderr, "bench: %s\n", error.c_str());
            std::exit(1);
        }
    }
    ~Environment()
    {
        // The service stops first, so no request is being served while the folder is removed. The
        // folder name is empty when a database was chosen through the environment variable, and
        // then nothing is deleted.
        service->stop();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    std::pair<std::string, std::string> signIn()
    {
        httplib::Client client("127.0.0.1", service->port());
        auto answer = nlohmann::json::parse(client.Post("/v1/auth/anonymous", "{}", "application/json")->body);
        return {answer["uid"], answer["token"]};
    }
};

// The first benchmark to call this pays for filling the database. Each one calls it before its
// timed loop, so the fill stays out of the figures. Initialisation of a local static is
// thread-safe: of 64 threads arriving together one builds it and the others wait.
Environment& environment()
{
    static Environment shared;
    return shared;
}

// Calls the store directly. Set against the HTTP variant below, the difference is what the
// request, the service and the JSON answer add.
void BM_LeaderboardQueryInStorage(benchmark::State& state)
{
    auto& env = environment();
    for (auto _ : state)
        benchmark::DoNotOptimize(env.store->topByXp(10));
}
BENCHMARK(BM_LeaderboardQueryInStorage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LeaderboardQueryOverHttp(benchmark::State& state)
{
    auto& env = environment();
    auto [uid, token] = env.signIn();
    httplib::Client client("127.0.0.1", env.service->port());
    // One connection serves all iterations, and without Nagle's algorithm small requests leave at
    // once, so neither connecting nor waiting to fill a packet is measured.
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    httplib::Headers auth{{"Authorization", "Bearer " + token}};
    for (auto _ : state) {
        auto answer = client.Get("/v1/db/Users?orderBy=xp&limitToLast=10", auth);
        if (!answer || answer->status != 200)
            state.SkipWithError("query failed");
    }
}
BENCHMARK(BM_LeaderboardQueryOverHttp)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Each of the 64 threads is one player saving its whole profile repeatedly.
void BM_ProfileSavesOverHttp(benchmark::State& state)
{
    // This body runs once in each thread, so every thread has its own sign-in, connection and xp
    // counter.
    auto& env = environment();
    auto [uid, token] = env.signIn();
    httplib::Client client("127.0.0.1", env.service->port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    httplib::Headers auth{{"Authorization", "Bearer " + token}};
    std::string path = "/v1/db/Users/" + uid;
    int xp = 0;
    for (auto _ : state) {
        // The xp runs from 0 to 999 and wraps. The filled profiles reach 49,999, so these saves
        // stay out of the top ten.
        std::string body = R"({"userId":")" + uid + R"(","name":"G-1234","xp":)" + std::to_string(xp++ % 1000) +
                           R"(,"level":1,"gamesPlayed":3,"chips":9500,"chipsEarned":0,"totalWins":0,"avatarId":2,)"
                           R"("avatarUrl":"","PreviousDate":"","isClaimed":0,"CurrentDay":0})";
        auto answer = client.Put(path.c_str(), auth, body, "application/json");
        if (!answer || answer->status != 200) {
            state.SkipWithError(("save failed: " + (answer ? answer->body : httplib::to_string(answer.error()))).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall-clock time is used because the threads spend much of theirs waiting for answers, which CPU
// time would not count.
BENCHMARK(BM_ProfileSavesOverHttp)->Threads(64)->UseRealTime()->MinTime(3.0);

// Each of the 64 threads saves a profile of its own repeatedly, straight to
// storage: what group commit changes, without HTTP.
void BM_ProfileSavesInStorage(benchmark::State& state)
{
    auto& env = environment();
    // Thread indexes run from 0 to 63, so the savers never write the same profile, and the prefix
    // keeps them apart from the filled ones.
    const std::string uid = "saver-" + std::to_string(state.thread_index());
    int xp = 0;
    for (auto _ : state) {
        ++xp;
        auto status = env.store->putProfile(uid, R"({"name":"S","xp":)" + std::to_string(xp % 1000) + "}", xp % 1000);
        if (!status.ok()) {
            state.SkipWithError(("save failed: " + status.message).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProfileSavesInStorage)->Threads(64)->UseRealTime()->MinTime(3.0);

// 100 subscribers; each iteration writes a new leader and waits until every
// subscriber has seen it.
void BM_TopTenChangeToHundredSubscribers(benchmark::State& state)
{
    auto& env = environment();
    auto [uid, token] = env.signIn();
    constexpr int subscribers = 100;
    std::mutex mutex;
    std::condition_variable seen;
    // Holds the top xp each subscriber last received, with -1 until its first event. The mutex
    // guards it, because the readers write it and the benchmark thread reads it.
    std::vector<std::int64_t> lastXp(subscribers, -1);
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<httplib::Client>> clients;
    std::vector<std::thread> readers;
    for (int i = 0; i < subscribers; ++i) {
        clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", env.service->port()));
        clients.back()->set_read_timeout(60, 0);
        // The index and the client pointer are copied because both change with the loop. The
        // pointer stays good when the vector grows, since the client itself lives on the heap.
        readers.emplace_back([&, i, client = clients.back().get(), token = token] {
            std::string buffer;
            client->Get("/v1/db/Users?orderBy=xp&limitToLast=10",
                        {{"Authorization", "Bearer " + token}, {"Accept", "text/event-stream"}},
                        [&](const char* data, std::size_t length) {
                            buffer.append(data, length);
                            // Data arrives in pieces that need not match events, so it is
                            // collected until a blank line ends one. A piece may complete several
                            // events or none. Events without a data line are skipped.
                            for (auto end = buffer.find("\n\n"); end != std::string::npos; end = buffer.find("\n\n")) {
                                std::string event = buffer.substr(0, end);
                                buffer.erase(0, end + 2);
                                auto line = event.find("data: ");
                                if (line == std::string::npos)
                                    continue;
                                auto answer = nlohmann::json::parse(event.substr(line + 6));
                                std::lock_guard lock(mutex);
                                // The query's list has its highest xp last, so back() is the
                                // leader.
                                lastXp[i] = answer.back()["value"]["xp"].get<std::int64_t>();
                                seen.notify_all();
                            }
                            // Returning false ends the Get, but this is reached only when bytes
                            // arrive.
                            return !stopping.load();
                        });
        });
    }
    {
        std::unique_lock lock(mutex);
        // Waits for the first list on every stream, so opening the streams is not part of the
        // first measured change.
        seen.wait(lock, [&] { return std::all_of(lastXp.begin(), lastXp.end(), [](auto xp) { return xp >= 0; }); });
    }
    httplib::Client writer("127.0.0.1", env.service->port());
    httplib::Headers auth{{"Authorization", "Bearer " + token}};
    // Rising across repetitions, so every write makes a new leader.
    static std::int64_t leaderXp = 1'000'000;
    for (auto _ : state) {
        ++leaderXp;
        auto start = std::chrono::steady_clock::now();
        writer.Put(("/v1/db/Users/" + uid).c_str(), auth,
                   nlohmann::json{{"name", "leader"}, {"xp", leaderXp}}.dump(), "application/json");
        std::unique_lock lock(mutex);
        // The next write waits until all have this xp, so changes never overlap. The condition is
        // tested before sleeping, so readers that were faster than this thread are not missed.
        seen.wait(lock, [&] {
            return std::all_of(lastXp.begin(), lastXp.end(), [&](auto xp) { return xp == leaderXp; });
        });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Must be set before the last write. A reader that handled that event while the flag was still
    // false would go on waiting for data.
    stopping = true;
    // A last change wakes every reader so that it sees `stopping`.
    writer.Put(("/v1/db/Users/" + uid).c_str(), auth, nlohmann::json{{"name", "leader"}, {"xp", leaderXp + 1}}.dump(),
               "application/json");
    for (auto& reader : readers)
        reader.join();
}
// Manual time reports the span from just before the save until the last subscriber has the new
// leader.
BENCHMARK(BM_TopTenChangeToHundredSubscribers)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
