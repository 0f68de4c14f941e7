// The account the table uses: the signed-in player's, through the sign-in
// controller, or a guest kept in memory when nobody has signed in (the
// table scene started by itself).
#pragma once

#include "scenes/GuestAccount.h"
#include "table/TableAccount.h"

namespace scenes {

class SignedInAccount final : public Callbreak::TableAccount {
public:
    Callbreak::User& user() override;
    std::string sessionToken() const override;
    void SaveData() override;
    void LogEvent(const std::string& name, const nlohmann::json& parameters = nlohmann::json::object()) override;
    void CheckIntenet() override;

private:
    GuestAccount guest;
};

} // namespace scenes
