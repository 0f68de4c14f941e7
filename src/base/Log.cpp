// The process-wide sink and the sinks the engine ships.
#include "base/Log.h"

#include <algorithm>
#include <cstdio>

namespace base {

std::atomic<LogSink*> Log::current{&StderrLogSink::instance()};

namespace {

// Held while a line is written and while the sink is replaced. A function's
// static, so that it is ready for lines written during static start-up.
std::mutex& deliveryMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

LogSink* Log::setSink(LogSink* sink)
{
    std::lock_guard lock(deliveryMutex());
    return current.exchange(sink, std::memory_order_acq_rel);
}

void Log::deliver(std::string_view line)
{
    std::lock_guard lock(deliveryMutex());
    if (LogSink* target = sink())
        target->write(line);
}

StderrLogSink& StderrLogSink::instance()
{
    static StderrLogSink sink;
    return sink;
}

void StderrLogSink::write(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

FileLogSink::FileLogSink(const std::string& path) : file(path, std::ios::app) {}

void FileLogSink::write(std::string_view line)
{
    file << line << '\n';
    file.flush();
}

void CaptureLogSink::write(std::string_view line)
{
    std::lock_guard lock(mutex);
    captured.emplace_back(line);
}

std::vector<std::string> CaptureLogSink::lines() const
{
    std::lock_guard lock(mutex);
    return captured;
}

bool CaptureLogSink::contains(std::string_view line) const
{
    std::lock_guard lock(mutex);
    return std::find(captured.begin(), captured.end(), line) != captured.end();
}

void CaptureLogSink::clear()
{
    std::lock_guard lock(mutex);
    captured.clear();
}

} // namespace base
