/*
 * Keeps a message as a vector of key-value entries and finds a key by searching from the front, so
 * insertion order survives and a lookup costs time in proportion to the entry count. The typed
 * putters all go through Put, which keeps keys distinct, and the typed getters go through getAs to
 * Get. FromDistinctEntries skips that search, so its caller must guarantee distinct keys. A nested
 * object sits behind its own pointer, which lets the value variant hold the class that contains
 * it.
 */
#include "net/wire/ParamObject.h"

#include <algorithm>

namespace net {

ParamObject::Nested::Nested(ParamObject value) : object(std::make_unique<ParamObject>(std::move(value))) {}

// A moved-from Nested holds a null pointer, so it must not be copied, compared or read until it is
// assigned again.
ParamObject::Nested::Nested(const Nested& other) : object(std::make_unique<ParamObject>(*other.object)) {}

ParamObject::Nested& ParamObject::Nested::operator=(const Nested& other)
{
    // The new copy is finished before the old object is released, so a copy that throws leaves
    // this one unchanged. The test saves a self-assignment a needless deep copy.
    if (this != &other)
        object = std::make_unique<ParamObject>(*other.object);
    return *this;
}

// The new value may be of another type than the old one. Putting a, b and then a again leaves the
// order a, b.
void ParamObject::Put(std::string_view key, Value value)
{
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.key == key; });
    if (found != entries.end())
        found->value = std::move(value);
    else
        entries.push_back({std::string(key), std::move(value)});
}

// Each putter's parameter type picks the variant alternative, and with it the one typed getter
// that will answer: GetFloat finds nothing under a key filled by PutInt.
void ParamObject::PutInt(std::string_view key, std::int32_t value) { Put(key, value); }
void ParamObject::PutFloat(std::string_view key, float value) { Put(key, value); }
void ParamObject::PutBool(std::string_view key, bool value) { Put(key, value); }
void ParamObject::PutUtfString(std::string_view key, std::string value) { Put(key, std::move(value)); }
void ParamObject::PutIntArray(std::string_view key, std::vector<std::int32_t> value) { Put(key, std::move(value)); }
void ParamObject::PutFloatArray(std::string_view key, std::vector<float> value) { Put(key, std::move(value)); }
void ParamObject::PutParamObject(std::string_view key, ParamObject value) { Put(key, Nested(std::move(value))); }

// The pointer leads into the entry vector, so putting a new key or removing one can invalidate it.
const ParamObject::Value* ParamObject::Get(std::string_view key) const
{
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.key == key; });
    return found == entries.end() ? nullptr : &found->value;
}

// Types must match exactly, with no conversion between int, float and bool. The value is copied
// out, so the result outlives the object; Get spares that copy for large arrays.
template <class T>
std::optional<T> ParamObject::getAs(std::string_view key) const
{
    const Value* value = Get(key);
    if (value == nullptr)
        return std::nullopt;
    const T* typed = std::get_if<T>(value);
    if (typed == nullptr)
        return std::nullopt;
    return *typed;
}

std::optional<std::int32_t> ParamObject::GetInt(std::string_view key) const { return getAs<std::int32_t>(key); }
std::optional<float> ParamObject::GetFloat(std::string_view key) const { return getAs<float>(key); }
std::optional<bool> ParamObject::GetBool(std::string_view key) const { return getAs<bool>(key); }
std::optional<std::string> ParamObject::GetUtfString(std::string_view key) const { return getAs<std::string>(key); }
std::optional<std::vector<std::int32_t>> ParamObject::GetIntArray(std::string_view key) const { return getAs<std::vector<std::int32_t>>(key); }
std::optional<std::vector<float>> ParamObject::GetFloatArray(std::string_view key) const { return getAs<std::vector<float>>(key); }

// The nested object is deep-copied by getAs and again on return. Walking Entries or using Get
// reads it in place.
std::optional<ParamObject> ParamObject::GetParamObject(std::string_view key) const
{
    auto nested = getAs<Nested>(key);
    if (!nested)
        return std::nullopt;
    return nested->get();
}

bool ParamObject::Remove(std::string_view key)
{
    auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.key == key; });
    if (found == entries.end())
        return false;
    // Later entries move up one place, so the order of the rest is kept.
    entries.erase(found);
    return true;
}

ParamObject ParamObject::FromDistinctEntries(std::vector<Entry> entries)
{
    ParamObject object;
    object.entries = std::move(entries);
    return object;
}

std::vector<std::string> ParamObject::GetKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const Entry& entry : entries)
        keys.push_back(entry.key);
    return keys;
}

} // namespace net
