// Reading and writing the device's account list.
#include "services/DeviceAccounts.h"

#include "base/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace services {

// Keeps a short list of accounts in memory and mirrors it to a JSON file when a path was given.
// The constructor loads what it can use from that file; after that, remember() edits the list and
// has save() write the whole of it again. Two entries count as one account when sameEmail()
// matches their addresses.
bool sameEmail(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

DeviceAccounts::DeviceAccounts(std::string path) : file(std::move(path))
{
    std::ifstream in(file);
    if (!in)
        return;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, unreadable text gives a discarded value, which is not an array
    // and so takes the same branch as valid JSON of the wrong shape.
    auto stored = nlohmann::json::parse(text.str(), nullptr, false);
    if (!stored.is_array()) {
        base::Log::write("accounts: ", file, " is damaged; starting with no accounts");
        return;
    }
    for (const auto& entry : stored) {
        if (!entry.is_object() || !entry.value("email", nlohmann::json()).is_string())
            continue;
        DeviceAccount account{entry.value("displayName", ""), entry.value("email", ""), entry.value("photoUrl", "")};
        // The file is in list order, so once the list is full the entries left out are the oldest.
        if (!account.email.empty() && accounts.size() < maximum)
            accounts.push_back(std::move(account));
    }
}

void DeviceAccounts::remember(const DeviceAccount& account)
{
    // Erasing before inserting keeps addresses unique and refreshes the name and photo:
    // remembering b in [a, b, c] gives [b, a, c].
    std::erase_if(accounts, [&](const DeviceAccount& known) { return sameEmail(known.email, account.email); });
    accounts.insert(accounts.begin(), account);
    if (accounts.size() > maximum)
        accounts.resize(maximum);
    save();
}

void DeviceAccounts::save() const
{
    if (file.empty())
        return;
    nlohmann::json stored = nlohmann::json::array();
    for (const auto& account : accounts)
        stored.push_back({{"displayName", account.displayName}, {"email", account.email}, {"photoUrl", account.photoUrl}});
    // A new file renamed over the old one, so a crash leaves one list whole.
    std::string temporary = file + ".new";
    {
        // The inner block closes the stream before the rename; a failed write returns early and
        // leaves the old file in place.
        std::ofstream out(temporary, std::ios::trunc);
        out << stored.dump(2) << '\n';
        if (!out) {
            base::Log::write("accounts: cannot write ", temporary);
            return;
        }
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0)
        base::Log::write("accounts: cannot replace ", file);
}

} // namespace services
