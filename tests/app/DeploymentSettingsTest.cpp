// The deployment values of the data folder's settings.json: what they fill,
// what a flag keeps, and the errors that stop the game before it starts.
#include "DeviceServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace gameapp {
namespace {

// Writes small settings files and reads them with readDeploymentSettings into a struct that may
// already hold values from flags. Empty fields take the file's values and filled ones stay.
// Failures come back as false with a text in `error`. One path serves the whole process, so each
// write replaces the file, and TearDown removes it.
class DeploymentSettingsTest : public ::testing::Test {
protected:
    // The process id keeps test processes running at the same time from sharing a file.
    std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                 ("settings-" + std::to_string(::getpid()) + ".json");

    // Removing a file that does not exist is no error, which the test without a file relies on.
    void TearDown() override { std::filesystem::remove(file); }

    // The stream is a temporary, so the text is flushed and the file closed before the next
    // statement reads it.
    void write(const std::string& text) { std::ofstream(file) << text; }
};

TEST_F(DeploymentSettingsTest, AMissingFileChangesNothing)
{
    // The fields are filled in the order internet check, privacy policy, web client id; empty text
    // means that no flag gave a value.
    DeploymentSettings settings{"", "https://flag.example/privacy", ""};
    std::string error;
    // A missing file counts as success, since the settings are optional.
    ASSERT_TRUE(readDeploymentSettings(file, settings, error));
    EXPECT_EQ(settings.internetCheckAddress, "");
    EXPECT_EQ(settings.privacyPolicy, "https://flag.example/privacy");
    EXPECT_EQ(settings.webClientId, "");
}

TEST_F(DeploymentSettingsTest, TheFileFillsWhatNoFlagGaveAndIgnoresOtherKeys)
{
    // The privacy policy is given by both sides so that the flag's value can be seen to win.
    write(R"({"internetCheck": "http://check.example/", "privacyPolicy": "https://file.example/privacy",
              "webClientId": "client-7", "colour": "green"})");
    DeploymentSettings settings{"", "https://flag.example/privacy", ""};
    std::string error;
    ASSERT_TRUE(readDeploymentSettings(file, settings, error)) << error;
    EXPECT_EQ(settings.internetCheckAddress, "http://check.example/");
    EXPECT_EQ(settings.privacyPolicy, "https://flag.example/privacy");
    EXPECT_EQ(settings.webClientId, "client-7");
}

TEST_F(DeploymentSettingsTest, WhatIsNotTheExpectedFormIsAnErrorNamingTheFileAndTheKey)
{
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    // An empty text is refused like a number, so a key that is present must carry a value.
    const Case cases[] = {
        {"not JSON", "internetCheck=http://x/", "is not a JSON object"},
        {"an array", R"(["http://x/"])", "is not a JSON object"},
        {"not an address", R"({"internetCheck": "check.example"})", "\"internetCheck\" must be a web address"},
        {"another scheme", R"({"privacyPolicy": "file:///etc/passwd"})", "\"privacyPolicy\" must be a web address"},
        {"a number", R"({"webClientId": 7})", "\"webClientId\" must be a text"},
        {"empty", R"({"webClientId": ""})", "\"webClientId\" must be a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.text);
        // Fresh empty settings for each case, so no flag value stands in for what the file gives.
        DeploymentSettings settings;
        std::string error;
        EXPECT_FALSE(readDeploymentSettings(file, settings, error));
        // The path and the reason are searched for separately, leaving the rest of the wording
        // free.
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
} // namespace gameapp
