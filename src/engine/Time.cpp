// The real clock of the window.
#include "engine/Time.h"

namespace engine {

double RealClock::now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace engine
