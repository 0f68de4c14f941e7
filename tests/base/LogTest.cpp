/*
 * Checks how log parts are joined into lines and where those lines go. A log line passes from
 * Log::write to the one sink currently set, and a null sink turns logging off. Captures and scoped
 * sinks replace that shared sink for as long as they live and then put the previous one back, so
 * they have to be nested. The last test uses a sink that blocks to show that replacing a sink
 * waits for a write still inside it.
 */
#include "base/Log.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

namespace {

TEST(Log, ConcatenatesPartsWithNothingBetweenThem)
{
    base::LogCapture log;
    base::Log::write("No Spade Cards ", std::string("Asha"));
    base::Log::write("whose", 3);
    base::Log::write("Best ", 51);
    // A float, an unsigned number, single characters and a bool in one line: the bool is written
    // as a word, and the spaces appear only because they are passed.
    base::Log::write(-2.5f, ' ', 7U, ' ', true);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"No Spade Cards Asha", "whose3", "Best 51", "-2.5 7 true"}));
}

TEST(Log, WritesNothingWhenOff)
{
    base::LogCapture outer;
    {
        // Hides the outer capture until the scope ends; "shown" then reaches it again, and
        // "hidden" never does.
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
    // The sink appends, so lines left by an earlier run would otherwise be read first.
    std::remove(path.c_str());
    {
        base::FileLogSink file(path);
        ASSERT_TRUE(file.isOpen());
        // Declared after the file sink and so destroyed first: logging has left the sink before
        // the file closes, and the closed file can be read below.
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

// A sink that holds its first writer inside write() until told to go on.
class HeldSink final : public base::LogSink {
public:
    void write(std::string_view) override
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the test call release() and hasLeft() while the
        // writer is held here.
        changed.wait(lock, [&] { return released; });
        left = true;
    }
    void waitUntilEntered()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    bool hasLeft()
    {
        std::lock_guard lock(mutex);
        return left;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    bool left = false;
};

// A capture destroyed while another thread logs must not be written after:
// replacing the sink waits for the writes already under way.
TEST(Log, ReplacingTheSinkWaitsForWritesUnderWay)
{
    HeldSink held;
    base::ScopedLogSink scope(&held);
    std::thread writer([] { base::Log::write("from a server thread"); });
    // Without this the replacement could come before the write had started, and there would be
    // nothing to wait for.
    held.waitUntilEntered();

    std::promise<bool> leftWhenReplaced;
    std::thread replacer([&] {
        base::Log::setSink(nullptr);
        // Asked right after setSink returns. Had it not waited, the writer would still be held and
        // the answer would be false.
        leftWhenReplaced.set_value(held.hasLeft());
    });
    auto replaced = leftWhenReplaced.get_future();
    // The replacement may not finish while the write is held; give it the
    // chance to, briefly, before letting the write go on.
    replaced.wait_for(std::chrono::milliseconds(100));
    // Must come before the joins: the writer cannot end until released, and the replacer waits for
    // the writer.
    held.release();
    writer.join();
    replacer.join();
    EXPECT_TRUE(replaced.get()) << "the sink was replaced while a write was inside it";
}

} // namespace
