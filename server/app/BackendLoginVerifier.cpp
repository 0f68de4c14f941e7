#include "BackendLoginVerifier.h"

#include <variant>

namespace serverapp {

bool BackendLoginVerifier::verify(std::string_view userName, std::string_view token)
{
    if (token.empty())
        return false;
    // The backend keeps recent sessions in memory, so this rarely reaches storage.
    auto session = core->authenticate("Bearer " + std::string(token));
    const std::string* uid = std::get_if<std::string>(&session);
    return uid != nullptr && *uid == userName;
}

} // namespace serverapp
