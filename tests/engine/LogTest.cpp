/*
 * Checks how log parts are joined into lines, what a missing sink does, how scoped sinks nest, and
 * how lines reach a file. Writes go to the one sink installed in Log, which is shared by the whole
 * program. The tests therefore swap it only through scoped objects, whose destructors put the
 * previous sink back.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

TEST(Log, ConcatenatesPartsWithNothingBetweenThem)
{
    engine::LogCapture log;
    engine::Log::write("No Spade Cards ", std::string("Asha"));
    engine::Log::write("whose", 3);
    engine::Log::write("Best ", 51);
    // A bool is written as a word, not as 1, and the float gets no padding zeros.
    engine::Log::write(-2.5f, ' ', 7U, ' ', true);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"No Spade Cards Asha", "whose3", "Best 51", "-2.5 7 true"}));
}

TEST(Log, WritesNothingWhenOff)
{
    engine::LogCapture outer;
    {
        // A null sink turns logging off: "hidden" does not fall through to the outer capture
        // either.
        engine::ScopedLogSink off(nullptr);
        EXPECT_FALSE(engine::Log::enabled());
        engine::Log::write("hidden");
    }
    engine::Log::write("shown");
    EXPECT_EQ(outer.lines(), std::vector<std::string>{"shown"});
}

TEST(Log, ScopedSinkPutsThePreviousSinkBack)
{
    engine::LogSink* before = engine::Log::sink();
    {
        engine::LogCapture capture;
        EXPECT_EQ(engine::Log::sink(), &capture);
    }
    EXPECT_EQ(engine::Log::sink(), before);
}

TEST(Log, FileSinkAppendsWholeLines)
{
    const std::string path = ::testing::TempDir() + "log_sink_test.log";
    // The sink appends, so lines left by an earlier run would be read first.
    std::remove(path.c_str());
    {
        engine::FileLogSink file(path);
        ASSERT_TRUE(file.isOpen());
        // Declared after the file sink, so it is uninstalled before that sink is destroyed.
        engine::ScopedLogSink scope(&file);
        engine::Log::write("first");
        engine::Log::write("second ", 2);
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
    engine::FileLogSink file("/nonexistent-folder/x/y.log");
    EXPECT_FALSE(file.isOpen());
}

} // namespace
