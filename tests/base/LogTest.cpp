#include "base/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

TEST(Log, ConcatenatesPartsWithNothingBetweenThem)
{
    base::LogCapture log;
    base::Log::write("No Spade Cards ", std::string("Asha"));
    base::Log::write("whose", 3);
    base::Log::write("Best ", 51);
    base::Log::write(-2.5f, ' ', 7U, ' ', true);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"No Spade Cards Asha", "whose3", "Best 51", "-2.5 7 true"}));
}

TEST(Log, WritesNothingWhenOff)
{
    base::LogCapture outer;
    {
        base::ScopedLogSink off(nullptr);
        EXPECT_FALSE(base::Log::enabled());
        base::Log::write("hidden");
    }
    base::Log::write("shown");
    EXPECT_EQ(outer.lines(), std::vector<std::string>{"shown"});
}

TEST(Log, ScopedSinkPutsThePreviousSinkBack)
{
    base::LogSink* before = base::Log::sink();
    {
        base::LogCapture capture;
        EXPECT_EQ(base::Log::sink(), &capture);
    }
    EXPECT_EQ(base::Log::sink(), before);
}

TEST(Log, FileSinkAppendsWholeLines)
{
    const std::string path = ::testing::TempDir() + "log_sink_test.log";
    std::remove(path.c_str());
    {
        base::FileLogSink file(path);
        ASSERT_TRUE(file.isOpen());
        base::ScopedLogSink scope(&file);
        base::Log::write("first");
        base::Log::write("second ", 2);
    }
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "first");
    EXPECT_EQ(second, "second 2");
}

TEST(Log, FileSinkReportsAnUnopenablePath)
{
    base::FileLogSink file("/nonexistent-folder/x/y.log");
    EXPECT_FALSE(file.isOpen());
}

} // namespace
