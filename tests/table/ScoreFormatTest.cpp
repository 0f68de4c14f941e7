// The table's number texts: the scorecard's two-decimal format and the
// seven-digit default text of the seat labels.
#include "table/ScoreFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Callbreak {
namespace {

// Table-driven checks of two number formatters: each row pairs a float with the exact text
// expected, and the value is printed on failure so the row can be found.
struct FormatCase {
    float value;
    std::string text;
};

TEST(ScoreFormatTest, ScorecardKeepsOneToTwoDecimalsRoundedHalfAwayFromZero)
{
    // A row such as 1.005f sits just under 1.005 in binary yet must give "1.01", so rounding the
    // stored value exactly would fail. -0.001f rounds to zero and must lose its minus sign.
    const std::vector<FormatCase> cases{
        {4, "4.0"},          {4.2f, "4.2"},       {0.25f, "0.25"},    {-3, "-3.0"},      {1.9000001f, "1.9"},
        {0, "0.0"},          {-2.2f, "-2.2"},     {7.1f, "7.1"},      {0.125f, "0.13"},  {-0.125f, "-0.13"},
        {1.005f, "1.01"},    {-1.005f, "-1.01"},  {99.995f, "100.0"}, {-9.996f, "-10.0"}, {12.34f, "12.34"},
        {-0.001f, "0.0"},    {1.104f, "1.1"},     {123456.7f, "123456.7"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(formatScore(c.value), c.text) << c.value;
}

TEST(ScoreFormatTest, DefaultTextHasSevenSignificantDigitsAndNoTrailingZeros)
{
    // 1.2345678f has eight digits, so the last is rounded away: "1.234568".
    const std::vector<FormatCase> cases{
        {1.9000001f, "1.9"}, {3.0f, "3"},     {-2.2f, "-2.2"},   {0, "0"},         {1, "1"},
        {0.1f, "0.1"},       {-0.5f, "-0.5"}, {7.1f, "7.1"},     {1.2345678f, "1.234568"},
        {1234567.0f, "1234567"},              {-13.25f, "-13.25"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(defaultNumberFormat(c.value), c.text) << c.value;
}

} // namespace
} // namespace Callbreak
