// The embedded backend, for a player with no server: the service's own logic
// runs inside the game on a local SQLite file, reached over loopback only.
#pragma once

#include <memory>
#include <string>

#include "backend/BackendClient.h"

namespace backend {

// A client whose service runs in this process on `dataFolder`/backend.db,
// keeping the session in `dataFolder`/session.json. Null with `error` set
// when the folder or the database cannot be used.
std::unique_ptr<BackendClient> createEmbeddedBackend(const std::string& dataFolder, std::string& error);

} // namespace backend
