// Controller services that reach through the owning node to the engine.
#include "engine/Controller.h"

#include "engine/Engine.h"

namespace engine {

Engine& Controller::engine() const { return *owner->engine(); }

RoutineHandle Controller::startRoutine(Routine routine) { return engine().routines().start(*owner, std::move(routine)); }

void Controller::stopRoutine(RoutineHandle& handle)
{
    if (handle)
        engine().routines().stop(handle);
    handle = {};
}

bool Controller::receive(std::string_view message)
{
    auto it = handlers.find(message);
    if (it == handlers.end())
        return false;
    auto handler = it->second; // the handler may replace itself
    handler();
    return true;
}

} // namespace engine
