// The account the table uses until the sign-in controller provides the
// signed-in one: a guest profile held in memory, saved nowhere.
#pragma once

#include "table/TableAccount.h"

namespace scenes {

class GuestAccount final : public Callbreak::TableAccount {
public:
    GuestAccount();

    Callbreak::User& user() override { return profile; }
    std::string sessionToken() const override { return {}; }
    void SaveData() override;
    void LogEvent(const std::string& name, const nlohmann::json& parameters = nlohmann::json::object()) override;
    void CheckIntenet() override {}

private:
    Callbreak::User profile;
};

} // namespace scenes
