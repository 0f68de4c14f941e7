// Plain records to JSON text and back.
#include "base/Json.h"

#include <gtest/gtest.h>

namespace base {
namespace {

// The initial values matter: they are what a field missing from the text falls back to.
struct Profile {
    std::string name = "Guest";
    int chips = 0;
    std::vector<int> days;
    friend bool operator==(const Profile&, const Profile&) = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Profile, name, chips, days)

TEST(JsonTest, ARecordSurvivesARoundTrip)
{
    Profile profile{"Asha", 2500, {1, 2}};
    std::string text = writeRecord(profile);
    // The keys come out in alphabetical order, not in the order of the fields.
    EXPECT_EQ(text, R"({"chips":2500,"days":[1,2],"name":"Asha"})");
    EXPECT_EQ(readRecord<Profile>(text), profile);
}

// Text that does not parse, a field of the wrong type and an array in place of an object all give
// no record, never a half-filled one.
TEST(JsonTest, MissingFieldsKeepDefaultsAndBadTextIsRefused)
{
    EXPECT_EQ(readRecord<Profile>(R"({"chips":5})"), (Profile{"Guest", 5, {}}));
    EXPECT_EQ(readRecord<Profile>("not json"), std::nullopt);
    EXPECT_EQ(readRecord<Profile>(R"({"chips":"many"})"), std::nullopt);
    EXPECT_EQ(readRecord<Profile>("[1,2]"), std::nullopt);
    EXPECT_FALSE(parseJson("{").has_value());
}

} // namespace
} // namespace base
