// The clipboard share sheet with its toast, and the stand-in social SDK.
#include "services/ClipboardShareSheet.h"
#include "services/StandInSocialSdk.h"

#include "EngineFixture.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <optional>

namespace services {
namespace {

// Drives the share sheet and the social SDK on a test engine whose frames the tests advance
// themselves. The share tests swap the system clipboard for a list and a switch, then look at the
// callback's result and at the toast in the scene. The social test follows start-up, activation
// and the covering of the game through callbacks and the log.
class ShareSheetTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override
    {
        engine.registerScene("Menu", [](engine::Node&) {});
        engine.loadScene("Menu");
    }
    std::vector<std::string> clipboard;
    bool clipboardWorks = true;
    // The lambda reads the switch at each call, so a test can make copying fail after the sheet is
    // built.
    ClipboardShareSheet sheet{engine,
                              [this](const std::string& text) {
                                  if (clipboardWorks)
                                      clipboard.push_back(text);
                                  return clipboardWorks;
                              },
                              DialogStyle{}};
};

TEST_F(ShareSheetTest, PutsTheTextOnTheClipboardAndSaysSo)
{
    std::optional<ShareResult> result;
    sheet.share("483920", [&](const ShareResult& shared) { result = shared; });
    // The copy is checked before any frame has run, so it must happen inside share itself.
    EXPECT_EQ(clipboard, std::vector<std::string>{"483920"});
    frames(1);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->shared);
    EXPECT_EQ(result->target, "clipboard");
    engine::Node* toast = engine.findObject("Toast/Text");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text->text, "Copied to the clipboard");
    run(3);
    EXPECT_EQ(engine.findObject("Toast"), nullptr);
}

TEST_F(ShareSheetTest, AClipboardThatFailsIsReported)
{
    clipboardWorks = false;
    std::optional<ShareResult> result;
    sheet.share("1", [&](const ShareResult& shared) { result = shared; });
    frames(1);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->shared);
    EXPECT_EQ(engine.findObject("Toast/Text")->text->text, "Could not copy to the clipboard");
}

TEST_F(ShareSheetTest, ANewToastReplacesTheOldOne)
{
    sheet.share("1", [](const ShareResult&) {});
    run(1);
    sheet.share("2", [](const ShareResult&) {});
    frames(1);
    int toasts = 0;
    // Counts by name among the kept root's children, because a lookup by path could not show a
    // second toast.
    for (std::size_t i = 0; i < engine.keptRoot().childCount(); ++i)
        toasts += engine.keptRoot().child(i).name == "Toast";
    EXPECT_EQ(toasts, 1);
    // The second toast has its whole time.
    run(2);
    // Three time units after the first share its toast would be gone, so the one still here keeps
    // its own time.
    EXPECT_NE(engine.findObject("Toast"), nullptr);
}

class SocialSdkTest : public engine::testing::EngineFixture {
protected:
    StandInSocialSdk sdk{engine};
};

TEST_F(SocialSdkTest, InitialisesInTheNextFrameAndReportsActivationToTheLog)
{
    base::LogCapture log;
    std::optional<bool> initialized;
    std::vector<bool> shown;
    sdk.Init([&](bool ok) { initialized = ok; }, [&](bool gameShown) { shown.push_back(gameShown); });
    // Init only starts the work, so the flag is still false when it returns.
    EXPECT_FALSE(sdk.IsInitialized());
    frames(1);
    EXPECT_EQ(initialized, true);
    EXPECT_TRUE(sdk.IsInitialized());
    sdk.ActivateApp();
    EXPECT_TRUE(log.contains("social: app activation reported"));
    sdk.cover();
    sdk.uncover();
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

} // namespace
} // namespace services
