/*
 * Fills the profile once in the constructor, then answers saving and analytics with log lines,
 * dropping an event's parameters.
 */
#include "scenes/GuestAccount.h"

#include "base/Log.h"

namespace scenes {

GuestAccount::GuestAccount()
{
    profile.name = "You";
    profile.avatarId = 0;
}

void GuestAccount::SaveData() { base::Log::write("guest profile: kept in memory only"); }

void GuestAccount::LogEvent(const std::string& name, const nlohmann::json&) { base::Log::write("analytics (not sent for a guest): ", name); }

} // namespace scenes
