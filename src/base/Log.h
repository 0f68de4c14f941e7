// The diagnostic log: single lines for developers and operators, never shown
// to players. Lines go to one process-wide sink; with no sink the log is off
// and a write costs a pointer check (its parts are not even formatted).
#pragma once

#include <atomic>
#include <charconv>
#include <concepts>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Receives finished lines. The log hands a sink one line at a time, from
// whichever thread wrote it (server worker threads log too).
class LogSink {
public:
    virtual ~LogSink() = default;
    // Called by the log one line at a time, never concurrently.
    virtual void write(std::string_view line) = 0;
};

class Log {
public:
    // Installs `sink` for the whole process; nullptr turns the log off. The
    // sink is not owned and must outlive its installation. Returns the sink
    // that was installed before, which no thread writes to any more once
    // this returns: a write under way is waited for, so the old sink may be
    // destroyed at once. At start-up the standard-error sink is in.
    static LogSink* setSink(LogSink* sink);
    static LogSink* sink() { return current.load(std::memory_order_acquire); }
    static bool enabled() { return sink() != nullptr; }

    // Writes the parts, concatenated with nothing between them, as one line.
    template <class... Parts>
    static void write(const Parts&... parts)
    {
        if (!enabled())
            return;
        std::string line;
        (append(line, parts), ...);
        deliver(line);
    }

private:
    // Hands the line to the sink installed now, holding off setSink() until
    // the sink's write has returned.
    static void deliver(std::string_view line);

    static void append(std::string& line, std::string_view text) { line += text; }
    static void append(std::string& line, char c) { line += c; }
    // Exactly bool: a plain overload would also catch every string literal.
    static void append(std::string& line, std::same_as<bool> auto value) { line += value ? "true" : "false"; }
    template <std::integral Number>
        requires(!std::same_as<Number, bool>)
    static void append(std::string& line, Number number)
    {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        line.append(digits, end);
    }
    static void append(std::string& line, std::floating_point auto number)
    {
        char digits[32];
        auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        line.append(digits, end);
    }

    static std::atomic<LogSink*> current;
};

// Lines to standard error, one per write.
class StderrLogSink final : public LogSink {
public:
    static StderrLogSink& instance();
    void write(std::string_view line) override;
};

// Lines appended to a file, flushed after each line so that a crash loses none.
class FileLogSink final : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    // False when the file could not be opened for appending.
    bool isOpen() const { return file.is_open(); }
    void write(std::string_view line) override;

private:
    std::ofstream file;
};

// Keeps every line in memory, for tests that assert what was logged.
class CaptureLogSink : public LogSink {
public:
    void write(std::string_view line) override;
    std::vector<std::string> lines() const;
    // True when some captured line equals `line` exactly.
    bool contains(std::string_view line) const;
    void clear();

private:
    mutable std::mutex mutex;
    std::vector<std::string> captured;
};

// Installs a sink (or nullptr, for silence) for the life of the scope and
// puts the previous one back afterwards.
class ScopedLogSink {
public:
    explicit ScopedLogSink(LogSink* sink) : previous(Log::setSink(sink)) {}
    ~ScopedLogSink() { Log::setSink(previous); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    LogSink* previous;
};

// A capture sink installed for the life of the scope.
class LogCapture : public CaptureLogSink {
public:
    LogCapture() : scope(this) {}

private:
    ScopedLogSink scope;
};

} // namespace base
