// Widget state rules: slider clamping, input filtering, listeners.
#include "engine/Widgets.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Works on widgets standing alone, with no scene or frames, by setting values and recording what
// their listeners hear. Setters bring a value into its allowed form first and report only if the
// stored result changed. The listener tests cover the other side: who is called, in what order,
// and what happens when a listener or the whole widget goes away.
TEST(WidgetsTest, SliderClampsRoundsAndReportsOnlyChanges)
{
    Slider slider;
    slider.minValue = 1;
    slider.maxValue = 13;
    slider.wholeNumbers = true;
    std::vector<float> heard;
    slider.onValueChanged.addListener([&](float v) { heard.push_back(v); });
    slider.setValue(3.4f);
    // 3.4 was rounded to 3 and reported; 3.2 rounds to 3 again, so nothing is heard. Then 40 is
    // clamped to 13 and -2 to 1.
    slider.setValue(3.2f);
    slider.setValue(40);
    slider.setValue(-2);
    EXPECT_EQ(heard, (std::vector<float>{3, 13, 1}));
    // The value now rests on minValue, which is 0 on the normalized scale although the value
    // itself is 1.
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0);
}

TEST(WidgetsTest, InputFieldFiltersByContentTypeAndLimit)
{
    struct Case {
        InputContentType type;
        int limit;
        const char* typed;
        const char* kept;
    };
    // A limit of 0 means no limit. Digits drops every other character, the minus sign included, so
    // "-12" becomes "12".
    const Case cases[] = {
        {InputContentType::Standard, 0, "Room 42", "Room 42"},
        {InputContentType::Standard, 4, "abcdef", "abcd"},
        {InputContentType::Standard, 3, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9"}, // characters, not bytes
        {InputContentType::Digits, 0, "12a3-4", "1234"},
        {InputContentType::Digits, 0, "-12", "12"},
        {InputContentType::Digits, 5, "9876543", "98765"},
    };
    for (const Case& c : cases) {
        InputField field;
        field.contentType = c.type;
        field.characterLimit = c.limit;
        field.setText(c.typed);
        EXPECT_EQ(field.text(), c.kept) << c.typed;
    }
}

TEST(WidgetsTest, ListenersCanBeRemovedAllAtOnce)
{
    Button button;
    int clicks = 0;
    button.onClick.addListener([&] { ++clicks; });
    button.onClick.addListener([&] { ++clicks; });
    button.onClick.invoke();
    button.onClick.removeAllListeners();
    button.onClick.invoke();
    EXPECT_EQ(clicks, 2);
}

TEST(WidgetsTest, ASubscriptionRemovesJustItsListenerInEitherOrderOfEnds)
{
    std::vector<std::string> heard;
    auto button = std::make_unique<Button>();
    Subscription first = button->onClick.addListener([&] { heard.push_back("first"); });
    Subscription second = button->onClick.addListener([&] { heard.push_back("second"); });
    button->onClick.invoke();
    // Removing the first listener leaves the second in place, so the next click adds only "second"
    // to the list.
    first.remove();
    EXPECT_FALSE(first.active());
    EXPECT_TRUE(second.active());
    button->onClick.invoke();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second"}));
    EXPECT_EQ(button->onClick.listenerCount(), 1u);

    // A listener removed by an earlier one during the same call is not
    // called; a scoped subscription removes its listener when it goes.
    heard.clear();
    // Declared before the listener that captures it by reference and filled in afterwards, so that
    // the remover stands ahead of the listener it removes.
    Subscription late;
    button->onClick.addListener([&] { late.remove(); });
    late = button->onClick.addListener([&] { heard.push_back("late"); });
    {
        ScopedSubscription scoped = button->onClick.addListener([&] { heard.push_back("scoped"); });
        // This click calls "second", then the remover, which takes "late" out before its turn,
        // then "scoped". Once the block ends, the next click reaches only "second".
        button->onClick.invoke();
    }
    button->onClick.invoke();
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "scoped", "second"}));

    // The button goes first: the tokens still kept are safe to use.
    button.reset();
    second.remove();
    // This one was already removed earlier, so it also covers a repeated remove.
    first.remove();
    EXPECT_FALSE(second.active());
}

TEST(WidgetsTest, ToggleAndScrollBarReportChanges)
{
    Toggle toggle;
    int toggles = 0;
    toggle.onValueChanged.addListener([&](bool) { ++toggles; });
    toggle.setIsOn(true);
    toggle.setIsOn(true);
    EXPECT_EQ(toggles, 1);
    ScrollList list;
    list.setScrollbarValue(1.5f);
    // The scroll position is clamped to at most 1, so 1.5 is stored as 1.
    EXPECT_FLOAT_EQ(list.scrollbarValue(), 1);
}

} // namespace
} // namespace engine
