// Frame time and the clocks behind it. The window uses the real clock;
// headless runs and tests use the fixed-step fake clock so that every run
// of a scene sees the same times.
#pragma once

#include <chrono>

namespace engine {

// Seconds since some fixed start, never decreasing.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() = 0;
};

class RealClock final : public Clock {
public:
    double now() override;

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Advances only when told: by `step` seconds at each frame (`tick`), or by
// any amount through `advance`.
class FakeClock final : public Clock {
public:
    explicit FakeClock(double stepSeconds = 1.0 / 60) : step(stepSeconds) {}
    double now() override { return current; }
    void tick() { current += step; }
    void advance(double seconds) { current += seconds; }
    double stepSeconds() const { return step; }
    void setStep(double seconds) { step = seconds; }

private:
    double current = 0;
    double step;
};

// The times of the current frame, as controllers read them.
struct FrameTime {
    // Seconds of the last frame, scaled by `timeScale`.
    float deltaTime = 0;
    // Seconds of the last frame on the clock, whatever the time scale.
    float unscaledDeltaTime = 0;
    // 1 runs game time with the clock; 0 stops it.
    float timeScale = 1;
    // Scaled and unscaled seconds since the engine started.
    double time = 0;
    double realtimeSinceStartup = 0;
    long frameCount = 0;
    // The longest frame counted: a stall (a window drag, a debugger) does not
    // throw game time forward by more than this.
    float maximumDeltaTime = 1.0f / 3;
};

} // namespace engine
