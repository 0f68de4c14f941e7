// Stored integer preferences by key, kept in one JSON file in the user's
// data folder. Every change is written through at once (to a temporary
// file, then renamed over the old one), so a crash loses nothing.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
public:
    // In memory only: nothing is read or written.
    Preferences() = default;
    // Reads `file` when it exists; a missing file is an empty store, an
    // unreadable one is logged and treated as empty (and replaced at the
    // next change).
    explicit Preferences(std::filesystem::path file);

    int getInt(std::string_view key, int fallback = 0) const;
    void setInt(std::string_view key, int value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // The default file: $XDG_DATA_HOME/callbreak/preferences.json, else
    // ~/.local/share/callbreak/preferences.json.
    static std::filesystem::path defaultFile();

private:
    void save() const;
    std::optional<std::filesystem::path> file;
    std::map<std::string, int, std::less<>> values;
};

} // namespace engine
