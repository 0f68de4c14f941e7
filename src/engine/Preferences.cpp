// Reading and writing the preferences file.
#include "engine/Preferences.h"

#include "base/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace engine {

// Loads the file once into a map, answers reads from that map, and rewrites the whole file through
// save() when a change is made. Without a path, save() returns at once, so the same calls work
// purely in memory.
Preferences::Preferences(std::filesystem::path path) : file(std::move(path))
{
    std::ifstream in(*file);
    if (!in)
        return;
    // With exceptions turned off, a syntax error yields a discarded value, which is tested below.
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        base::Log::write("preferences: ", file->string(), " is not a JSON object; starting empty");
        return;
    }
    // Entries that are not integers are skipped, so the next save drops them from the file.
    for (auto& [key, value] : json.items())
        if (value.is_number_integer())
            values[key] = value.get<int>();
}

int Preferences::getInt(std::string_view key, int fallback) const
{
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

// Storing the value already held writes nothing, but a missing key is stored even when the value
// is 0.
void Preferences::setInt(std::string_view key, int value)
{
    auto it = values.find(key);
    if (it != values.end() && it->second == value)
        return;
    values.insert_or_assign(std::string(key), value);
    save();
}

bool Preferences::hasKey(std::string_view key) const { return values.find(key) != values.end(); }

void Preferences::deleteKey(std::string_view key)
{
    auto it = values.find(key);
    if (it == values.end())
        return;
    values.erase(it);
    save();
}

void Preferences::deleteAll()
{
    values.clear();
    save();
}

// An empty variable counts as unset. This only builds the path; save() creates the folders.
std::filesystem::path Preferences::defaultFile()
{
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
        base = data;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        base = std::filesystem::path(home) / ".local" / "share";
    else
        base = std::filesystem::temp_directory_path();
    return base / "callbreak" / "preferences.json";
}

void Preferences::save() const
{
    if (!file)
        return;
    // Error codes keep a file system failure here from throwing. If the folder cannot be created,
    // opening the file below fails and is logged.
    std::error_code error;
    std::filesystem::create_directories(file->parent_path(), error);
    nlohmann::json json = nlohmann::json::object();
    for (auto& [key, value] : values)
        json[key] = value;
    auto temporary = *file;
    // The temporary file lies beside the target, so the rename stays within one folder.
    temporary += ".tmp";
    {
        // The inner block closes the stream, flushing it, before the rename.
        std::ofstream out(temporary, std::ios::trunc);
        out << json.dump(2) << '\n';
        if (!out) {
            base::Log::write("preferences: cannot write ", temporary.string());
            return;
        }
    }
    std::filesystem::rename(temporary, *file, error);
    if (error)
        base::Log::write("preferences: cannot replace ", file->string(), ": ", error.message());
}

} // namespace engine
