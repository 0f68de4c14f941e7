// Stored preferences survive a restart and tolerate a damaged file.
#include "base/Log.h"
#include "engine/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

// Each test works in a temporary directory named after the run's seed and the test. It is removed
// before and after, so no test reads values that another left behind.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = std::filesystem::temp_directory_path() /
                    ("prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory);
        // The "nested" folder is not created here: saving has to make the missing parent folders
        // itself.
        file = directory / "nested" / "preferences.json";
    }
    void TearDown() override { std::filesystem::remove_all(directory); }
    std::filesystem::path directory;
    std::filesystem::path file;
};

TEST_F(PreferencesTest, ValuesSurviveARestart)
{
    {
        Preferences prefs(file);
        EXPECT_FALSE(prefs.hasKey("LoginType"));
        EXPECT_EQ(prefs.getInt("LoginType", 7), 7);
        prefs.setInt("LoginType", 1);
        prefs.setInt("isMute", 0);
        prefs.setInt("gone", 5);
        prefs.deleteKey("gone");
    }
    // The first object is gone, so these values can only come from the file.
    Preferences again(file);
    EXPECT_EQ(again.getInt("LoginType"), 1);
    // A stored zero still counts as a present key.
    EXPECT_TRUE(again.hasKey("isMute"));
    EXPECT_FALSE(again.hasKey("gone"));
}

TEST_F(PreferencesTest, ADamagedFileIsLoggedAndStartsEmpty)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{ not json";
    base::LogCapture log;
    Preferences prefs(file);
    EXPECT_FALSE(prefs.hasKey("LoginType"));
    EXPECT_FALSE(log.lines().empty());
    prefs.setInt("LoginType", 0);
    // The first object is still alive, so setInt itself must have written the file, replacing the
    // damaged text. The default of 9 tells a stored zero from a missing key.
    EXPECT_EQ(Preferences(file).getInt("LoginType", 9), 0);
}

} // namespace
} // namespace engine
