// Timed routines: C++20 coroutines that the engine resumes once per frame
// until they finish. A routine waits with `co_await` on one of the waits
// below; it is owned by a node and dies with it.
#pragma once

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/Tween.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

// Resume after this many seconds of scaled game time.
struct WaitForSeconds {
    float seconds;
};
// Resume after this many seconds of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    float seconds;
};
// Resume in the next frame.
struct NextFrame {};

// Names one started routine; empty (0) when it names none. A routine may
// `co_await` a handle: it resumes in the first frame after the named
// routine has ended (at once in the next frame for an empty handle).
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class RoutineScheduler;
// Resume in the first frame in which `condition` holds.
struct WaitUntil {
    std::function<bool()> condition;
};

// The result of an asynchronous operation (a web request), delivered on the
// main thread: the operation calls `resolve` once; a routine may
// `co_await` it and receives the value.
template <class T>
class AsyncResult {
public:
    AsyncResult() : state(std::make_shared<std::optional<T>>()) {}
    void resolve(T value) const { *state = std::move(value); }
    bool ready() const { return state->has_value(); }
    // Only when ready.
    const T& value() const { return **state; }

private:
    std::shared_ptr<std::optional<T>> state;
};

// A timed routine. Whatever it waits for, it is resumed at most once a
// frame and never in the frame in which it began to wait. Besides the waits
// above it may `co_await` a `Tween` (resumes once the tween has ended), a
// `RoutineHandle` and an `AsyncResult`.
class Routine {
public:
    struct promise_type {
        // Set by the scheduler before the first resume.
        const FrameTime* time = nullptr;
        const RoutineScheduler* scheduler = nullptr;
        // The frame of the last resume: the routine waits at least until
        // the next one.
        long resumedInFrame = -1;
        std::function<bool()> readyToResume;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // A routine that throws ends the program: nothing is thrown across
        // the engine.
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(WaitForSeconds wait)
        {
            double until = time->time + wait.seconds;
            const FrameTime* t = time;
            readyToResume = [t, until] { return t->time >= until; };
            return {};
        }
        std::suspend_always await_transform(WaitForSecondsRealtime wait)
        {
            double until = time->realtimeSinceStartup + wait.seconds;
            const FrameTime* t = time;
            readyToResume = [t, until] { return t->realtimeSinceStartup >= until; };
            return {};
        }
        std::suspend_always await_transform(NextFrame)
        {
            readyToResume = nullptr;
            return {};
        }
        std::suspend_always await_transform(WaitUntil wait)
        {
            readyToResume = std::move(wait.condition);
            return {};
        }
        std::suspend_always await_transform(Tween tween)
        {
            readyToResume = [tween] { return !tween.isPlaying(); };
            return {};
        }
        std::suspend_always await_transform(RoutineHandle other);
        template <class T>
        auto await_transform(const AsyncResult<T>& result)
        {
            readyToResume = [result] { return result.ready(); };
            struct Awaiter {
                AsyncResult<T> result;
                bool await_ready() const noexcept { return false; }
                void await_suspend(std::coroutine_handle<>) const noexcept {}
                T await_resume() const { return result.value(); }
            };
            return Awaiter{result};
        }
    };

    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool done() const { return !handle || handle.done(); }

private:
    friend class RoutineScheduler;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle(h) {}
    void reset()
    {
        if (handle)
            handle.destroy();
        handle = {};
    }
    std::coroutine_handle<promise_type> handle;
};

// Runs the routines of one engine.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameTime& frameTime) : time(frameTime) {}

    // Runs `routine` up to its first wait now and returns its handle (empty
    // when it finished at once).
    RoutineHandle start(Node& owner, Routine routine);
    void stop(RoutineHandle handle);
    bool running(RoutineHandle handle) const;
    // Resumes every routine whose wait is over and whose owner is active;
    // drops those whose owner has been destroyed.
    void step();
    std::size_t count() const;

private:
    struct Entry {
        std::uint64_t id;
        NodeRef owner;
        Routine routine;
        bool stopped = false;
    };
    void resume(Entry& entry);
    void sweep();

    const FrameTime& time;
    std::vector<Entry> entries;
    std::uint64_t nextId = 1;
};

inline std::suspend_always Routine::promise_type::await_transform(RoutineHandle other)
{
    const RoutineScheduler* s = scheduler;
    readyToResume = [s, other] { return !s->running(other); };
    return {};
}

} // namespace engine
