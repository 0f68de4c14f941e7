// The embedded backend: the server's backend half on 127.0.0.1 and a port
// of its own, behind the same transport as a remote server.
#include "backend/embedded/EmbeddedBackend.h"

#include "backend/BackendProgram.h"
#include "backend/HttpTransport.h"

namespace backend {
namespace {

// Owns the in-process service; requests go to it through HTTP on loopback,
// so the access rules and every check are the very ones of the server.
class EmbeddedTransport final : public Transport {
public:
    explicit EmbeddedTransport(std::unique_ptr<backendserver::BackendProgram> running)
        : program(std::move(running)), http("http://127.0.0.1:" + std::to_string(program->httpPort()))
    {
    }
    ~EmbeddedTransport() override { program->stop(); }

    TransportReply request(const std::string& method, const std::string& target, const std::string& authorization,
                           const std::string& body) override
    {
        return http.request(method, target, authorization, body);
    }
    std::unique_ptr<LiveStream> openStream(const std::string& target, const std::string& authorization,
                                           std::function<void(const std::string&)> onEvent,
                                           std::function<void(const TransportReply&)> onError) override
    {
        return http.openStream(target, authorization, std::move(onEvent), std::move(onError));
    }

private:
    std::unique_ptr<backendserver::BackendProgram> program;
    HttpTransport http;
};

} // namespace

std::unique_ptr<BackendClient> createEmbeddedBackend(const std::string& dataFolder, std::string& error)
{
    backendserver::ServerOptions options;
    options.dataDir = dataFolder;
    options.database = "sqlite:" + dataFolder + "/backend.db";
    options.idpKeyFile = dataFolder + "/idp-signing.key";
    options.httpHost = "127.0.0.1";
    options.httpPort = 0;
    options.httpThreads = 16;
    auto program = std::make_unique<backendserver::BackendProgram>(options);
    if (!program->open(error) || !program->startHttp(error))
        return nullptr;
    return std::make_unique<BackendClient>(std::make_unique<EmbeddedTransport>(std::move(program)),
                                           ClientSettings{dataFolder + "/session.json"});
}

} // namespace backend
