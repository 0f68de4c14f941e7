// The program `callbreak`: a scene in a window, or headless for a number of
// frames with a screenshot at the end; with --robot, the player robot signs
// in as a guest, walks through the menu and plays a whole solo match (or,
// with --scene GamePlay, only the match). It first finds its servers (see
// GameServers.h) and signs in to that backend.
#include "DeviceServices.h"
#include "GameServers.h"
#include "backend/BackendClient.h"
#include "backend/HttpTransport.h"
#include "base/Log.h"
#include "base/Random.h"
#include "engine/Preferences.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/sdl/WindowBackend.h"
#include "online/GameRooms.h"
#include "online/Settings.h"
#include "scenes/Ads.h"
#include "scenes/MenuRobot.h"
#include "scenes/Scenes.h"
#include "scenes/TableRobot.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Options {
    bool headless = false;
    bool listScenes = false;
    std::string scene;
    std::optional<int> frames; // headless: 60 unless given (the robot: until the match ends); a window runs until closed
    std::string screenshot;
    gameapp::ServerFlags servers;
    bool robot = false;
    scenes::MenuRobot::Plan robotPlan;
    std::optional<int> dropAtTrick;
    std::optional<std::uint64_t> seed;
    std::string matchLog;
    std::string screenshotDir;
    gameapp::DeploymentSettings deployment;
};

// The robot's match takes a few thousand frames; far beyond that it has
// stalled.
constexpr int robotFrameLimit = 60 * 60 * 30;

constexpr const char* usage =
    "usage: callbreak [--scene NAME] [--frames N] [--screenshot FILE.png] [SERVERS]\n"
    "       callbreak --headless --scene NAME [--frames N] [--screenshot FILE.png] [SERVERS]\n"
    "       callbreak [--headless] [--scene GamePlay] --robot [--seed N] [--match-log FILE] [--screenshot-dir DIR] [SERVERS]\n"
    "       callbreak [--headless] --robot online [--drop-at-trick K] [--screenshot-dir DIR] [SERVERS]\n"
    "       callbreak [--headless] --robot friends-host | friends-join CODE [--screenshot-dir DIR] [SERVERS]\n"
    "       callbreak --list-scenes\n"
    "SERVERS: [--server HOST] [--game-port N] [--http-port N]\n"
    "         [--internet-check URL] [--privacy-policy URL] [--web-client-id ID]\n"
    "  without --server the game runs its own servers on loopback (or uses those\n"
    "  of a copy already running); with it, callbreak-server on HOST (ports 9933\n"
    "  and 8080 unless given); the internet check asks the backend's root and the\n"
    "  privacy page is the backend's /privacy unless given (also in settings.json\n"
    "  in the game's data folder: \"internetCheck\", \"privacyPolicy\", \"webClientId\")\n";

// `text` as a whole number from `low` to `high`, with nothing before or
// after it.
template <class Number>
std::optional<Number> wholeNumber(std::string_view text, Number low = std::numeric_limits<Number>::min(),
                                  Number high = std::numeric_limits<Number>::max())
{
    Number number{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < low || number > high)
        return std::nullopt;
    return number;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string_view(argv[++i]);
        };
        // The next argument as it is, into `into`; false when there is none.
        auto text = [&](std::string& into) {
            auto v = value();
            if (v)
                into = *v;
            return v.has_value();
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--list-scenes") {
            options.listScenes = true;
        } else if (arg == "--scene") {
            if (!text(options.scene))
                return std::nullopt;
        } else if (arg == "--frames") {
            auto v = value();
            options.frames = v ? wholeNumber(*v, 0) : std::nullopt;
            if (!options.frames)
                return std::nullopt;
        } else if (arg == "--screenshot") {
            if (!text(options.screenshot))
                return std::nullopt;
        } else if (arg == "--server") {
            auto v = value();
            if (!v || v->empty())
                return std::nullopt;
            options.servers.server = std::string(*v);
        } else if (arg == "--game-port" || arg == "--http-port") {
            auto v = value();
            auto port = v ? wholeNumber<std::uint16_t>(*v, 1) : std::nullopt;
            if (!port)
                return std::nullopt;
            (arg == "--game-port" ? options.servers.gamePort : options.servers.httpPort) = port;
        } else if (arg == "--internet-check" || arg == "--privacy-policy" || arg == "--web-client-id") {
            auto v = value();
            if (!v || v->empty())
                return std::nullopt;
            auto& deployment = options.deployment;
            (arg == "--internet-check"   ? deployment.internetCheckAddress
             : arg == "--privacy-policy" ? deployment.privacyPolicy
                                         : deployment.webClientId) = std::string(*v);
        } else if (arg == "--robot") {
            options.robot = true;
            // An optional way into the match: a quick match, or a private
            // room created or joined by its code; solo without one.
            using Mode = scenes::MenuRobot::Mode;
            std::string_view next = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
            if (next == "online" || next == "friends-host" || next == "friends-join") {
                ++i;
                options.robotPlan.mode = next == "online" ? Mode::online : next == "friends-host" ? Mode::friendsHost : Mode::friendsJoin;
            }
            if (options.robotPlan.mode == Mode::friendsJoin) {
                auto v = value();
                auto code = v ? Callbreak::parseRoomCode(*v) : std::nullopt;
                if (!code)
                    return std::nullopt;
                options.robotPlan.roomCode = *code;
            }
        } else if (arg == "--drop-at-trick") {
            auto v = value();
            options.dropAtTrick = v ? wholeNumber(*v, 1, 13) : std::nullopt;
            if (!options.dropAtTrick)
                return std::nullopt;
        } else if (arg == "--seed") {
            auto v = value();
            options.seed = v ? wholeNumber<std::uint64_t>(*v) : std::nullopt;
            if (!options.seed)
                return std::nullopt;
        } else if (arg == "--match-log") {
            if (!text(options.matchLog))
                return std::nullopt;
        } else if (arg == "--screenshot-dir") {
            if (!text(options.screenshotDir))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // The robot starts at the start screen or at the table; the log and the
    // pictures are its run's.
    const bool online = options.robotPlan.mode != scenes::MenuRobot::Mode::solo;
    if ((options.dropAtTrick && options.robotPlan.mode != scenes::MenuRobot::Mode::online) ||
        (online && (!options.scene.empty() || options.seed || !options.matchLog.empty())))
        return std::nullopt;
    if ((options.robot && !options.scene.empty() && options.scene != "GamePlay") ||
        (!options.robot && (options.seed || !options.matchLog.empty() || !options.screenshotDir.empty())))
        return std::nullopt;
    return options;
}

// What a run of the table is given: the seed of its decks and its match log.
struct TableRun {
    std::optional<std::uint64_t> seed;
    std::unique_ptr<std::ofstream> log;
};

std::optional<TableRun> prepareTable(const Options& options)
{
    TableRun run;
    // `--scene GamePlay` starts a solo match at once, as the menu's solo
    // action would.
    if (options.scene == "GamePlay")
        Callbreak::Settings::isSinglePlayer = true;
    if (options.seed) {
        base::Random::seedShared(*options.seed);
        run.seed = options.seed;
    }
    if (!options.matchLog.empty()) {
        run.log = std::make_unique<std::ofstream>(options.matchLog);
        if (!*run.log) {
            std::fprintf(stderr, "callbreak: cannot write %s\n", options.matchLog.c_str());
            return std::nullopt;
        }
    }
    // The pictures' folder is made if it is not there yet.
    std::error_code error;
    if (!options.screenshotDir.empty() && !std::filesystem::is_directory(options.screenshotDir) &&
        !std::filesystem::create_directories(options.screenshotDir, error)) {
        std::fprintf(stderr, "callbreak: cannot make %s: %s\n", options.screenshotDir.c_str(), error.message().c_str());
        return std::nullopt;
    }
    return run;
}

// The robots of a --robot run: the menu's from the start screen, and the
// table's.
struct Robots {
    std::optional<scenes::MenuRobot> menu;
    std::optional<scenes::TableRobot> table;
};

void startRobots(Robots& robots, engine::Engine& engine, const Options& options,
                 const std::function<bool(const std::string&)>& capture)
{
    if (!options.robot)
        return;
    if (options.scene.empty())
        robots.menu.emplace(engine, capture, options.screenshotDir, options.robotPlan);
    robots.table.emplace(engine, scenes::TableRobot::Options{.capture = capture,
                                                             .screenshotDir = options.screenshotDir,
                                                             .out = stdout,
                                                             .dropAtTrick = options.dropAtTrick});
}

// The robot's run is over once it has gone home from the match; anything
// else is a failure.
int robotResult(const Robots& robots)
{
    std::vector<std::string> failed = robots.table->failedPictures();
    if (robots.menu)
        failed.insert(failed.end(), robots.menu->failedPictures().begin(), robots.menu->failedPictures().end());
    for (const std::string& path : failed)
        std::fprintf(stderr, "callbreak: cannot write %s\n", path.c_str());
    if (robots.menu && !robots.menu->finished()) {
        std::fprintf(stderr, "callbreak: the robot did not reach its match (waiting for %s)\n",
                     robots.menu->waitingFor().c_str());
        return 1;
    }
    if (!robots.table->finished()) {
        std::fprintf(stderr, "callbreak: the robot's match did not end (%d rounds seen)\n", robots.table->roundsSeen());
        return 1;
    }
    return failed.empty() ? 0 : 1;
}

// An online robot plays at the servers' pace: its frames keep real time, as
// a window's do.
void runInRealTime(engine::headless::HeadlessBackend& backend, int frames)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        if (backend.runFrames(1) == 0)
            return;
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>((i + 1) / 60.0)));
    }
}

bool load(engine::Engine& engine, const Options& options)
{
    if (options.scene.empty())
        return engine.loadScene(0);
    if (engine.loadScene(options.scene))
        return true;
    std::fprintf(stderr, "callbreak: no scene named \"%s\" (see --list-scenes)\n", options.scene.c_str());
    return false;
}

// The servers and the backend the scenes work through, for the whole run,
// and where the game's own files are.
struct Platform {
    std::unique_ptr<gameapp::GameServers> servers;
    std::unique_ptr<backend::BackendClient> backend;
    std::filesystem::path dataFolder;
    gameapp::DeploymentSettings deployment;
};

// Finds or starts the servers with their data in `dataFolder`, points
// `Settings` at the game server and makes the backend's client. The flags'
// deployment values win over those of the data folder's settings file.
std::optional<Platform> openPlatform(const Options& options, const std::filesystem::path& dataFolder)
{
    Platform platform;
    platform.dataFolder = dataFolder;
    std::string error;
    platform.deployment = options.deployment;
    if (!gameapp::readDeploymentSettings(dataFolder / "settings.json", platform.deployment, error)) {
        std::fprintf(stderr, "callbreak: %s\n", error.c_str());
        return std::nullopt;
    }
    platform.servers = gameapp::GameServers::open(options.servers, dataFolder, error);
    if (!platform.servers) {
        std::fprintf(stderr, "callbreak: %s\n", error.c_str());
        return std::nullopt;
    }
    const gameapp::ServerAddress& address = platform.servers->address();
    Callbreak::Settings::ipAddress = address.host;
    Callbreak::Settings::port = address.gamePort;
    Callbreak::Settings::httpPort = address.httpPort;
    Callbreak::Settings::privacyPolicy = platform.deployment.privacyPolicy.empty() ? address.backendUrl() + "/privacy"
                                                                                   : platform.deployment.privacyPolicy;
    platform.backend = std::make_unique<backend::BackendClient>(
        std::make_unique<backend::HttpTransport>(address.backendUrl()),
        backend::ClientSettings{platform.servers->sessionFile().string()});
    return platform;
}

// The device services the scenes use; `accountsFile` empty: accounts in
// memory only.
std::unique_ptr<gameapp::DeviceServices> startScenes(engine::Engine& engine, const scenes::SceneAssets& assets,
                                                     Platform& platform, const TableRun& table,
                                                     const std::filesystem::path& accountsFile)
{
    std::string backendUrl = platform.servers->address().backendUrl();
    auto device = std::make_unique<gameapp::DeviceServices>(engine, assets, backendUrl, accountsFile);
    scenes::Services services;
    services.backend = platform.backend.get();
    services.shuffleSeed = table.seed;
    services.matchLog = table.log.get();
    device->provide(services, platform.deployment, backendUrl);
    scenes::registerScenes(engine, assets, services);
    engine.addFrameService("backend", [client = platform.backend.get()] { client->processCompletions(); });
    return device;
}

// The game on `backend` (headless or a window, set up or not): the scenes,
// the advertisements and the robots start, `runFrames` runs the frames, and
// the screenshot is taken at the end. Returns the program's exit status.
template <class Backend, class RunFrames>
int play(Backend& backend, const Options& options, Platform& platform, const std::filesystem::path& accountsFile,
         RunFrames runFrames)
{
    if (!backend.ok()) {
        std::fprintf(stderr, "callbreak: %s\n", backend.error().c_str());
        return 1;
    }
    std::optional<TableRun> table = prepareTable(options);
    if (!table)
        return 1;
    scenes::SceneAssets assets = scenes::makeAssets(backend.fonts());
    auto device = startScenes(backend.engine(), assets, platform, *table, accountsFile);
    auto ads = scenes::makeAdsBridge(backend.engine(), assets);
    if (!load(backend.engine(), options))
        return 2;
    Robots robots;
    startRobots(robots, backend.engine(), options, [&backend](const std::string& path) { return backend.screenshot(path); });
    runFrames();
    if (!options.screenshot.empty() && !backend.screenshot(options.screenshot)) {
        std::fprintf(stderr, "callbreak: cannot write %s\n", options.screenshot.c_str());
        return 1;
    }
    return options.robot ? robotResult(robots) : 0;
}

// A folder of this run only, removed with it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "callbreak-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            folder = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};

int runHeadless(const Options& options)
{
    // Headless runs keep their preferences in memory and their servers' data
    // in a folder of their own: a test or a bot never touches the player's
    // files.
    TemporaryFolder data;
    if (data.path().empty()) {
        std::fprintf(stderr, "callbreak: cannot make a temporary folder\n");
        return 1;
    }
    auto platform = openPlatform(options, data.path());
    if (!platform)
        return 1;
    engine::headless::HeadlessBackend backend;
    return play(backend, options, *platform, {}, [&] {
        const int frames = options.frames.value_or(options.robot ? robotFrameLimit : 60);
        if (options.robotPlan.mode == scenes::MenuRobot::Mode::solo)
            backend.runFrames(frames);
        else
            runInRealTime(backend, frames);
    });
}

int runWindow(const Options& options)
{
    auto platform = openPlatform(options, engine::Preferences::defaultFile().parent_path());
    if (!platform)
        return 1;
    engine::Preferences preferences(engine::Preferences::defaultFile());
    engine::sdl::WindowBackend backend("Callbreak", preferences);
    return play(backend, options, *platform, platform->dataFolder / "accounts.json",
                [&] { backend.run(options.frames); });
}

} // namespace

int main(int argc, char** argv)
{
    auto options = parse(argc, argv);
    if (!options) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (options->listScenes) {
        engine::FakeClock clock;
        engine::SilentMixer mixer;
        engine::Engine engine({.clock = &clock, .mixer = &mixer, .preferences = nullptr, .pageOpener = {}});
        scenes::SceneAssets assets;
        scenes::registerScenes(engine, assets);
        for (const auto& name : engine.sceneNames())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    return options->headless ? runHeadless(*options) : runWindow(*options);
}
