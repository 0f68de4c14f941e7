// Starts and stops the SDL libraries the engine uses. One per process; the
// headless backend starts no video and no audio device.
#pragma once

#include <string>

namespace engine::sdl {

class SdlRuntime {
public:
    enum Parts { Core = 0, Video = 1, Audio = 2 };
    // Check `ok()` afterwards; `error()` says what failed.
    explicit SdlRuntime(int parts);
    ~SdlRuntime();
    SdlRuntime(const SdlRuntime&) = delete;
    SdlRuntime& operator=(const SdlRuntime&) = delete;

    bool ok() const { return failure.empty(); }
    const std::string& error() const { return failure; }

private:
    std::string failure;
    bool ttf = false;
    bool image = false;
};

} // namespace engine::sdl
