// The stand-in provider's in-game account chooser: the accounts used before
// on this device, a form for a new one (display name and e-mail address)
// and a cancel button. It lies over everything, scene changes included.
#pragma once

#include "engine/Engine.h"
#include "services/DeviceAccounts.h"
#include "services/DialogStyle.h"

#include <functional>
#include <optional>
#include <vector>

namespace services {

// Opens the chooser; `done` runs once with the chosen account, or with
// nullopt when the player cancels; not at all when the engine ends first
// (the chooser lies under the kept objects, so a scene change leaves it
// open). Returns the
// chooser's node, named "AccountChooser": its list panel "List" holds the
// buttons "Account0" ... and "AddAccount", "Cancel"; the form panel "Form"
// holds the fields "DisplayName" and "Email", the line "Error" and the
// buttons "Next" and "Back".
engine::Node& openAccountChooser(engine::Engine& engine, const DialogStyle& style,
                                 const std::vector<DeviceAccount>& accounts,
                                 std::function<void(std::optional<DeviceAccount>)> done);

// Why a new account's details are refused; "" when they are fine.
std::string newAccountProblem(const std::string& displayName, const std::string& email);

} // namespace services
