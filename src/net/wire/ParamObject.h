// The typed key-value message of the game-server platform. Keys keep the
// order in which they were first put, which is the order they are written
// in on the wire and in logs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace net {

class ParamObject {
public:
    // A nested object held by value; copies are deep.
    class Nested {
    public:
        explicit Nested(ParamObject object);
        Nested(const Nested& other);
        Nested& operator=(const Nested& other);
        Nested(Nested&&) noexcept = default;
        Nested& operator=(Nested&&) noexcept = default;
        const ParamObject& get() const { return *object; }
        bool operator==(const Nested& other) const { return *object == *other.object; }

    private:
        std::unique_ptr<ParamObject> object;
    };

    using Value = std::variant<std::int32_t, float, bool, std::string, std::vector<std::int32_t>, std::vector<float>, Nested>;

    struct Entry {
        std::string key;
        Value value;
        bool operator==(const Entry&) const = default;
    };

    // Putting a key that is already there replaces its value in place.
    void PutInt(std::string_view key, std::int32_t value);
    void PutFloat(std::string_view key, float value);
    void PutBool(std::string_view key, bool value);
    void PutUtfString(std::string_view key, std::string value);
    void PutIntArray(std::string_view key, std::vector<std::int32_t> value);
    void PutFloatArray(std::string_view key, std::vector<float> value);
    void PutParamObject(std::string_view key, ParamObject value);
    void Put(std::string_view key, Value value);

    // Each getter answers nothing when the key is missing or holds another type.
    std::optional<std::int32_t> GetInt(std::string_view key) const;
    std::optional<float> GetFloat(std::string_view key) const;
    std::optional<bool> GetBool(std::string_view key) const;
    std::optional<std::string> GetUtfString(std::string_view key) const;
    std::optional<std::vector<std::int32_t>> GetIntArray(std::string_view key) const;
    std::optional<std::vector<float>> GetFloatArray(std::string_view key) const;
    std::optional<ParamObject> GetParamObject(std::string_view key) const;
    const Value* Get(std::string_view key) const;

    bool ContainsKey(std::string_view key) const { return Get(key) != nullptr; }
    bool Remove(std::string_view key);
    std::size_t Size() const { return entries.size(); }
    std::vector<std::string> GetKeys() const;
    const std::vector<Entry>& Entries() const { return entries; }

    bool operator==(const ParamObject& other) const = default;

    // An object from entries whose keys are already known to be distinct
    // (the wire decoder checks), without Put's search for each key.
    static ParamObject FromDistinctEntries(std::vector<Entry> entries);

private:
    template <class T>
    std::optional<T> getAs(std::string_view key) const;

    std::vector<Entry> entries;
};

} // namespace net
