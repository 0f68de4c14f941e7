// The accounts used before on this device, newest first, offered again by
// the stand-in account chooser. Kept in a small JSON file, or in memory.
#pragma once

#include <string>
#include <vector>

namespace services {

struct DeviceAccount {
    std::string displayName;
    std::string email;
    std::string photoUrl;
};

class DeviceAccounts {
public:
    // In memory only.
    DeviceAccounts() = default;
    // Reads `file` when it exists; a damaged file is logged and counts as
    // empty (it is replaced at the next change).
    explicit DeviceAccounts(std::string file);

    const std::vector<DeviceAccount>& list() const { return accounts; }
    // Puts the account first, replacing an older entry with the same e-mail
    // address (compared without case); keeps at most `maximum`.
    void remember(const DeviceAccount& account);

    static constexpr std::size_t maximum = 5;

private:
    void save() const;
    std::string file;
    std::vector<DeviceAccount> accounts;
};

// The same address, letters compared without case.
bool sameEmail(const std::string& a, const std::string& b);

} // namespace services
