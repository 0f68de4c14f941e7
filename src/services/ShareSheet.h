// The device's share sheet as the game sees it: share one text, hear back
// whether it went out and to which application. The desktop's sheet puts
// the text on the clipboard (ClipboardShareSheet).
#pragma once

#include <functional>
#include <string>

namespace services {

struct ShareResult {
    bool shared = false;
    // The application the text went to ("clipboard" on the desktop).
    std::string target;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // `done` runs once, on the main thread.
    virtual void share(const std::string& text, std::function<void(const ShareResult&)> done) = 0;
};

} // namespace services
