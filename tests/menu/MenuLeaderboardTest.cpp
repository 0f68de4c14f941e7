// The leaderboard list: the ten players with the most experience, highest
// first with rank 1, rebuilt on each answer while the panel is open.
#include "MenuFixture.h"

namespace Callbreak::testing {
namespace {

class MenuLeaderboardTest : public MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        other = backend.otherDevice();
        bool signedIn = false;
        other->signInAnonymously([&](const backend::Outcome<backend::CurrentUser>& outcome) { signedIn = outcome.ok(); });
        ASSERT_TRUE(waitFor([&] {
            other->processCompletions();
            return signedIn;
        }));
        enterMenu();
        closeDailyReward();
    }

    // Stores a profile under the other device's account (its own node is
    // the one it may write); each call replaces that player.
    void storeOther(const std::string& name, int xp)
    {
        User player;
        player.userId = other->currentUser()->uid;
        player.name = name;
        player.xp = xp;
        bool stored = false;
        other->database().child("Users").child(player.userId).setRawJson(
            player.toJsonText(), [&](const backend::Outcome<bool>& outcome) { stored = outcome.ok(); });
        ASSERT_TRUE(waitFor([&] {
            other->processCompletions();
            return stored;
        }));
    }
    void storeOwn(int xp)
    {
        user().xp = xp;
        auth().SaveData();
        ASSERT_TRUE(waitFor([&] { return (*backend.storedProfile(user().userId))["xp"] == xp; }));
    }

    // The rows as "rank name xp", top first.
    std::vector<std::string> rows()
    {
        std::vector<std::string> shownRows;
        engine::Node& list = node("LeaderboardPanel/Content/Leaders");
        for (std::size_t i = 0; i < list.childCount(); ++i) {
            engine::Node& row = list.child(i);
            shownRows.push_back(row.find("Rank")->text->text + " " + row.find("Name")->text->text + " " +
                                row.find("Xp")->text->text);
        }
        return shownRows;
    }
    bool waitForRows(const std::vector<std::string>& expected)
    {
        return waitFor([&] { return rows() == expected; });
    }

    std::unique_ptr<backend::BackendClient> other;
};

TEST_F(MenuLeaderboardTest, ListsTheHighestFirstAndFollowsChanges)
{
    storeOwn(30);
    storeOther("Asha", 50);
    press("MenuPanel/Leaderboard");
    ASSERT_TRUE(waitForRows({"1 Asha 50", "2 " + user().name + " 30"}));
    EXPECT_TRUE(log.contains("Received values for Leaders."));
    EXPECT_TRUE(log.contains("Leaders entry : Asha - 50"));

    // Equal experience: consecutive ranks, no shared one.
    storeOther("Asha", 30);
    ASSERT_TRUE(waitFor([&] {
        auto now = rows();
        return now.size() == 2 && now[0].rfind("1 ", 0) == 0 && now[1].rfind("2 ", 0) == 0 &&
               now[0].substr(now[0].size() - 2) == "30" && now[1].substr(now[1].size() - 2) == "30";
    }));

    // Negative experience lies below every positive one.
    storeOther("Asha", -20);
    ASSERT_TRUE(waitForRows({"1 " + user().name + " 30", "2 Asha -20"}));
    ASSERT_TRUE(waitFor([this] { return backend.eventCount("Show_Leaderboard") == 1; }));
}

TEST_F(MenuLeaderboardTest, AClosedLeaderboardNoLongerListensAndOpensAgainFresh)
{
    storeOther("Asha", 50);
    press("MenuPanel/Leaderboard");
    ASSERT_TRUE(waitFor([&] { return rows().size() == 2; }));
    press("LeaderboardPanel/Content/Back");
    EXPECT_FALSE(shown("LeaderboardPanel"));

    // A change while closed reopens nothing.
    storeOther("Asha", 70);
    for (int i = 0; i < 30; ++i) {
        other->processCompletions();
        frames(1);
    }
    EXPECT_FALSE(shown("LeaderboardPanel"));
    EXPECT_EQ(rows()[0], "1 Asha 50");

    press("MenuPanel/Leaderboard");
    ASSERT_TRUE(waitForRows({"1 Asha 70", "2 " + user().name + " 0"}));
}

} // namespace
} // namespace Callbreak::testing
