// The JSON reader and writer for plain records. A record type says its
// fields once, with NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT (missing
// fields keep their defaults); these calls turn it into text and back
// without throwing.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace base {

// Documents whose keys keep the order they were written in.
using Json = nlohmann::ordered_json;

// nullopt for text that is not JSON.
inline std::optional<Json> parseJson(std::string_view text)
{
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

// nullopt for text that is not a JSON object or does not fit the record
// (a field of the wrong type).
template <class Record>
std::optional<Record> readRecord(std::string_view text)
{
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    try {
        return json.get<Record>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The record as one line of JSON, keys in alphabetical order.
template <class Record>
std::string writeRecord(const Record& record)
{
    nlohmann::json json = record;
    return json.dump();
}

} // namespace base
